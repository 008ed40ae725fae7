"""The record generator's refusals and the emission order every compiler needs."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "recordgen"))
import recordgen  # noqa: E402
import assets  # noqa: E402
import prototypes  # noqa: E402
import signals  # noqa: E402
from schema import SchemaError  # noqa: E402

LAYOUT = """order 4
  i32
  collection
order 8
  FixedPoint
"""


def write_schema(directory, files):
    """Writes schema files {"<layer>/<name>": text} into the layers' folders under directory
    (simulation/<layer>/schema/); returns the folders, in the order the files first name them."""
    folders = []
    for key, body in files.items():
        layer, name = key.rsplit("/", 1)
        folder = os.path.join(directory, "simulation", layer, "schema")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "w", encoding="utf-8") as handle:
            handle.write(body)
        if folder not in folders:
            folders.append(folder)
    return folders


def load(text, layout=LAYOUT):
    with tempfile.TemporaryDirectory() as directory:
        return recordgen.load(write_schema(directory, {"core/a.schema": text, "core/layout.schema": layout}))


def load_tree(directory, files, layout, methods):
    """Loads schema files {"<layer>/<name>": text} beside the layers' methods headers {layer: text}
    in a source tree under directory."""
    folders = write_schema(directory, dict(files, **{"core/layout.schema": layout}))
    for layer, text in (methods or {}).items():
        os.makedirs(os.path.join(directory, "simulation", layer), exist_ok=True)
        with open(os.path.join(directory, "simulation", layer, "ThingMethods.h"), "w", encoding="utf-8") as handle:
            handle.write(text)
    return recordgen.load(folders)


def generate_records(directory, files, methods, layers, layout):
    """Generates the records of files {"<layer>/<name>": schema text} with methods {layer: header
    text} under directory/out; returns the loaded types and the written files by path relative to
    the generated root."""
    schema = load_tree(directory, files, layout, methods)
    out = os.path.join(directory, "out")
    recordgen.generate_records(schema, out, layers, "match", directory)
    written = {}
    for root, _, names in os.walk(out):
        for name in names:
            with open(os.path.join(root, name), encoding="utf-8") as handle:
                written[os.path.relpath(os.path.join(root, name), out)] = handle.read()
    return schema.types, written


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
        ("a signal passing a union by pointer", "record M\n  V i32\nunion U\n  First 1 M\nsignal OnHit\n  u U*\n",
         "only records and single values pass by pointer"),
        ("a signal declared twice", "signal OnHit\nsignal OnHit\n", "signal 'OnHit' is already declared"),
        ("a signal parameter repeated", "signal OnHit\n  a i32\n  a i32\n", "parameter 'a' repeated"),
        ("a framework component with a position", "framework component Body 3\n",
         "expected 'framework component Name'"),
        ("a framework component holding a list", "framework component Body\n  Contacts list<i32>\n",
         "a framework component's fields are single values"),
    ]

    def test_each_is_refused_with_its_reason(self):
        for what, schema, message in self.CASES:
            with self.subTest(what):
                with self.assertRaises(SchemaError) as caught:
                    load(schema)
                self.assertIn(message, str(caught.exception))

    def test_a_well_formed_schema_loads(self):
        schema = load("record R\n  V i32\n  W FixedPoint\n")
        self.assertEqual([f.name for f in schema.types["R"].walk_fields], ["V", "W"])
        self.assertEqual(schema.warnings, [])


class Order(unittest.TestCase):
    def test_seed_placements_come_from_the_schema(self):
        schema = load("record A\n  V i32\nrecord B\n  V i32\nrecord C\n  V i32\nseed record A last\n")
        self.assertEqual([n for n in schema.ordered if n in ("A", "B", "C")], ["B", "C", "A"])
        self.assertLess(schema.types["C"].seed, schema.types["A"].seed)

    def test_collection_elements_are_emitted_before_their_holder(self):
        # "Holder" sorts before "Item" by name; the element must still come first.
        order = load("record Holder\n  Items list<Item>\nrecord Item\n  V i32\n").order
        self.assertLess(order.index("Item"), order.index("Holder"))

    def test_a_collection_of_its_own_holder_is_no_cycle(self):
        order = load("record Node\n  Children list<Node>\n").order
        self.assertIn("Node", order)

    def test_prototypes_order_the_element_types_of_their_lists(self):
        schema = load("record Holder\n  Items list<Item>\nrecord Item\n  V i32\n"
                      "prototype Holder\n  Items\nprototype Item\n  V\n")
        names = prototypes.ordered_prototypes(schema.prototypes, schema.types)
        self.assertLess(names.index("Item"), names.index("Holder"))


class Signals(unittest.TestCase):
    def test_interfaces_handler_list_and_raisers_follow_the_file(self):
        schema = load("record Hit\n  V i32\nsignal OnHit\n  entity EntityHandle\n  hit Hit*\n  taken bool*\n"
                      "signal OnReady\n")
        written = {}
        signals.generate(schema.signals, {}, "out", lambda path, text: written.__setitem__(path, text))
        interfaces = written["out/GeneratedSignals.h"]
        self.assertIn("virtual void OnHit(Frame& f, lockstep::EntityHandle entity, ::sim::Hit* hit, bool* taken) = 0;",
                      interfaces)
        self.assertIn("virtual void OnReady(Frame& f) = 0;", interfaces)
        self.assertLess(interfaces.index("    ISignalOnHit"), interfaces.index("    ISignalOnReady"))
        raisers = written["out/GeneratedFrameSignals.h"]
        self.assertIn("h.OnHit(frame_, entity, hit, taken);", raisers)


class SingleAuthoredLists(unittest.TestCase):
    """A list field authored `single` reads and writes as its one element and materialises into a list of one."""

    SCHEMA = ("record Flight\n  Speed i32\nprototype Flight\n  Speed\n"
              "record Attack\n  Back list<Flight>\n  Other list<Flight>\n  Count i32\n  Counts list<i32>\n"
              "prototype Attack\n  Back single\n  Other\n")

    def generate(self, schema):
        loaded = load(schema)
        written = {}
        prototypes.place(loaded.prototypes, loaded.types, ["core"])
        prototypes.generate_prototypes(loaded.prototypes, loaded.types, ["core"], "match", "out",
                                       lambda path, text: written.__setitem__(path, text))
        return written

    def test_the_element_is_authored_and_materialised_as_the_lists_only_element(self):
        written = self.generate(self.SCHEMA)
        header = written["out/simulation/definitions/GeneratedPrototypes.h"]
        self.assertIn("::sim::Flight_Prototype Back{};", header)
        self.assertIn("std::vector<::sim::Flight_Prototype> Other{};", header)
        source = written["out/simulation/definitions/GeneratedPrototypes.cpp"]
        self.assertIn("  {\n    const auto list = frame.Heap().AllocateList<::sim::Flight>(1);\n    result.Back = list;\n"
                      "    ::sim::Flight value{};\n    Back.Materialize(frame, value, context);\n"
                      "    frame.Heap().ResolveList(list).Add(value);\n  }", source)
        self.assertIn("  if (!Other.empty()) {", source, "a plain list is still allocated only when authored")

    def test_only_a_list_of_records_or_unions_is_authored_single(self):
        for field in ("Count", "Counts"):
            with self.subTest(field):
                with self.assertRaises(SchemaError) as caught:
                    load(self.SCHEMA.replace("  Back single\n", f"  {field} single\n"))
                self.assertIn(f"Attack.{field} is authored single but is not a list of records or unions", str(caught.exception))


class AssetDefaults(unittest.TestCase):
    SCHEMA = ("enum Source i32\n  None 0\n  Value 1\n"
              "settings Param\n  Source Source default=Value\n  Factor FixedPoint default=1.5\n"
              "asset Kind\n  Flag bool default=true\n  Count u8 default=3\n  Plain FixedPoint\n  Param Param\n")

    def test_omitted_fields_start_at_their_defaults(self):
        schema = load(self.SCHEMA)
        written = {}
        prototypes.place(schema.prototypes, schema.types, ["core"])
        assets.place(schema.assets, schema.settings, schema.types, schema.prototypes, ["core"])
        assets.generate_assets(schema.assets, schema.settings, schema.types, schema.prototypes, ["core"], "match", "out",
                               lambda path, text: written.__setitem__(path, text))
        header = written["out/simulation/definitions/GeneratedAssets.h"]
        for line in ("::sim::Source Source{::sim::Source::Value};", "lockstep::FixedPoint Factor{lockstep::FixedPoint::FromRaw(98304)};",
                     "bool Flag{true};", "std::uint8_t Count{3};", "lockstep::FixedPoint Plain{};"):
            self.assertIn(line, header)

    def test_a_default_that_does_not_fit_its_type_is_refused(self):
        for what, field, message in [("an unknown member", "S Source default=Other", "'Other' is not a default of type Source"),
                                     ("an inexact fixed point", "F FixedPoint default=0.1", "not exact in fixed point"),
                                     ("an array", "A bool[] default=true", "an array takes no default")]:
            with self.subTest(what):
                with self.assertRaises(SchemaError) as caught:
                    load("enum Source i32\n  None 0\nasset Kind\n  " + field + "\n")
                self.assertIn(message, str(caught.exception))


class Layers(unittest.TestCase):
    """Each layer's schema files sit in its folder; the generator writes one record header per layer."""

    LAYERS = ["core", "units", "targeting"]
    # Nested records of 4 bytes take places in the walk order of that width.
    LAYOUT = LAYOUT.replace("  collection\n", "  collection\n  Shared\n  Deep\n  Thing\n")

    def generate(self, files, methods=None):
        with tempfile.TemporaryDirectory() as directory:
            return generate_records(directory, files, methods, self.LAYERS, self.LAYOUT)

    def test_a_record_lands_in_its_files_layer_and_moves_down_to_whoever_holds_it(self):
        types, written = self.generate({
            "core/a.schema": "record Low\n  Part Shared\n",
            "targeting/b.schema": "record Shared\n  Inner Deep\nrecord Deep\n  V i32\nrecord Own\n  V i32\n",
        })
        self.assertEqual({n: types[n].layer for n in ("Low", "Shared", "Deep", "Own")},
                         {"Low": "core", "Shared": "core", "Deep": "core", "Own": "targeting"})
        targeting = written["simulation/targeting/GeneratedRecords.h"]
        self.assertIn("struct Own :", targeting)
        self.assertNotIn("struct Shared :", targeting)
        self.assertIn('#include "simulation/units/GeneratedRecords.h"', targeting)
        self.assertNotIn("simulation/core/GeneratedRecords.h", targeting, "only the layer right below")
        self.assertIn("struct Shared :", written["simulation/core/GeneratedRecords.h"])
        top = written["simulation/match/GeneratedRecords.h"]
        self.assertIn('#include "simulation/targeting/GeneratedRecords.h"', top)
        self.assertIn("f(static_cast<Own*>(nullptr), GeneratedTypes[", top)

    def test_a_layer_without_schema_files_holds_nothing_and_links_its_neighbours(self):
        _, written = self.generate({"core/a.schema": "component Low 1\n  V i32\n",
                                    "targeting/b.schema": "component High 2\n  V i32\n"})
        units = written["simulation/units/GeneratedRecords.h"]
        self.assertIn('#include "simulation/core/GeneratedRecords.h"', units)
        self.assertNotIn("struct", units)
        self.assertIn('#include "simulation/units/GeneratedRecords.h"', written["simulation/targeting/GeneratedRecords.h"])
        self.assertIn("void RegisterUnitsComponents(ComponentTable& table) {\n  (void)table;\n}",
                      written["simulation/units/GeneratedComponents.cpp"])

    def test_a_schema_folder_is_a_layers_schema_folder(self):
        with tempfile.TemporaryDirectory() as directory:
            for folder, message in [(os.path.join(directory, "schema"), "a schema folder is simulation/<layer>/schema"),
                                    (os.path.join(directory, "simulation", "units", "schema"), "no such schema folder")]:
                with self.subTest(folder):
                    with self.assertRaises(SchemaError) as caught:
                        recordgen.load([folder])
                    self.assertIn(message, str(caught.exception))

    def test_a_layers_header_includes_its_own_operations_only(self):
        _, written = self.generate(
            {"core/a.schema": "record Low\n  V i32\n", "units/b.schema": "record Thing\n  V i32\n"},
            {"units": "template <>\nstruct RecordMethods<Thing> : RecordSelf<Thing> {};\n"})
        self.assertIn('#include "simulation/units/ThingMethods.h"', written["simulation/units/GeneratedRecords.h"])
        for layer in ("core", "targeting"):
            self.assertNotIn("ThingMethods.h", written[f"simulation/{layer}/GeneratedRecords.h"])

    def test_a_record_with_operations_follows_them_and_lists_of_it_stay_handles(self):
        types, written = self.generate(
            {"core/a.schema": "record Thing\n  V i32\nrecord Low\n  Things list<Thing>\n"},
            {"units": "template <>\nstruct RecordMethods<Thing> : RecordSelf<Thing> {};\n"})
        self.assertEqual((types["Thing"].layer, types["Low"].layer), ("units", "core"))
        core = written["simulation/core/GeneratedRecords.h"]
        self.assertIn("struct Thing;", core)
        self.assertNotIn("struct Thing :", core)

    def test_events_follow_their_fields_and_signals_bring_theirs_down(self):
        types, written = self.generate({
            "core/a.schema": "event EventHit 0 every\n  Hit Hit\nsignal OnHit\n  carried Carried\n",
            "units/b.schema": "record Hit\n  V i32\nrecord Carried\n  V i32\n",
        })
        self.assertEqual(types["Carried"].layer, "core")
        self.assertIn("struct EventHit :", written["simulation/units/GeneratedRecords.h"])
        core = written["simulation/core/GeneratedRecords.h"]
        self.assertNotIn("struct EventHit :", core)
        self.assertIn('{"EventHit", 0,', core, "the kinds' table stays in the lowest layer")

    def test_each_layer_registers_its_own_components_and_core_keeps_every_kinds_place(self):
        _, written = self.generate({
            "core/a.schema": "component Low 2\n  V i32\n",
            "targeting/b.schema": "component High 1 singleton\n  V i32\n  W FixedPoint\n",
        })
        kinds = written["simulation/core/GeneratedComponentKinds.h"]
        self.assertLess(kinds.index('{"High", 16, 8, true}'), kinds.index('{"Low", 4, 4, false}'), "by type id")
        self.assertIn("inline constexpr std::int32_t Low = 1;", kinds)
        self.assertIn("table.Add<Low>();", written["simulation/core/GeneratedComponents.cpp"])
        targeting = written["simulation/targeting/GeneratedComponents.cpp"]
        self.assertIn("table.Add<High>();", targeting)
        self.assertNotIn("Low", targeting)
        self.assertIn('#include "simulation/targeting/GeneratedRecords.h"', targeting)
        top = written["simulation/match/GeneratedComponents.cpp"]
        calls = [top.index(f"  Register{layer}Components(table);") for layer in ("Core", "Units", "Targeting")]
        self.assertEqual(calls, sorted(calls), "from the lowest layer up")

    def test_component_positions_with_a_gap_are_refused(self):
        with self.assertRaises(SchemaError) as caught:
            self.generate({"core/a.schema": "component A 1\n  V i32\ncomponent B 3\n  V i32\n"})
        self.assertIn("B has 3 where 2 is free", str(caught.exception))

    def test_refusals(self):
        cases = [
            ("a record with operations held by value below them",
             {"core/a.schema": "record Low\n  Part Thing\n", "units/b.schema": "record Thing\n  V i32\n"},
             {"units": "template <>\nstruct RecordMethods<Thing> : RecordSelf<Thing> {};\n"},
             "make its operations free functions of units"),
            ("a layer that is not in the table", {"nowhere/a.schema": "record R\n  V i32\n"}, None,
             "layer 'nowhere' is not one of core, units, targeting"),
            ("operations of a record the schema does not declare", {"core/a.schema": "record R\n  V i32\n"},
             {"units": "template <>\nstruct RecordMethods<Missing> : RecordSelf<Missing> {};\n"}, "names no generated record"),
            ("a layer line, which the file's folder replaces", {"core/a.schema": "layer core\n"}, None,
             "unknown declaration 'layer'"),
        ]
        for what, files, methods, message in cases:
            with self.subTest(what):
                with self.assertRaises(SchemaError) as caught:
                    self.generate(files, methods)
                self.assertIn(message, str(caught.exception))


