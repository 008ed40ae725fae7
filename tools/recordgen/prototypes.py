"""Prototypes: the authored twins of runtime records, unions and components.

A prototype lists the runtime fields that are authored. From it the generator emits the C++
prototype struct and its Materialize (fields written in the runtime declaration order, lists
allocated only for non-empty arrays, union members selected by their upper-case tag), one part per
layer; its content reader is readers.py's.
"""

import os

from schema import BUILTIN_VALUES, GENERATED_NOTE, INT_KINDS, Field, SchemaError, Type

MATERIALISED_GROUPS = ("record", "component", "union")
# Component prototypes: of the match frame's kinds, and of the framework's kinds, which are only
# authored (the frame holds none, so they have no materialiser).
COMPONENT_GROUPS = ("component", "frameworkcomponent")


class Authored:
    """One authored field: its runtime field and the authored form of its value.

    A list field authored `single` is authored as its one element: `field` is then that element's
    value and `runtime` the list it materialises into (always of one element)."""

    def __init__(self, name, field):
        self.name = name
        self.field = field
        self.runtime = field
        self.single = False


def single_view(f):
    """The element of a one-element list, as a single field of the element type."""
    view = Field(f.name, f.elements[0], [], f.where)
    view.kind = "named"
    view.base = f.elements[0]
    return view


def value_kind(base, types):
    if base in INT_KINDS:
        return "int"
    if base == "EntityHandle":
        return "slot"
    if base in BUILTIN_VALUES:
        return "builtin"
    t = types.get(base)
    if t is None:
        raise SchemaError(f"unknown type '{base}'")
    if t.group in ("enum", "flags"):
        return "enum"
    if t.group == "string":
        return "text"
    if t.group in ("assetref", "bitset"):
        return "builtin"
    if t.group in MATERIALISED_GROUPS:
        return "prototype"
    raise SchemaError(f"'{base}' cannot be authored")


def implicit_prototype(name, types):
    """An empty prototype for a union member or nested record that authors nothing."""
    t = Type("prototype", name + "_Prototype", "implicit")
    t.target = name
    t.authored = []
    t.authored_only = []
    t.single = set()
    t.implicit = True
    return t


def validate(prototypes, types):
    errors = []
    for t in list(prototypes.values()):
        target = types.get(t.target)
        if target is None or target.group not in MATERIALISED_GROUPS + COMPONENT_GROUPS:
            errors.append(f"{t.where}: '{t.target}' is not a record, union or component")
            continue
        if target.group == "union" and t.authored:
            errors.append(f"{t.where}: a union prototype lists no fields; its members are authored by tag")
        by_name = {f.name: f for f in getattr(target, "fields", [])}
        t.fields = []
        for name in t.authored:
            if name not in by_name:
                errors.append(f"{t.where}: {t.target} has no field '{name}'")
                continue
            a = Authored(name, by_name[name])
            if name in t.single:
                f = a.field
                if f.kind != "collection" or f.collection != "list" or value_kind(f.elements[0], types) != "prototype":
                    errors.append(f"{t.where}: {t.target}.{name} is authored single but is not a list of records or unions")
                    continue
                a.field, a.single = single_view(f), True
            t.fields.append(a)
    if errors:
        raise SchemaError("\n".join(errors))
    # Members of unions and every authored nested value need a prototype; members may be implicit.
    for union in [types[n] for n in sorted(types) if types[n].group == "union" and n in prototypes]:
        for member, _, type_name in union.members:
            if value_kind(type_name, types) == "prototype" and type_name not in prototypes:
                prototypes[type_name] = implicit_prototype(type_name, types)
    missing = []
    for t in sorted(prototypes.values(), key=lambda t: t.name):
        for a in t.fields:
            for base in element_bases(a.field):
                if value_kind(base, types) == "prototype" and base not in prototypes:
                    missing.append(f"{t.where}: {t.target}.{a.name} authors '{base}', which has no prototype")
    if missing:
        raise SchemaError("\n".join(missing))


def component_prototypes(prototypes, types):
    return sorted(n for n in prototypes if types[n].group in COMPONENT_GROUPS)


def element_bases(f):
    if f.kind == "collection":
        return list(f.elements)
    return [f.base]


