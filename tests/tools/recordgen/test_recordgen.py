"""The record generator's refusals and the emission order every compiler needs."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "recordgen"))
import recordgen  # noqa: E402
import assets  # noqa: E402
import prototypes  # noqa: E402
import signals  # noqa: E402

LAYOUT = """order 4
  i32
  collection
order 8
  FixedPoint
"""


def load(text, layout=LAYOUT):
    with tempfile.TemporaryDirectory() as directory:
        for name, body in (("a.schema", text), ("layout.schema", layout)):
            with open(os.path.join(directory, name), "w", encoding="utf-8") as handle:
                handle.write(body)
        return recordgen.load(directory)


class Refusals(unittest.TestCase):
    CASES = [
        ("a type missing from the type-order table",
         "record R\n  Value u16\n", "type 'u16' of width 2 is not in the type-order table"),
        ("an unknown field type", "record R\n  Value Missing\n", "unknown type 'Missing'"),
        ("a type declared twice", "record R\n  A i32\nrecord R\n  B i32\n", "type 'R' is already declared"),
        ("a component position used twice",
         "component A 3\n  V i32\ncomponent B 3\n  V i32\n", "component position 3 already used by"),
        ("a union tag used twice", "record M\n  V i32\nunion U\n  First 1 M\n  Second 1 M\n", "tag 1 used twice"),
        ("event ids with a gap", "event EventA 0 every\nevent EventB 2 every\n", "event ids run 0..1"),
        ("an event field of a collection", "event EventA 0 every\n  Items list<i32>\n", "event fields are single values"),
        ("a seed placed after an unknown record",
         "record R\n  V i32\nseed record R after Missing\n", "'Missing' is not a record"),
        ("a type-order width listed twice", "record R\n  V i32\norder 4\n  i32\n", "width 4 already has an order"),
        ("a signal parameter of an unknown type", "signal OnHit\n  damage Missing\n", "unknown type 'Missing'"),
        ("a signal passing a value by pointer", "signal OnHit\n  damage i32*\n", "only records pass by pointer"),
        ("a signal declared twice", "signal OnHit\nsignal OnHit\n", "signal 'OnHit' is already declared"),
        ("a signal parameter repeated", "signal OnHit\n  a i32\n  a i32\n", "parameter 'a' repeated"),
    ]

    def test_each_is_refused_with_its_reason(self):
        for what, schema, message in self.CASES:
            with self.subTest(what):
                with self.assertRaises(recordgen.SchemaError) as caught:
                    load(schema)
                self.assertIn(message, str(caught.exception))

    def test_a_well_formed_schema_loads(self):
        types, order, ordered, warnings, events = load("record R\n  V i32\n  W FixedPoint\n")
        self.assertEqual([f.name for f in types["R"].walk_fields], ["V", "W"])
        self.assertEqual(warnings, [])


class Order(unittest.TestCase):
    def test_seed_placements_come_from_the_schema(self):
        types, _, ordered, _, _ = load("record A\n  V i32\nrecord B\n  V i32\nrecord C\n  V i32\nseed record A last\n")
        self.assertEqual([n for n in ordered if n in ("A", "B", "C")], ["B", "C", "A"])
        self.assertLess(types["C"].seed, types["A"].seed)

    def test_collection_elements_are_emitted_before_their_holder(self):
        # "Holder" sorts before "Item" by name; the element must still come first.
        _, order, _, _, _ = load("record Holder\n  Items list<Item>\nrecord Item\n  V i32\n")
        self.assertLess(order.index("Item"), order.index("Holder"))

    def test_a_collection_of_its_own_holder_is_no_cycle(self):
        _, order, _, _, _ = load("record Node\n  Children list<Node>\n")
        self.assertIn("Node", order)

    def test_prototypes_order_the_element_types_of_their_lists(self):
        types, _, _, _, _ = load("record Holder\n  Items list<Item>\nrecord Item\n  V i32\n"
                                 "prototype Holder\n  Items\nprototype Item\n  V\n")
        names = prototypes.ordered_prototypes(recordgen.LOADED_PROTOTYPES, types)
        self.assertLess(names.index("Item"), names.index("Holder"))


class Signals(unittest.TestCase):
    def test_interfaces_handler_list_and_raisers_follow_the_file(self):
        load("record Hit\n  V i32\nsignal OnHit\n  entity EntityHandle\n  hit Hit*\nsignal OnReady\n")
        written = {}
        signals.generate(recordgen.LOADED_SIGNALS, {}, "out", lambda path, text: written.__setitem__(path, text))
        interfaces = written["out/GeneratedSignals.h"]
        self.assertIn("virtual void OnHit(Frame& f, lockstep::EntityHandle entity, ::sim::Hit* hit) = 0;", interfaces)
        self.assertIn("virtual void OnReady(Frame& f) = 0;", interfaces)
        self.assertLess(interfaces.index("    ISignalOnHit"), interfaces.index("    ISignalOnReady"))
        raisers = written["out/GeneratedFrameSignals.h"]
        self.assertIn("h.OnHit(frame_, entity, hit);", raisers)


class AssetDefaults(unittest.TestCase):
    SCHEMA = ("enum Source i32\n  None 0\n  Value 1\n"
              "settings Param\n  Source Source default=Value\n  Factor FixedPoint default=1.5\n"
              "asset Kind\n  Flag bool default=true\n  Count u8 default=3\n  Plain FixedPoint\n  Param Param\n")

    def test_omitted_fields_start_at_their_defaults(self):
        types, _, _, _, _ = load(self.SCHEMA)
        written = {}
        kinds, settings = recordgen.LOADED_ASSETS
        assets.generate_assets(kinds, settings, types, recordgen.LOADED_PROTOTYPES, "out",
                               lambda path, text: written.__setitem__(path, text))
        header = written["out/GeneratedAssets.h"]
        for line in ("::sim::Source Source{::sim::Source::Value};", "lockstep::FixedPoint Factor{lockstep::FixedPoint::FromRaw(98304)};",
                     "bool Flag{true};", "std::uint8_t Count{3};", "lockstep::FixedPoint Plain{};"):
            self.assertIn(line, header)

    def test_a_default_that_does_not_fit_its_type_is_refused(self):
        for what, field, message in [("an unknown member", "S Source default=Other", "'Other' is not a default of type Source"),
                                     ("an inexact fixed point", "F FixedPoint default=0.1", "not exact in fixed point"),
                                     ("an array", "A bool[] default=true", "an array takes no default")]:
            with self.subTest(what):
                with self.assertRaises(recordgen.SchemaError) as caught:
                    load("enum Source i32\n  None 0\nasset Kind\n  " + field + "\n")
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()


ADAPTER_LAYOUT = LAYOUT + "  EntityHandle\n"


class Adapters(unittest.TestCase):
    SCHEMA = """component Tower 1
  Holder EntityHandle
  Cost i32