def struct_body(text, head):
    """The lines of the struct that starts with `head`, up to its closing brace."""
    start = text.index(head)
    return text[start:text.index("\n};\n", start)]


class FieldsDeclaredLower(unittest.TestCase):
    """`component Match 1 fields core`: the component keeps its operations' layer, and core reads its
    fields through the record MatchFields, laid out as the component."""

    LAYERS = ["core", "units", "rules"]
    LAYOUT = Layers.LAYOUT
    METHODS = {"rules": "#pragma once\n\nnamespace sim {\n\nstruct Match;\nstruct Thing;\n"
                        "template <>\nstruct RecordMethods<Match> : RecordSelf<Match> {\n"
                        "  [[nodiscard]] bool Running() const;\n};\n"
                        "template <>\nstruct RecordMethods<Thing> : RecordSelf<Thing> {};\n\n}  // namespace sim\n"}
    SCHEMA = {"core/a.schema": "reserve record after Shared\nevent EventNone 0 never\n",
              "rules/b.schema": "component Match 1 singleton fields core\n  State i32\n  Part Shared\n"
                                "  Things list<Thing>\n  Score FixedPoint\n"
                                "record Shared\n  V i32\nrecord Thing\n  V i32\n"}

    def generate(self, files=None, methods=None, directory=None):
        files = self.SCHEMA if files is None else files
        methods = self.METHODS if methods is None else methods
        if directory is not None:
            return generate_records(directory, files, methods, self.LAYERS, self.LAYOUT)
        with tempfile.TemporaryDirectory() as directory:
            return generate_records(directory, files, methods, self.LAYERS, self.LAYOUT)

    def test_the_fields_record_is_the_lower_layers_and_the_component_derives_from_it(self):
        types, written = self.generate()
        self.assertEqual({n: types[n].layer for n in ("Match", "Shared", "Thing")},
                         {"Match": "rules", "Shared": "core", "Thing": "rules"}, "what the fields hold moves down")
        core = written["simulation/core/GeneratedRecords.h"]
        fields = struct_body(core, "struct MatchFields {")
        for line in ("  static constexpr std::int32_t ComponentPosition = 1;", "  std::int32_t State;",
                     "  ::sim::Shared Part;", "  lockstep::ListPtr<::sim::Thing> Things;",
                     "  std::uint8_t _padding0[4]{};", "  lockstep::FixedPoint Score;"):
            self.assertIn(line, fields)
        self.assertNotIn("Seed", fields, "a fields record takes no seed")
        self.assertIn("struct Thing;", core, "a list element with operations above stays a handle")
        self.assertIn("static_assert(offsetof(MatchFields, Score) == 16);", core)
        rules = written["simulation/rules/GeneratedRecords.h"]
        component = struct_body(rules, "struct Match : ::sim::MatchFields, ::sim::RecordMethods<Match> {")
        self.assertIn("static constexpr bool IsSingleton = true;", component)
        self.assertNotIn(" State;", component, "the component holds no data of its own")
        self.assertNotIn("struct MatchFields", rules)
        source = written["simulation/rules/GeneratedRecords.cpp"]
        for line in ("static_assert(sizeof(Match) == sizeof(MatchFields) && alignof(Match) == alignof(MatchFields));",
                     "static_assert(std::is_standard_layout_v<Match> && std::is_standard_layout_v<MatchFields>);",
                     "static_assert(offsetof(Match, State) == offsetof(MatchFields, State));",
                     "static_assert(offsetof(Match, Score) == offsetof(MatchFields, Score));"):
            self.assertIn(line, source)

    def test_seeds_tables_and_the_components_operations_stay_as_without_it(self):
        types, written = self.generate()
        plain_files = {name: text.replace(" fields core", "") for name, text in self.SCHEMA.items()}
        plain_types, plain = self.generate(plain_files)
        self.assertEqual({n: (t.seed, t.size, t.align) for n, t in types.items()},
                         {n: (t.seed, t.size, t.align) for n, t in plain_types.items()})
        for path in ("simulation/core/GeneratedComponentKinds.h", "simulation/match/GeneratedRecords.h",
                     "simulation/match/GeneratedTestSupport.h", "simulation/rules/GeneratedComponents.cpp"):
            self.assertEqual(written[path], plain[path], path)
        def operations(source):
            start = source.index("void Match::Serialize(")
            return source[start:source.index("\n\n", start)]
        self.assertEqual(operations(written["simulation/rules/GeneratedRecords.cpp"]),
                         operations(plain["simulation/rules/GeneratedRecords.cpp"]))

    def test_the_emitted_records_compile_and_share_the_components_type_id(self):
        compiler = os.environ.get("RECORDGEN_CXX") or shutil.which("c++")
        if compiler is None:
            self.skipTest("no C++ compiler (RECORDGEN_CXX)")
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
        with tempfile.TemporaryDirectory() as directory:
            self.generate(directory=directory)
            check = os.path.join(directory, "check.cpp")
            with open(check, "w", encoding="utf-8") as handle:
                handle.write('#include "simulation/core/ComponentRegistration.h"\n'
                             '#include "simulation/rules/GeneratedRecords.cpp"\n'
                             "static_assert(sim::TypeIdOf<sim::MatchFields>() == sim::TypeIdOf<sim::Match>());\n"
                             "static_assert(std::is_base_of_v<sim::MatchFields, sim::Match>);\n")
            run = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
                                  "-I", os.path.join(directory, "out"), "-I", directory, "-I", root, check],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)

    def test_refusals(self):
        match = self.SCHEMA["rules/b.schema"]
        low = {"core/low.schema": "component Low 2 fields units\n  V i32\n"}
        low_methods = {"core": "template <>\nstruct RecordMethods<Low> : RecordSelf<Low> {};\n"}
        cases = [
            ("a fields layer above the component's own", low, low_methods, "fields layer units of Low is not below its own layer, core"),
            ("a fields layer that is the component's own", {"rules/b.schema": match.replace("fields core", "fields rules")},
             None, "fields layer rules of Match is not below its own layer, rules"),
            ("an unknown fields layer", {"rules/b.schema": match.replace("fields core", "fields nowhere")}, None,
             "fields layer 'nowhere' of Match is not one of core, units, rules"),
            ("fields on a record", {"rules/b.schema": match + "record Other fields core\n  V i32\n"}, None,
             "b.schema:10: only a component declares its fields in a lower layer"),
            ("a component without operations", {"rules/b.schema": match + "component Plain 2 fields core\n  V i32\n"},
             None, "Plain has no hand-written operations to keep it in rules: declare it in core's schema"),
            ("a field of a type with operations above, held by value", {"rules/b.schema": match.replace("  State i32\n", "  State i32\n  Held Thing\n")}, None,
             "make its operations free functions of rules, or move MatchFields up"),
            ("a fields clause without its layer", {"rules/b.schema": match.replace("fields core", "fields")}, None,
             "b.schema:1: expected 'component Name Position [singleton] [fields Layer]'"),
        ]
        for what, files, methods, message in cases:
            with self.subTest(what):
                with self.assertRaises(SchemaError) as caught:
                    self.generate(dict(self.SCHEMA, **files), dict(self.METHODS, **(methods or {})))
                self.assertIn(message, str(caught.exception))


