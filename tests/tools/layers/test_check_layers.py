"""The include check against the build's own layer table: what it refuses, what it lets through,
and the list of upward includes still to be removed."""

import contextlib
import io
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "layers"))
import check_layers  # noqa: E402


def build_layers():
    """SIMULATION_LAYERS as simulation/CMakeLists.txt sets it."""
    with open(os.path.join(ROOT, "simulation", "CMakeLists.txt"), encoding="utf-8") as handle:
        return re.search(r"set\(SIMULATION_LAYERS ([^)]*)\)", handle.read()).group(1).split()


LAYERS = build_layers()


def write_tree(directory, files):
    """Writes {path: [included headers]} as sources under directory."""
    for path, headers in files.items():
        full = os.path.join(directory, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.writelines(f'#include "{header}"\n' for header in headers)


def run_main(arguments):
    """check_layers' exit status and what it printed on stderr."""
    err = io.StringIO()
    old = sys.argv
    sys.argv = ["check_layers.py"] + arguments
    try:
        with contextlib.redirect_stderr(err):
            status = check_layers.main()
    finally:
        sys.argv = old
    return status, err.getvalue()


class UpwardIncludesTests(unittest.TestCase):
    # (file, header, refused)
    CASES = [
        ("simulation/definitions/A.cpp", "simulation/authoring/ContentLoader.h", True),
        ("simulation/match/A.cpp", "simulation/authoring/JsonReader.h", True),
        ("simulation/authoring/A.cpp", "simulation/authoring/engine/EngineSide.h", True),
        ("simulation/authoring/A.cpp", "simulation/match/GeneratedRecords.h", False),
        ("simulation/authoring/A.cpp", "simulation/definitions/EntityPrototypes.h", False),
        ("simulation/authoring/engine/A.cpp", "simulation/authoring/JsonReader.h", False),
        ("simulation/authoring/engine/A.cpp", "platform/engine/Object.h", False),
        ("simulation/bot/A.cpp", "simulation/match/SystemSetup.h", True),
        ("simulation/units/A.h", "simulation/units/B.h", False),
        ("simulation/core/A.h", "platform/lockstep/Frame.h", False),
        ("platform/lockstep/A.h", "simulation/core/Frame.h", True),
        ("simulation/core/A.cpp", "tests/support/Stand.h", True),
        ("simulation/authoring/A.cpp", "tools/battle/Script.h", True),
        ("simulation/units/A.cpp", "nlohmann/json.hpp", False),
    ]

    def test_an_include_is_refused_exactly_when_it_points_up_the_table(self):
        for file, header, refused in self.CASES:
            with self.subTest(file=file, header=header), tempfile.TemporaryDirectory() as root:
                write_tree(root, {file: [header]})
                found = check_layers.upward_includes(root, LAYERS)
                self.assertEqual(found, [(file, header)] if refused else [])

    def test_a_file_outside_the_layers_is_not_checked(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"simulation/FrameDebugText.cpp": ["simulation/authoring/engine/EngineSide.h"]})
            self.assertEqual(check_layers.upward_includes(root, LAYERS), [])


class KnownListTests(unittest.TestCase):
    UPWARD = {"simulation/rules/A.cpp": ["simulation/authoring/ContentLoader.h"]}

    def check(self, root, known_text):
        arguments = ["--root", root, "--layers", ",".join(LAYERS), "--stamp", os.path.join(root, "stamp")]
        if known_text is not None:
            known = os.path.join(root, "known.txt")
            with open(known, "w", encoding="utf-8") as handle:
                handle.write(known_text)
            arguments += ["--known", known]
        return run_main(arguments)

    def test_an_unlisted_upward_include_fails_and_names_the_file(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, self.UPWARD)
            status, err = self.check(root, None)
            self.assertEqual(status, 1)
            self.assertIn("simulation/rules/A.cpp: includes simulation/authoring/ContentLoader.h", err)
            self.assertFalse(os.path.exists(os.path.join(root, "stamp")))

    def test_a_listed_upward_include_passes_and_is_counted(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, self.UPWARD)
            status, _ = self.check(root, "# still to go\nsimulation/rules/A.cpp -> simulation/authoring/ContentLoader.h\n")
            self.assertEqual(status, 0)
            with open(os.path.join(root, "stamp"), encoding="utf-8") as handle:
                self.assertEqual(handle.read(), "1 known upward includes\n")

    def test_a_listed_include_that_no_longer_exists_fails(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"simulation/rules/A.cpp": ["simulation/rules/B.h"]})
            status, err = self.check(root, "simulation/rules/A.cpp -> simulation/authoring/ContentLoader.h\n")
            self.assertEqual(status, 1)
            self.assertIn("no longer exists", err)

    def test_a_malformed_line_is_refused_with_its_number(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, self.UPWARD)
            with self.assertRaises(SystemExit) as raised:
                self.check(root, "# header\nsimulation/rules/A.cpp simulation/authoring/ContentLoader.h\n")
            self.assertIn("known.txt:2:", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
