"""Prototypes: the authored twins of runtime records, unions and components.

A prototype lists the runtime fields that are authored. From it the generator emits the C++
prototype struct, its Materialize (fields written in the runtime declaration order, lists
allocated only for non-empty arrays, union members selected by their upper-case tag) and a
content reader that fills the struct from JSON with a clear error for every bad value.
"""

import os

from recordgen import BUILTIN_VALUES, INT_KINDS, SchemaError

MATERIALISED_GROUPS = ("record", "component", "union")


class Authored:
    """One authored field: its runtime field and the authored form of its value."""

    def __init__(self, name, field):
        self.name = name
        self.field = field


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
    from recordgen import Type
    t = Type("prototype", name + "_Prototype", "implicit")
    t.target = name
    t.authored = []
    t.authored_only = []
    t.implicit = True
    return t


def validate(prototypes, types):
    errors = []
    for t in list(prototypes.values()):
        target = types.get(t.target)
        if target is None or target.group not in MATERIALISED_GROUPS:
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
            t.fields.append(Authored(name, by_name[name]))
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
    if f.kind == "collection":
        if f.collection == "list":
            return f"std::vector<{authored_cpp(f.elements[0], types)}>"
        return f"std::vector<::sim::{entry_name(f.elements, types)}>"
    if f.array:
        return f"std::array<{authored_cpp(f.base, types)}, {f.array}>"
    return authored_cpp(f.base, types)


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
    if f.kind == "collection":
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


def generate_prototypes(prototypes, types, out_dir, write):
    names = ordered_prototypes(prototypes, types)
    h = ["// Generated by tools/recordgen from simulation/core/schema. Do not edit.",
         "#pragma once", "", "#include <array>", "#include <cstdint>", "#include <string>", "#include <vector>", "",
         "#include \"simulation/core/GeneratedRecords.h\"",
         "#include \"simulation/definitions/ComponentPrototype.h\"",
         "#include \"simulation/definitions/PrototypeChecks.h\"", "", "namespace sim {", ""]
    for name in sorted(prototypes):
        h.append(f"struct {name}_Prototype;")
    h.append("class ComponentPrototypeVisitor;")
    h.append("")
    h.append("// The base of every record and union prototype; it has no operation of its own.")
    h.append("struct RecordPrototypeBase {};")
    h.append("")
    for name in value_wrapped(prototypes, types):
        emit_value_wrapper(name, types, h)
    entries_done = set()
    c = ["// Generated by tools/recordgen from simulation/core/schema. Do not edit.",
         "#include \"simulation/definitions/GeneratedPrototypes.h\"", "",
         "#include \"simulation/core/Frame.h\"",
         "#include \"simulation/definitions/GeneratedPrototypeVisitor.h\"", "", "namespace sim {", ""]
    for name in names:
        t = prototypes[name]
        target = types[name]
        for elements in dictionary_entries(t, types):
            if entry_name(elements, types) not in entries_done:
                entries_done.add(entry_name(elements, types))
                emit_entry(elements, types, h)
        base = " : ComponentPrototypeBase" if target.group == "component" else " : RecordPrototypeBase"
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
        h.append(f"  // Field by field; equal prototypes materialise alike.")
        h.append(f"  friend bool operator==(const {name}_Prototype& a, const {name}_Prototype& b) {{{unused} return {same}; }}")
        h.append(f"  void Materialize(Frame& frame, ::sim::{name}& result, MaterializationContext& context) const;")
        if target.group == "component":
            h.append("  [[nodiscard]] std::int32_t ComponentTypeId() const override;")
            h.append("  [[nodiscard]] const char* ComponentName() const override;")
            h.append("  bool AddToEntity(Frame& frame, lockstep::EntityHandle entity, MaterializationContext& context) const override;")
            h.append("  [[nodiscard]] std::unique_ptr<ComponentPrototypeBase> Clone() const override;")
            h.append("  void Dispatch(ComponentPrototypeVisitor& visitor) const override;")
        h.append("};")
        h.append("")
        emit_materialize(t, target, types, c)
        if target.group == "component":
            c.append(f"std::int32_t {name}_Prototype::ComponentTypeId() const {{ return TypeIdOf<::sim::{name}>(); }}")
            c.append(f"const char* {name}_Prototype::ComponentName() const {{ return \"{name}\"; }}")
            c.append(f"bool {name}_Prototype::AddToEntity(Frame& frame, lockstep::EntityHandle entity, MaterializationContext& context) const {{")
            c.append(f"  ::sim::{name} component{{}};")
            c.append("  Materialize(frame, component, context);")
            c.append("  return frame.Entities().Set(entity, component) == lockstep::SetResult::Added;")
            c.append("}")
            c.append(f"void {name}_Prototype::Dispatch(ComponentPrototypeVisitor& visitor) const {{ visitor.Visit(*this); }}")
            c.append(f"std::unique_ptr<ComponentPrototypeBase> {name}_Prototype::Clone() const {{")
            c.append(f"  return std::make_unique<{name}_Prototype>(*this);")
            c.append("}")
            c.append("")
    h.append("}  // namespace sim")
    c.append("}  // namespace sim")
    os.makedirs(out_dir, exist_ok=True)
    write(os.path.join(out_dir, "GeneratedPrototypes.h"), "\n".join(h) + "\n")
    write(os.path.join(out_dir, "GeneratedPrototypes.cpp"), "\n".join(c) + "\n")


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