class LayeredPrototypes(unittest.TestCase):
    """Prototypes and data assets are written one part per layer, like the records they author."""

    LAYERS = Layers.LAYERS
    LAYOUT = Layers.LAYOUT
    THING = {"units": "template <>\nstruct RecordMethods<Thing> : RecordSelf<Thing> {};\n"}
    SCHEMA = {
        "core/a.schema": "component Low 1\n  Things list<Thing>\n  V i32\nprototype Low\n  Things\n  V\n"
                    "asset Kit\n  Things Thing[]\n  Count i32\n",
        "units/b.schema": "record Thing\n  V i32\nprototype Thing\n  V\n"
                    "component Own 2\n  V i32\nprototype Own\n  V\nasset UnitKit\n  Own Own\n",
    }

    def generate(self, files, methods=None):
        with tempfile.TemporaryDirectory() as directory:
            schema = load_tree(directory, files, self.LAYOUT, methods)
            written = {}
            write = lambda path, text: written.__setitem__(os.path.relpath(path, "out"), text)  # noqa: E731
            recordgen.generate_records(schema, "out", self.LAYERS, "match", directory, write)
            recordgen.generate_prototypes(schema, "out", self.LAYERS, "match", directory, write)
            return schema.types, written

    def test_each_layer_holds_its_own_prototypes_and_includes_the_layer_below(self):
        _, written = self.generate(self.SCHEMA, self.THING)
        core = written["simulation/definitions/GeneratedPrototypes.h"]
        units = written["simulation/units/GeneratedPrototypes.h"]
        self.assertIn('#include "simulation/core/GeneratedRecords.h"', core)
        self.assertNotIn("simulation/units/", core)
        self.assertIn("struct Low_Prototype : ComponentPrototypeBase {", core)
        self.assertNotIn("struct Thing_Prototype :", core)
        self.assertIn("struct Thing_Prototype : RecordPrototypeBase {", units)
        self.assertIn('#include "simulation/definitions/GeneratedPrototypes.h"', units)
        self.assertIn('#include "simulation/units/GeneratedRecords.h"', units)
        self.assertIn('#include "simulation/units/GeneratedPrototypes.h"', written["simulation/targeting/GeneratedPrototypes.h"])
        self.assertIn('#include "simulation/targeting/GeneratedPrototypes.h"', written["simulation/match/GeneratedPrototypes.h"])
        self.assertIn("void Thing_Prototype::Materialize(", written["simulation/units/GeneratedPrototypes.cpp"])
        self.assertNotIn("Thing_Prototype::Materialize(", written["simulation/definitions/GeneratedPrototypes.cpp"])

    def test_a_list_of_a_layer_above_is_raised_and_materialised_through_it(self):
        _, written = self.generate(self.SCHEMA, self.THING)
        core = written["simulation/definitions/GeneratedPrototypes.h"]
        self.assertIn("struct Thing_Prototype;", core, "declared only")
        self.assertIn("::sim::RaisedPrototypeList<::sim::Thing_Prototype, ::sim::Thing> Things{};", core)
        self.assertIn("  Things.Materialize(frame, result.Things, context);", written["simulation/definitions/GeneratedPrototypes.cpp"])
        kits = written["simulation/definitions/GeneratedAssets.h"]
        self.assertIn("::sim::RaisedPrototypeList<::sim::Thing_Prototype, ::sim::Thing> Things{};", kits)
        self.assertNotIn("class UnitKit", kits)
        self.assertIn("class UnitKit : public lockstep::Asset {", written["simulation/units/GeneratedAssets.h"])

    def test_each_layer_registers_the_materialisers_of_its_component_prototypes(self):
        _, written = self.generate(self.SCHEMA, self.THING)
        core = written["simulation/definitions/GeneratedPrototypes.cpp"]
        self.assertIn("void RegisterCorePrototypes(ComponentTable& table) {\n  table.AddMaterializer<::sim::Low, Low_Prototype>();\n}", core)
        self.assertNotIn("Own", core)
        self.assertIn("table.AddMaterializer<::sim::Own, Own_Prototype>();", written["simulation/units/GeneratedPrototypes.cpp"])
        self.assertNotIn("Prototype", written["simulation/core/GeneratedComponents.cpp"], "core cannot see the prototypes")
        top = written["simulation/match/GeneratedComponents.cpp"]
        self.assertLess(top.index("RegisterTargetingComponents(table);"), top.index("RegisterCorePrototypes(table);"),
                        "every kind first, then the materialisers")

    def test_a_single_value_of_a_layer_above_is_refused(self):
        files = dict(self.SCHEMA)
        files["core/a.schema"] += "asset Bad\n  One Thing\n"
        with self.assertRaises(SchemaError) as caught:
            self.generate(files, self.THING)
        self.assertIn("Bad.One of layer core holds 'Thing' of layer units; only an array of prototypes may hold a layer above",
                      str(caught.exception))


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
                with self.assertRaises(SchemaError) as caught:
                    schema = load(self.SCHEMA + extra, ADAPTER_LAYOUT)
                    enginedata.generate_engine(schema.prototypes, schema.adapters, schema.types, "/nonexistent", None)
                self.assertIn(message, str(caught.exception))

    def test_links_become_authored_objects_and_the_rest_is_copied(self):
        import enginedata
        schema = load(self.SCHEMA + "adapter Tower\n", ADAPTER_LAYOUT)
        written = {}
        with tempfile.TemporaryDirectory() as directory:
            enginedata.generate_engine(schema.prototypes, schema.adapters, schema.types, directory,
                                       lambda path, text: written.__setitem__(os.path.basename(path), text))
        adapters = written["GeneratedAdapters.cpp"]
        self.assertIn("result.Holder = converter.Convert(Holder);", adapters)
        self.assertIn("result.Cost = Cost;", adapters)
        self.assertIn("EntityComponentBase<::sim::Tower_Prototype, Adapters::Tower_Prototype>", written["GeneratedEntityComponents.h"])