def authored_cpp(base, types):
    kind = value_kind(base, types)
    if kind == "int":
        return INT_KINDS[base][0]
    if kind == "slot":
        return "::sim::MapEntitySlot"
    if kind == "builtin":
        if base in BUILTIN_VALUES:
            return BUILTIN_VALUES[base][0]
        return f"::sim::{base}"
    if kind == "enum":
        return f"::sim::{base}_Prototype"
    if kind == "text":
        return "std::string"
    return f"::sim::{base}_Prototype"


def runtime_cpp(base, types):
    if base in INT_KINDS:
        return INT_KINDS[base][0]
    if base in BUILTIN_VALUES:
        return BUILTIN_VALUES[base][0]
    return f"::sim::{base}"


def field_cpp(a, types):
    f = a.field
    if getattr(a, "raised", False):
        return raised_cpp(f.elements[0])
    if f.kind == "collection":
        if f.collection == "list":
            return f"std::vector<{authored_cpp(f.elements[0], types)}>"
        return f"std::vector<::sim::{entry_name(f.elements, types)}>"
    if f.array:
        return f"std::array<{authored_cpp(f.base, types)}, {f.array}>"
    return authored_cpp(f.base, types)


def raised_cpp(base):
    return f"::sim::RaisedPrototypeList<::sim::{base}_Prototype, ::sim::{base}>"


# Short names of dictionary keys and values in entry record names.
ENTRY_NAMES = {"u8": "Byte", "i8": "SByte", "u16": "UInt16", "i32": "Int32", "u32": "UInt32", "FixedPoint": "FP"}


def entry_name(elements, types):
    """The authored record of one dictionary entry: DictionaryEntry_UInt16_FP_Prototype."""
    key, value = (ENTRY_NAMES.get(e, e) for e in elements)
    return f"DictionaryEntry_{key}_{value}_Prototype"


def value_wrapped(prototypes, types):
    """The enumerations and flag sets that authored fields hold, each authored as a one-value wrapper."""
    used = set()
    for t in prototypes.values():
        for a in t.fields:
            for base in element_bases(a.field):
                if value_kind(base, types) == "enum":
                    used.add(base)
    return sorted(used)


# Wrappers that also convert from the runtime value: board baking writes tiles through them.
TWO_WAY_WRAPPERS = ("TileType", "TilePath")


def emit_value_wrapper(name, types, h):
    t = types[name]
    width = INT_KINDS[t.width][0]
    h.append(f"struct {name}_Prototype {{")
    h.append(f"  using Target = ::sim::{name};")
    h.append(f"  {width} Value{{}};")
    if name in TWO_WAY_WRAPPERS:
        h.append(f"  constexpr {name}_Prototype() = default;")
        h.append(f"  constexpr explicit {name}_Prototype({width} value) : Value(value) {{}}")
        h.append(f"  constexpr {name}_Prototype(::sim::{name} value) : Value(static_cast<{width}>(value)) {{}}  // NOLINT: implicit by design")
    else:
        # Assignment only: code that builds prototypes sets members; no implicit conversion.
        h.append(f"  constexpr {name}_Prototype& operator=(::sim::{name} value) {{ Value = static_cast<{width}>(value); return *this; }}")
    h.append("  // Unchecked: a number that is no member converts to that same number.")
    h.append(f"  constexpr operator ::sim::{name}() const {{ return static_cast<::sim::{name}>(Value); }}  // NOLINT: implicit by design")
    h.append("};")
    h.append("")


def dictionary_entries(t, types):
    return [a.field.elements for a in t.fields if a.field.kind == "collection" and a.field.collection == "dict"]


def emit_entry(elements, types, h):
    key, value = (authored_cpp(e, types) for e in elements)
    h.append(f"struct {entry_name(elements, types)} {{")
    h.append("  static constexpr bool IsDictionaryEntry = true;")
    h.append(f"  {key} Key{{}};")
    h.append(f"  {value} Value{{}};")
    h.append(f"  friend bool operator==(const {entry_name(elements, types)}&, const {entry_name(elements, types)}&) = default;")
    h.append("};")
    h.append("")


def convert(base, source, target, types):
    """Statement writing the runtime value of an authored `source` into `target`."""
    kind = value_kind(base, types)
    if kind == "slot":
        return f"{target} = PrototypeChecks::ResolveMapEntity({source}, context);"
    if kind == "text":
        return f"{target} = PrototypeChecks::AssignFixedString<::sim::{base}>({source}, context);"
    if kind == "prototype":
        return f"{source}.Materialize(frame, {target}, context);"
    return f"{target} = {source};"