record Settings
  Cost i32
prototype Tower
  Holder
  Cost
prototype Settings
  Cost
"""

    def test_refused_adapters_name_their_reason(self):
        import enginedata
        for what, extra, message in [
                ("an adapter with nothing to convert", "adapter Settings\n", "holds no link and no nested adapter"),
                ("an adapter of no prototype", "adapter Missing\n", "adapter 'Missing' has no prototype"),
                ("an adapter declared twice", "adapter Tower\nadapter Tower\n", "adapter 'Tower' is already declared")]:
            with self.subTest(what):
                with self.assertRaises(recordgen.SchemaError) as caught:
                    types = load(self.SCHEMA + extra, ADAPTER_LAYOUT)[0]
                    enginedata.generate_engine(recordgen.LOADED_PROTOTYPES, recordgen.LOADED_ADAPTERS, types, "/nonexistent", None)
                self.assertIn(message, str(caught.exception))

    def test_links_become_authored_objects_and_the_rest_is_copied(self):
        import enginedata
        types = load(self.SCHEMA + "adapter Tower\n", ADAPTER_LAYOUT)[0]
        written = {}
        with tempfile.TemporaryDirectory() as directory:
            enginedata.generate_engine(recordgen.LOADED_PROTOTYPES, recordgen.LOADED_ADAPTERS, types, directory,
                                       lambda path, text: written.__setitem__(os.path.basename(path), text))
        adapters = written["GeneratedAdapters.cpp"]
        self.assertIn("result.Holder = converter.Convert(Holder);", adapters)
        self.assertIn("result.Cost = Cost;", adapters)
        self.assertIn("EntityComponentBase<::sim::Tower_Prototype, Adapters::Tower_Prototype>", written["GeneratedEntityComponents.h"])
