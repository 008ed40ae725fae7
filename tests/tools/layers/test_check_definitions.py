"""The definitions check: a function defined by one layer's library and declared by another layer's
headers is refused; declarations in the defining layer, and names no header declares, pass."""

import os
import sys
import tempfile
import unittest
from unittest import mock

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "layers"))
import check_definitions  # noqa: E402

LAYERS = ["core", "units", "rules"]

HEADERS = {
    "simulation/core/Frame.h": "namespace sim { class Frame { void Step(); }; }\n",
    "simulation/core/Extensions.h": "namespace sim { namespace EntityExtensions {\nint Level(int e);\n} }\n",
    "simulation/units/UnitMethods.h": "namespace sim { template <> struct RecordMethods<Unit> { void Initialize(); }; }\n",
    "simulation/units/Lookups.h": "namespace sim::units { int CreateSquad(); }\n",
    "simulation/rules/Player.h": "namespace sim { // not a declaration: Commented(\nint PlayerOf(int p); }\n",
}


def problems_for(definitions):
    """What the check reports when each layer's library defines the given symbols."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in HEADERS.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as handle:
                handle.write(text)
        build = os.path.join(root, "build")
        os.makedirs(os.path.join(build, "simulation"))
        for layer in LAYERS:
            open(os.path.join(build, "simulation", f"libsimulation_{layer}.a"), "w").close()

        def defined(archive):
            layer = os.path.basename(archive)[len("libsimulation_"):-len(".a")]
            return definitions.get(layer, [])

        with mock.patch.object(check_definitions, "defined_functions", side_effect=defined):
            return check_definitions.problems(root, build, LAYERS)


class CheckDefinitionsTest(unittest.TestCase):
    def test_each_kind_of_definition(self):
        cases = [
            # (layer, defined symbol, refused)
            ("core", "sim::Frame::Step()", False),
            ("rules", "sim::Frame::WaveManager()", True),
            ("units", "sim::RecordMethods<sim::Unit>::Initialize()", False),
            ("rules", "sim::RecordMethods<sim::Unit>::Initialize()", True),
            ("core", "sim::EntityExtensions::Level(int)", False),
            ("units", "sim::EntityExtensions::Level(int)", True),
            ("units", "sim::units::CreateSquad()", False),
            ("rules", "sim::units::CreateSquad()", True),
            ("rules", "sim::PlayerOf(int)", False),
            ("units", "sim::Undeclared(int)", False),
            ("units", "sim::Commented(int)", False),
            ("units", "sim::(anonymous namespace)::PlayerOf(int)", False),
            ("units", "lockstep::Frame::Step()", False),
        ]
        for layer, symbol, refused in cases:
            with self.subTest(layer=layer, symbol=symbol):
                found = problems_for({layer: [symbol]})
                self.assertEqual(bool(found), refused, found)
                if refused:
                    self.assertIn(layer, found[0])
                    self.assertIn(symbol, found[0])


if __name__ == "__main__":
    unittest.main()