class FrameworkComponents(unittest.TestCase):
    SCHEMA = """component Health 1
  Value i32
framework component Body
framework component Transform
  Rotation FixedPoint
prototype Health
  Value
prototype Body
prototype Transform
  Rotation
"""

    def generate(self):
        import enginedata
        with tempfile.TemporaryDirectory() as directory:
            files = {"core/a.schema": self.SCHEMA, "core/layout.schema": LAYOUT}
            schema = load_tree(directory, files, LAYOUT, None)
            written = {}

            def keep(path, text):
                written[os.path.relpath(path, directory)] = text
            recordgen.generate_records(schema, directory, ["core"], "match", directory, keep)
            recordgen.generate_prototypes(schema, directory, ["core"], "match", directory, keep)
            enginedata.generate_engine(schema.prototypes, schema.adapters, schema.types, os.path.join(directory, "engine"), keep)
            return schema, written

    def test_they_stay_out_of_the_frames_records_and_ids_and_are_authored_and_wrapped(self):
        schema, written = self.generate()
        without = load("component Health 1\n  Value i32\nprototype Health\n  Value\n")
        self.assertEqual(schema.ordered, without.ordered, "no seed")
        self.assertEqual(schema.types["Health"].seed, without.types["Health"].seed)
        records = written["simulation/core/GeneratedRecords.h"]
        self.assertNotIn("struct Body", records)
        self.assertNotIn("struct Transform", records)
        kinds = written["simulation/core/GeneratedComponentKinds.h"]
        self.assertIn("ComponentKindCount = 1;", kinds)
        self.assertIn("Body = -2;", kinds)
        self.assertIn("Transform = -1;", kinds)
        self.assertIn("Health = 0;", kinds)
        prototypes = written["simulation/definitions/GeneratedPrototypes.cpp"]
        self.assertIn("Transform_Prototype::ComponentTypeId() const { return ComponentIds::Transform; }", prototypes)
        self.assertNotIn("Transform_Prototype::Materialize", prototypes)
        self.assertNotIn("AddMaterializer<::sim::Transform", prototypes)
        self.assertIn("struct Transform_Prototype : ComponentPrototypeBase", written["simulation/definitions/GeneratedPrototypes.h"])
        self.assertIn("case ComponentIds::Body:", written["simulation/match/GeneratedPrototypeVisitor.cpp"])
        self.assertIn("class EntityComponentTransform : public EntityComponentBase<::sim::Transform_Prototype>",
                      written["engine/GeneratedEntityComponents.h"])


if __name__ == "__main__":
    unittest.main()