# ---------------------------------------------------------------- content readers

def generate_readers(prototypes, types, out_dir, write):
    names = sorted(prototypes)
    h = ["// Generated by tools/recordgen from simulation/core/schema. Do not edit.",
         "#pragma once", "", "#include <memory>", "#include <span>", "#include <string_view>", "",
         "#include <nlohmann/json.hpp>", "",
         "#include \"simulation/definitions/GeneratedPrototypes.h\"",
         "#include \"simulation/definitions/authoring/JsonReader.h\"", "", "namespace sim {", ""]
    for name in names:
        h.append(f"void ReadPrototype(const nlohmann::json& json, {name}_Prototype& prototype, authoring::JsonReader& reader);")
    h.append("")
    h.append("namespace authoring {")
    h.append("// The component prototype of the named component kind read from JSON; null for an unknown kind.")
    h.append("[[nodiscard]] std::unique_ptr<ComponentPrototypeBase> ReadComponentPrototype(std::string_view component, const nlohmann::json& json, JsonReader& reader);")
    h.append("}  // namespace authoring")
    h.append("")
    enums = sorted(n for n, t in types.items() if t.group in ("enum", "flags"))
    for e in enums:
        h.append(f"[[nodiscard]] std::span<const authoring::EnumMember> EnumMembersOf(const ::sim::{e}*);")
    h.append("")
    h.append("}  // namespace sim")
    c = ["// Generated by tools/recordgen from simulation/core/schema. Do not edit.",
         "#include \"simulation/definitions/authoring/GeneratedPrototypeReaders.h\"", "", "namespace sim {", ""]
    for e in enums:
        t = types[e]
        flags = "true" if t.group == "flags" else "false"
        c.append(f"std::span<const authoring::EnumMember> EnumMembersOf(const ::sim::{e}*) {{")
        c.append("  static constexpr authoring::EnumMember members[] = {")
        for member, value in t.values:
            c.append(f"      {{\"{member}\", {value}, {flags}}},")
        if not t.values:
            c.append(f"      {{\"\", 0, {flags}}},")
        c.append("  };")
        c.append("  return members;")
        c.append("}")
    c.append("")
    for name in names:
        t = prototypes[name]
        target = types[name]
        c.append(f"void ReadPrototype(const nlohmann::json& json, {name}_Prototype& prototype, authoring::JsonReader& reader) {{")
        c.append("  if (!reader.ExpectObject(json)) return;")
        c.append("  for (auto it = json.begin(); it != json.end(); ++it) {")
        c.append("    const std::string& key = it.key();")
        c.append("    const auto scope = reader.Enter(key);")
        keys = []
        if target.group == "union":
            keys.append(("Tag", "reader.ReadTag(*it, prototype.Tag);"))
            for member, _, _ in target.decl_members:
                keys.append((member, f"reader.Read(*it, prototype.{member});"))
        for a in t.fields:
            keys.append((a.name, reader_call(a, prototypes, types)))
        for extra, _ in t.authored_only:
            keys.append((extra, f"reader.Read(*it, prototype.{extra});"))
        first = True
        for key, call in keys:
            c.append(f"    {'if' if first else '} else if'} (key == \"{key}\") {{")
            c.append(f"      {call}")
            first = False
        if keys:
            c.append("    } else {")
            c.append("      reader.UnknownField(key);")
            c.append("    }")
        else:
            c.append("    reader.UnknownField(key);")
        c.append("  }")
        if not keys:
            c.append("  (void)prototype;")
        c.append("}")
        c.append("")
    c.append("namespace authoring {")
    c.append("std::unique_ptr<ComponentPrototypeBase> ReadComponentPrototype(std::string_view component, const nlohmann::json& json, JsonReader& reader) {")
    for name in names:
        if types[name].group != "component":
            continue
        c.append(f"  if (component == \"{name}\") {{")
        c.append(f"    auto prototype = std::make_unique<{name}_Prototype>();")
        c.append("    ReadPrototype(json, *prototype, reader);")
        c.append("    return prototype;")
        c.append("  }")
    c.append("  return nullptr;")
    c.append("}")
    c.append("}  // namespace authoring")
    c.append("")
    c.append("}  // namespace sim")
    os.makedirs(out_dir, exist_ok=True)
    write(os.path.join(out_dir, "GeneratedPrototypeReaders.h"), "\n".join(h) + "\n")
    write(os.path.join(out_dir, "GeneratedPrototypeReaders.cpp"), "\n".join(c) + "\n")


def reader_call(a, prototypes, types):
    return f"reader.Read(*it, prototype.{a.name});"
