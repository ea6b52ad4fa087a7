#!/usr/bin/env python3
"""scripts/check-include-direction over a small tree with includes both ways.

Usage: check_include_direction_test.py CHECKER
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

# Headers the includes below reach; each exists, as in the real tree.
HEADERS = [
    "src/core/wire.h",
    "src/platform/settings.h",
    "src/engine/engine.h",
    "src/gui/main_window.h",
    "src/gui/dialog_base.h",
    "src/cli/output.h",
    "src/app/icon.h",
    "tools/unit-sim/sim_units.h",
    "tests/support/fixture.h",
]

# (file, its text, the refusals the checker prints for it: line and the rest of the line).
CASES = [
    # Against the direction. A header-only include like the first compiles and links today.
    ("src/core/record.h", '#pragma once\n\n#include "platform/settings.h"\n',
     [(3, "includes src/platform/settings.h (platform); core includes only core")]),
    ("src/core/table.cpp", '#include "core/wire.h"\n#include "../engine/engine.h"\n',
     [(2, "includes src/engine/engine.h (engine); core includes only core")]),
    ("src/core/probe.cpp", '#include "../../tests/support/fixture.h"\n',
     [(1, "includes tests/support/fixture.h (tests); core includes only core")]),
    ("src/platform/socket.cpp", '#include "platform/settings.h"\n#include "engine/engine.h"\n',
     [(2, "includes src/engine/engine.h (engine); platform includes only core and platform")]),
    ("src/engine/receiver.cpp", '// the hand-off\n  #  include "gui/main_window.h"\n',
     [(2, "includes src/gui/main_window.h (gui); engine includes only core, platform and engine")]),
    ("src/engine/later.h", '#include "app/not_yet_written.h"\n',
     [(1, "includes src/app/not_yet_written.h (app); engine includes only core, platform and engine")]),
    ("src/gui/list.cpp", '#include "engine/engine.h"\n#include "cli/output.h"\n',
     [(2, "includes src/cli/output.h (cli); gui includes only core, platform, engine and gui")]),
    ("src/cli/commands.cpp", '#include <gui/dialog_base.h>\n#include "gui/main_window.h"\n',
     [(1, "includes src/gui/dialog_base.h (gui); cli includes only core, platform, engine and cli"),
      (2, "includes src/gui/main_window.h (gui); cli includes only core, platform, engine and cli")]),
    ("tools/unit-sim/sim_server.cpp", '#include "sim_units.h"\n#include "platform/settings.h"\n',
     [(2, "includes src/platform/settings.h (platform); tools/unit-sim includes only core and tools/unit-sim")]),
    ("src/gui/sub/part.cpp", '#include "../../cli/output.h"\n',
     [(1, "includes src/cli/output.h (cli); gui includes only core, platform, engine and gui")]),
    # With the direction, or nothing of the tree.
    ("src/platform/ok.cpp", '#include "core/wire.h"\n#include "platform/settings.h"\n#include <QString>\n', []),
    ("src/engine/ok.cpp", '#include "engine/engine.h"\n#include "platform/settings.h"\n#include "core/wire.h"\n',
     []),
    ("src/gui/ok.cpp", '#include "gui/dialog_base.h"\n#include "engine/engine.h"\n#include "ok.moc"\n', []),
    ("src/cli/ok.cpp", '#include "cli/output.h"\n#include "engine/engine.h"\n#include <vector>\n', []),
    ("src/app/main.cpp", '#include "gui/main_window.h"\n#include "app/icon.h"\n', []),
    ("tools/unit-sim/main.cpp", '#include "sim_units.h"\n#include "core/wire.h"\n', []),
    ("tools/preview/preview.cpp", '#include "gui/dialog_base.h"\n', []),
    ("src/core/commented.cpp", '// #include "gui/main_window.h" would not do here\n', []),
]


def write(tree, rel, text):
    path = os.path.join(tree, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run(tree):
    return subprocess.run([sys.executable, CHECKER, tree], capture_output=True, text=True, check=False)


class CheckIncludeDirection(unittest.TestCase):
    maxDiff = None

    def test_refuses_each_wrong_way_include_by_file_line_and_rule(self):
        with tempfile.TemporaryDirectory() as tree:
            for header in HEADERS:
                write(tree, header, "#pragma once\n")
            for rel, text, _ in CASES:
                write(tree, rel, text)
            result = run(tree)
        expected = sorted(f"{rel}:{line}: {rest}" for rel, _, refusals in CASES for line, rest in refusals)
        self.assertEqual(sorted(result.stdout.splitlines()), expected)
        self.assertEqual(result.returncode, 1)
        self.assertIn("against the direction of the layers", result.stderr)

    def test_a_tree_that_keeps_the_direction_passes_silently(self):
        with tempfile.TemporaryDirectory() as tree:
            for header in HEADERS:
                write(tree, header, "#pragma once\n")
            for rel, text, refusals in CASES:
                if not refusals:
                    write(tree, rel, text)
            result = run(tree)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_a_folder_without_a_place_in_the_layers_is_refused(self):
        with tempfile.TemporaryDirectory() as tree:
            write(tree, "src/core/wire.h", "#pragma once\n")
            write(tree, "src/web/server.cpp", '#include "core/wire.h"\n')
            result = run(tree)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(),
                         ["src/web: a folder without a place in the layers; give it one in "
                          "scripts/check-include-direction"])


if __name__ == "__main__":
    CHECKER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