def materialize_field(a, types, out):
    f = a.field
    if a.single:
        element = runtime_cpp(f.base, types)
        out.append("  {")
        out.append(f"    const auto list = frame.Heap().AllocateList<{element}>(1);")
        out.append(f"    result.{a.name} = list;")
        out.append(f"    {element} value{{}};")
        out.append(f"    {convert(f.base, a.name, 'value', types)}")
        out.append("    frame.Heap().ResolveList(list).Add(value);")
        out.append("  }")
    elif getattr(a, "raised", False):
        out.append(f"  {a.name}.Materialize(frame, result.{a.name}, context);")
    elif f.kind == "collection":
        out.append(f"  if (!{a.name}.empty()) {{")
        if f.collection == "list":
            element = runtime_cpp(f.elements[0], types)
            out.append(f"    const auto list = frame.Heap().AllocateList<{element}>(static_cast<std::int32_t>({a.name}.size()));")
            out.append(f"    result.{a.name} = list;")
            out.append(f"    for (const auto& authored : {a.name}) {{")
            out.append(f"      {element} value{{}};")
            out.append(f"      {convert(f.elements[0], 'authored', 'value', types)}")
            out.append("      frame.Heap().ResolveList(list).Add(value);")
            out.append("    }")
        else:
            key, val = (runtime_cpp(e, types) for e in f.elements)
            out.append(f"    const auto dictionary = frame.Heap().AllocateDictionary<{key}, {val}>(static_cast<std::int32_t>({a.name}.size()));")
            out.append(f"    result.{a.name} = dictionary;")
            out.append(f"    for (const auto& entry : {a.name}) {{")
            out.append(f"      {key} key{{}};")
            out.append(f"      {convert(f.elements[0], 'entry.Key', 'key', types)}")
            out.append(f"      {val} value{{}};")
            out.append(f"      {convert(f.elements[1], 'entry.Value', 'value', types)}")
            out.append("      PrototypeChecks::AddToFrameDictionary(frame.Heap(), dictionary, key, value, context);")
            out.append("    }")
        out.append("  }")
    elif f.array:
        out.append(f"  for (std::size_t i = 0; i < {f.array}; ++i) {{")
        out.append(f"    {convert(f.base, f'{a.name}[i]', f'result.{a.name}[i]', types)}")
        out.append("  }")
    else:
        out.append(f"  {convert(f.base, a.name, f'result.{a.name}', types)}")


def by_value_deps(t, prototypes, types):
    deps = set()
    target = types[t.target]
    if target.group == "union":
        for _, _, type_name in target.members:
            if type_name in prototypes:
                deps.add(type_name)
    # Element types of lists and dictionaries count too: std::vector needs its element complete
    # where the holding struct's members are defined.
    for a in t.fields:
        if getattr(a, "raised", False):
            continue
        for base in element_bases(a.field):
            if value_kind(base, types) == "prototype":
                deps.add(base)
    return deps


def ordered_prototypes(prototypes, types):
    order, state = [], {}

    def visit(name):
        if state.get(name) == "done":
            return
        if state.get(name) == "busy":
            raise SchemaError(f"prototype '{name}' holds itself by value")
        state[name] = "busy"
        for d in sorted(by_value_deps(prototypes[name], prototypes, types)):
            visit(d)
        state[name] = "done"
        order.append(name)

    for name in sorted(prototypes):
        visit(name)
    return order


def layer_dir(layer, layers):
    """Where a layer's prototypes and assets are written: the lowest layer's beside the definitions."""
    return "definitions" if layer == layers[0] else layer


def registration_name(layer):
    return "Register" + layer[:1].upper() + layer[1:] + "Prototypes"


def prototypes_header(layer, layers):
    return f"simulation/{layer_dir(layer, layers)}/GeneratedPrototypes.h"


def type_layer(base, types, lowest):
    t = types.get(base)
    return getattr(t, "layer", None) or lowest


