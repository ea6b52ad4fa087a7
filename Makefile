# Thin wrapper over the CMake presets.
.PHONY: deps build run test tidy fuzz bench clean format

deps:
	@scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default

run: build
	@scripts/run-program build/default/OrvantaDetector

test: build
	ctest --preset default
	scripts/run-fuzz 10

tidy: build
	scripts/run-tidy

fuzz: deps
	scripts/run-fuzz 300

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	@scripts/run-bench build/bench

clean:
	rm -rf build

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
