# Thin wrapper over the CMake presets.
.PHONY: deps build run demo package test tidy fuzz bench clean format

deps:
	@scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default

run: build
	@scripts/run-program build/default/src/app/OrvantaDetector

# 20 simulated units of every family and the window on their adapter (see README.md)
demo: build
	@scripts/demo

# build/default/orvanta-detector_VERSION_amd64.deb
package: build
	cmake --build --preset default --target package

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