def place(prototypes, types, layers):
    """Puts each prototype in its record's layer (types carry their layer). A list whose element
    prototype belongs to a layer above its holder's becomes a raised list, held behind a pointer;
    any other authored value of a layer above is refused."""
    rank = {layer: i for i, layer in enumerate(layers)}
    lowest = layers[0]
    for name, t in prototypes.items():
        t.layer = type_layer(name, types, lowest)
    errors = []
    for name in sorted(prototypes):
        t = prototypes[name]
        for a in t.fields:
            a.raised = False
            for base in element_bases(a.field):
                if value_kind(base, types) not in ("prototype", "enum", "builtin"):
                    continue
                above = type_layer(base, types, lowest)
                if rank[above] <= rank[t.layer]:
                    continue
                f = a.field
                if value_kind(base, types) == "prototype" and f.kind == "collection" and f.collection == "list":
                    a.raised = True
                else:
                    errors.append(f"{t.where}: {name}.{a.name} of layer {t.layer} authors '{base}' of layer {above}; "
                                  "only a list of prototypes may hold a layer above")
        for extra, type_text in t.authored_only:
            above = type_layer(type_text, types, lowest)
            if rank[above] > rank[t.layer]:
                errors.append(f"{t.where}: {name}.{extra} of layer {t.layer} authors '{type_text}' of layer {above}")
    if errors:
        raise SchemaError("\n".join(errors))


def generate_prototypes(prototypes, types, layers, top, out_root, write):
    """One prototype header and source per layer, each including the layer below; the top's header
    includes the highest. Call place() first."""
    order = ordered_prototypes(prototypes, types)
    wrapped = value_wrapped(prototypes, types)
    entries_done = set()
    lowest = layers[0]
    for index, layer in enumerate(layers):
        own = [n for n in order if prototypes[n].layer == layer]
        h = [GENERATED_NOTE, "#pragma once", "", "#include <array>", "#include <cstdint>", "#include <memory>", "#include <string>",
             "#include <vector>", ""]
        if index == 0:
            h += [f"#include \"simulation/{layer}/GeneratedRecords.h\"",
                  "#include \"simulation/definitions/ComponentPrototype.h\"",
                  "#include \"simulation/definitions/PrototypeChecks.h\"",
                  "#include \"simulation/definitions/RaisedPrototypeList.h\""]
        else:
            h += [f"#include \"{prototypes_header(layers[index - 1], layers)}\"",
                  f"#include \"simulation/{layer}/GeneratedRecords.h\""]
        h += ["", "namespace sim {", ""]
        raised = sorted({a.field.elements[0] for n in own for a in prototypes[n].fields if getattr(a, "raised", False)})
        for name in sorted(own):
            h.append(f"struct {name}_Prototype;")
        declare_raised(raised, h)
        h.append("")
        h.append("class ComponentTable;")
        h.append("")
        if index == 0:
            h.append("// The base of every record and union prototype; it has no operation of its own.")
            h.append("struct RecordPrototypeBase {};")
            h.append("")
        for name in wrapped:
            if type_layer(name, types, lowest) == layer:
                emit_value_wrapper(name, types, h)
        c = [GENERATED_NOTE, f"#include \"{prototypes_header(layer, layers)}\"", "",
             "#include \"simulation/core/ComponentTable.h\"",
             "#include \"simulation/core/Frame.h\"", "", "namespace sim {", ""]
        components = [n for n in sorted(own) if types[n].group == "component"]
        for name in own:
            t = prototypes[name]
            target = types[name]
            for elements in dictionary_entries(t, types):
                if entry_name(elements, types) not in entries_done:
                    entries_done.add(entry_name(elements, types))
                    emit_entry(elements, types, h)
            emit_prototype(name, t, target, types, h)
            if target.group != "frameworkcomponent":
                emit_materialize(t, target, types, c)
            if target.group in COMPONENT_GROUPS:
                type_id = f"TypeIdOf<::sim::{name}>()" if target.group == "component" else f"ComponentIds::{name}"
                c.append(f"std::int32_t {name}_Prototype::ComponentTypeId() const {{ return {type_id}; }}")
                c.append(f"const char* {name}_Prototype::ComponentName() const {{ return \"{name}\"; }}")
                c.append(f"std::unique_ptr<ComponentPrototypeBase> {name}_Prototype::Clone() const {{")
                c.append(f"  return std::make_unique<{name}_Prototype>(*this);")
                c.append("}")
                c.append("")
        h.append(f"// Registers the materialisers of {layer}'s {len(components)} component prototypes with the kinds")
        h.append("// the layer registered before.")
        h.append(f"void {registration_name(layer)}(ComponentTable& table);")
        h.append("")
        h.append("}  // namespace sim")
        c.append(f"void {registration_name(layer)}(ComponentTable& table) {{")
        if not components:
            c.append("  (void)table;")
        for name in components:
            c.append(f"  table.AddMaterializer<::sim::{name}, {name}_Prototype>();")
        c.append("}")
        c.append("")
        c.append("}  // namespace sim")
        write_part(out_root, layer_dir(layer, layers), "GeneratedPrototypes.h", h, write)
        write_part(out_root, layer_dir(layer, layers), "GeneratedPrototypes.cpp", c, write)
    write_part(out_root, top, "GeneratedPrototypes.h",
               [GENERATED_NOTE, "// Every layer's prototypes.", "#pragma once", "", f"#include \"{prototypes_header(layers[-1], layers)}\""],
               write)


def declare_raised(names, h):
    """Declares the element types of raised lists, which belong to layers above."""
    if names:
        h.append("// Of layers above, held in raised lists only.")
    for name in names:
        h.append(f"struct {name};")
        h.append(f"struct {name}_Prototype;")


def write_part(out_root, folder, name, lines, write):
    """Writes one generated file of simulation/<folder>/."""
    write(os.path.join(out_root, "simulation", folder, name), "\n".join(lines) + "\n")


def emit_prototype(name, t, target, types, h):
    base = " : ComponentPrototypeBase" if target.group in COMPONENT_GROUPS else " : RecordPrototypeBase"
    if target.group == "frameworkcomponent":
        h.append("// A framework component kind: authored and baked, not held by the match frame.")
    h.append(f"struct {name}_Prototype{base} {{")
    if target.group == "union":
        h.append("  // Upper-case member field name; empty leaves the union as the caller gave it.")
        h.append("  std::string Tag;")
        for member, _, type_name in target.decl_members:
            h.append(f"  {authored_cpp(type_name, types)} {member}{{}};")
    h.append(f"  static constexpr const char* PrototypeName = \"{name}_Prototype\";")
    for a in t.fields:
        h.append(f"  {field_cpp(a, types)} {a.name}{{}};")
    for extra, type_text in t.authored_only:
        h.append(f"  {authored_cpp(type_text, types)} {extra}{{}};  // authored only")
    h.append("")
    members = (["Tag"] + [m for m, _, _ in target.decl_members] if target.group == "union" else []) \
        + [a.name for a in t.fields] + [e for e, _ in t.authored_only]
    same = " && ".join(f"a.{m} == b.{m}" for m in members) or "true"
    unused = "" if members else " (void)a; (void)b;"
    h.append("  // Field by field; equal prototypes materialise alike.")
    h.append(f"  friend bool operator==(const {name}_Prototype& a, const {name}_Prototype& b) {{{unused} return {same}; }}")
    if target.group != "frameworkcomponent":
        h.append(f"  void Materialize(Frame& frame, ::sim::{name}& result, MaterializationContext& context) const;")
    if target.group in COMPONENT_GROUPS:
        h.append("  [[nodiscard]] std::int32_t ComponentTypeId() const override;")
        h.append("  [[nodiscard]] const char* ComponentName() const override;")
        h.append("  [[nodiscard]] std::unique_ptr<ComponentPrototypeBase> Clone() const override;")
    h.append("};")
    h.append("")


def emit_materialize(t, target, types, c):
    name = t.target
    c.append(f"void {name}_Prototype::Materialize(Frame& frame, ::sim::{name}& result, MaterializationContext& context) const {{")
    if target.group == "union":
        c.append("  if (Tag.empty()) return;")
        for member, _, type_name in target.decl_members:
            c.append(f"  if (Tag == \"{member.upper()}\") {{")
            c.append(f"    {convert(type_name, member, '*result.' + member + '()', types)}")
            c.append("    return;")
            c.append("  }")
        c.append("  PrototypeChecks::ReportUnknownUnionTag(Tag, context);")
        c.append("  (void)frame;")
    else:
        order = {f.name: i for i, f in enumerate(target.decl_fields)}
        fields = sorted(t.fields, key=lambda a: order[a.name])
        if not fields:
            c.append("  (void)frame; (void)result; (void)context;")
        for a in fields:
            materialize_field(a, types, c)
        if fields and not any(uses_frame(a, types) for a in fields):
            c.append("  (void)frame;")
        if fields and not any(uses_context(a, types) for a in fields):
            c.append("  (void)context;")
    c.append("}")


def uses_frame(a, types):
    f = a.field
    return f.kind == "collection" or any(value_kind(b, types) == "prototype" for b in element_bases(f))


def uses_context(a, types):
    f = a.field
    if f.kind == "collection" and f.collection == "dict":
        return True
    return any(value_kind(b, types) in ("prototype", "slot", "text") for b in element_bases(f))
