"""The records of every layer: one header and source per layer with its enumerations, records,
unions and components (fields in walk order, padding zeroed) and their Serialize, GetHashCode,
union accessors, VisitHandles, ClearPointers and CheckStored, and the assembly at the top.
A record's hash: h = seed, then h = h * 31 + field hash in declaration order, 32-bit wrapping.

Each layer's header includes the one below and its own layer's *Methods.h headers, so a layer sees
its own operations and the records below, never those above.
"""

import os

import storedform
from cpp import cpp_type, field_cpp_type, hash_expr, serialize_stmt
from events import emit_event_kinds, emit_event_walk, emit_events
from layout import holds_handles, is_handle
from schema import GENERATED_NOTE, GROUP_ENUM, GROUPS, INT_KINDS, components_by_position, fields_name


def emit_enum(t, out):
    underlying = INT_KINDS[t.width][0]
    out.append(f"enum class {t.name} : {underlying} {{")
    for member, value in t.values:
        out.append(f"  {member} = {value},")
    out.append("};")
    if t.group == "flags":
        out.append(f"constexpr {t.name} operator|({t.name} a, {t.name} b) {{ return static_cast<{t.name}>(static_cast<{underlying}>(a) | static_cast<{underlying}>(b)); }}")
        out.append(f"constexpr {t.name} operator&({t.name} a, {t.name} b) {{ return static_cast<{t.name}>(static_cast<{underlying}>(a) & static_cast<{underlying}>(b)); }}")
        out.append(f"constexpr {t.name} operator^({t.name} a, {t.name} b) {{ return static_cast<{t.name}>(static_cast<{underlying}>(a) ^ static_cast<{underlying}>(b)); }}")
        out.append(f"constexpr {t.name} operator~({t.name} a) {{ return static_cast<{t.name}>(static_cast<{underlying}>(~static_cast<{underlying}>(a))); }}")
        out.append(f"constexpr bool HasFlag({t.name} set, {t.name} flag) {{ return (set & flag) == flag; }}")
    storedform.emit_enum_check(t, out)
    out.append("")


def emit_bitset(t, out, src):
    words = t.size // 8
    out.append(f"struct {t.name} {{")
    out.append(f"  static constexpr std::int32_t Seed = {t.seed};")
    out.append(f"  static constexpr std::int32_t BitsSize = {t.bits};")
    out.append(f"  static constexpr std::int32_t WordCount = {words};")
    out.append(f"  std::uint64_t bits[{words}];")
    out.append("  // Bits outside 0..BitsSize-1 are a caller error and are not checked.")
    out.append("  constexpr void Set(std::int32_t bit) { bits[bit >> 6] |= std::uint64_t{1} << (bit & 63); }")
    out.append("  constexpr void Clear(std::int32_t bit) { bits[bit >> 6] &= ~(std::uint64_t{1} << (bit & 63)); }")
    out.append("  [[nodiscard]] constexpr bool IsSet(std::int32_t bit) const { return (bits[bit >> 6] >> (bit & 63)) & 1; }")
    out.append("  void Serialize(lockstep::FrameSerializer& s);")
    out.append("  [[nodiscard]] std::int32_t GetHashCode() const;")
    out.append(f"  friend bool operator==(const {t.name}&, const {t.name}&) = default;")
    out.append("};")
    out.append("")
    src.append(f"void {t.name}::Serialize(lockstep::FrameSerializer& s) {{ s.Stream.SerializeWords(bits, WordCount); }}")
    src.append(f"std::int32_t {t.name}::GetHashCode() const {{")
    src.append("  std::uint32_t w = 0;")
    src.append("  for (std::uint64_t word : bits) w = w * 31u + lockstep::HashWord(word);")
    src.append("  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Seed) * 31u + w);")
    src.append("}")
    src.append("")


def emit_string(t, out, src):
    out.append(f"struct {t.name} {{")
    out.append(f"  static constexpr std::int32_t Seed = {t.seed};")
    out.append(f"  static constexpr std::int32_t MaxByteCount = {t.capacity};")
    out.append("  std::uint16_t ByteCount;")
    out.append(f"  std::uint8_t Bytes[{t.capacity}];")
    out.append("")
    out.append("  // Throws std::invalid_argument(\"String is too long\") when the UTF-8 text needs more than")
    out.append("  // MaxByteCount bytes; nothing is stored then.")
    out.append(f"  static {t.name} FromString(std::string_view text);")
    out.append("  [[nodiscard]] std::string ToString() const;")
    out.append("  // Number of UTF-16 code units the bytes decode to.")
    out.append("  [[nodiscard]] std::int32_t Length() const;")
    out.append("  [[nodiscard]] std::int32_t CompareOrdinal(const std::uint8_t* other, std::int32_t otherCount) const;")
    out.append("  template <typename S> [[nodiscard]] bool Equals(const S& other) const { return CompareOrdinal(other.Bytes, other.ByteCount) == 0; }")
    out.append("  // Reading a count above MaxByteCount throws lockstep::FixedStringError; nothing overruns.")
    out.append("  void Serialize(lockstep::FrameSerializer& s);")
    out.append("  [[nodiscard]] std::int32_t GetHashCode() const;")
    out.append(f"  friend bool operator==(const {t.name}& a, const {t.name}& b) {{ return a.Equals(b); }}")
    storedform.emit_declaration(t, out, None)
    out.append("};")
    out.append("")
    n = t.name
    src.append(f"{n} {n}::FromString(std::string_view text) {{")
    src.append(f"  {n} value{{}};")
    src.append("  lockstep::StoreFixedString(text, MaxByteCount, value.Bytes, value.ByteCount);")
    src.append("  return value;")
    src.append("}")
    src.append(f"std::string {n}::ToString() const {{ return lockstep::FixedStringText(Bytes, ByteCount, MaxByteCount); }}")
    src.append(f"std::int32_t {n}::Length() const {{ return lockstep::Utf16Length(Bytes, ByteCount, MaxByteCount); }}")
    src.append(f"std::int32_t {n}::CompareOrdinal(const std::uint8_t* other, std::int32_t otherCount) const {{")
    src.append("  return lockstep::CompareOrdinalBytes(Bytes, ByteCount, MaxByteCount, other, otherCount);")
    src.append("}")
    src.append(f"void {n}::Serialize(lockstep::FrameSerializer& s) {{")
    src.append("  s.Stream.Serialize(ByteCount);")
    src.append(f"  lockstep::CheckFixedStringCount(ByteCount, MaxByteCount, \"{n}\");")
    src.append("  s.Stream.SerializeBytes(Bytes, ByteCount);")
    src.append("}")
    src.append(f"std::int32_t {n}::GetHashCode() const {{")
    src.append("  std::uint32_t b = 0;")
    src.append("  const std::int32_t count = ByteCount <= MaxByteCount ? ByteCount : MaxByteCount;")
    src.append("  for (std::int32_t i = 0; i < count; ++i) b = b * 31u + Bytes[i];")
    src.append("  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Seed) * 961u + std::uint32_t{ByteCount} * 31u + b);")
    src.append("}")
    storedform.emit_definition(t, src, None)
    src.append("")


def emit_assetref(t, out, src):
    n = t.name
    out.append(f"// Reference to an asset of kind {t.asset_kind}; id 0 is the empty reference.")
    out.append(f"struct {n} {{")
    out.append(f"  static constexpr std::int32_t Seed = {t.seed};")
    out.append(f"  static constexpr const char* AssetKind = \"{t.asset_kind}\";")
    out.append("  lockstep::AssetId Id;")
    out.append("  [[nodiscard]] constexpr bool IsValid() const { return Id.Value != 0; }")
    out.append(f"  friend constexpr bool operator==(const {n}&, const {n}&) = default;")
    out.append("  void Serialize(lockstep::FrameSerializer& s) { s.Stream.Serialize(Id); }")
    out.append("  [[nodiscard]] constexpr std::int32_t GetHashCode() const {")
    out.append("    return static_cast<std::int32_t>(lockstep::HashWord(Id.Value) + static_cast<std::uint32_t>(Seed) * 31u);")
    out.append("  }")
    out.append("  // \"Id: [00000000000000FF]\"")
    out.append("  [[nodiscard]] std::string ToString() const { return lockstep::AssetIdText(Id); }")
    out.append("};")
    out.append("")


def handle_visits(t, types):
    """The VisitHandles body of a record."""
    lines = []
    for f in t.decl_fields:
        if is_handle(f):
            call = "visit({});"
        elif f.kind == "named" and holds_handles(types[f.base], types):
            call = "{}.VisitHandles(visit);"
        else:
            continue
        if f.array:
            lines.append(f"for (const auto& element : {f.name}) " + call.format("element"))
        else:
            lines.append(call.format(f.name))
    return lines


def union_handle_visits(t, types):
    """The VisitHandles body of a union: the handles of the member its tag names."""
    cases = []
    for member, tag, type_name in sorted(t.members, key=lambda m: m[1]):
        f = t.member_fields[member]
        stored = f"reinterpret_cast<const {cpp_type(type_name, types)}*>(_storage)"
        if is_handle(f):
            cases.append(f"  case {member.upper()}: visit(*{stored}); break;")
        elif f.kind == "named" and holds_handles(types[f.base], types):
            cases.append(f"  case {member.upper()}: {stored}->VisitHandles(visit); break;")
    if not cases:
        return []
    return ["switch (_field_used_) {"] + cases + ["  default: break;", "}"]


def emit_visit_handles(out, visits, which):
    if not visits:
        return
    out.append(f"  // Calls visit on each entity and collection handle {which}.")
    out.append("  template <typename Visit> void VisitHandles(Visit& visit) const {")
    out.extend(f"    {line}" for line in visits)
    out.append("  }")


def emit_data_members(t, out, types):
    """A record's fields in walk order with its zeroed padding and filler."""
    offset = 0
    pad = 0
    for f in t.walk_fields:
        if f.offset > offset:
            out.append(f"  std::uint8_t _padding{pad}[{f.offset - offset}]{{}};")
            pad += 1
        arr = f"[{f.array}]" if f.array else ""
        out.append(f"  {field_cpp_type(f, types)} {f.name}{arr};")
        offset = f.offset + f.size
    if t.size > offset:
        label = "_filler" if t.filler else f"_padding{pad}"
        out.append(f"  std::uint8_t {label}[{t.size - offset}]{{}};")


def emit_fields_record(t, out, types):
    """The fields of a component whose operations keep it in a layer above, for the layers between
    to read: the component's layout, and its type id."""
    n = fields_name(t)
    out.append(f"// The fields of component {t.name}, whose operations are written in {t.layer}: its walk order and")
    out.append("// layout, padding zeroed. The store's typed forms reach the component through it (its type id).")
    out.append(f"struct {n} {{")
    out.append(f"  static constexpr std::int32_t ComponentPosition = {t.position};")
    emit_data_members(t, out, types)
    out.append("};")
    out.append("")


def emit_fields_checks(t, src):
    """Checks that a component holds exactly its fields record's bytes."""
    n, fields = t.name, fields_name(t)
    src.append(f"// {n} holds nothing but {fields}, laid out alike.")
    src.append(f"static_assert(sizeof({n}) == sizeof({fields}) && alignof({n}) == alignof({fields}));")
    src.append(f"static_assert(std::is_standard_layout_v<{n}> && std::is_standard_layout_v<{fields}>);")
    for f in t.walk_fields:
        src.append(f"static_assert(offsetof({n}, {f.name}) == offsetof({fields}, {f.name}));")
    src.append("")


def emit_record(t, out, src, types):
    n = t.name
    if t.fields_layer is None:
        kind_comment = "component" if t.group == "component" else "record"
        out.append(f"// Generated {kind_comment}: fields stored in walk order, padding zeroed.")
        out.append(f"struct {n} : ::sim::RecordMethods<{n}> {{")
    else:
        out.append(f"// Generated component: its fields are {fields_name(t)} ({t.fields_layer}), which the layers below read.")
        out.append(f"struct {n} : ::sim::{fields_name(t)}, ::sim::RecordMethods<{n}> {{")
    out.append(f"  static constexpr std::int32_t Seed = {t.seed};")
    if t.group == "component":
        out.append(f"  static constexpr std::int32_t ComponentPosition = {t.position};")
        out.append(f"  static constexpr bool IsSingleton = {'true' if t.singleton else 'false'};")
    if t.fields_layer is None:
        emit_data_members(t, out, types)
    out.append("")
    out.append("  void Serialize(lockstep::FrameSerializer& s);")
    out.append("  [[nodiscard]] std::int32_t GetHashCode() const;")
    emit_visit_handles(out, handle_visits(t, types), "held, in nested records too")
    collections = [f for f in t.decl_fields if f.kind == "collection"]
    if collections:
        out.append("  // Frees the owned collections and zeroes every handle.")
        out.append("  template <typename Heap> void ClearPointers(Heap& heap) {")
        if all("nofree" in f.attrs for f in collections):
            out.append("    (void)heap;")
        for f in collections:
            if "nofree" in f.attrs:
                out.append(f"    {f.name}.Handle = 0;  // freed by its owner")
            else:
                out.append(f"    if ({f.name}.Handle != 0) heap.Free({f.name}.Handle);")
                out.append(f"    {f.name}.Handle = 0;")
        out.append("  }")
    storedform.emit_declaration(t, out, types)
    out.append("};")
    out.append("")
    src.append(f"void {n}::Serialize(lockstep::FrameSerializer& s) {{")
    if not t.walk_fields:
        src.append("  (void)s;")
    for f in t.walk_fields:
        if f.array:
            src.append(f"  for (auto& element : {f.name}) {serialize_stmt(f, 'element', types)}")
        else:
            src.append(f"  {serialize_stmt(f, f.name, types)}")
    src.append("}")
    src.append(f"std::int32_t {n}::GetHashCode() const {{")
    src.append("  std::uint32_t h = static_cast<std::uint32_t>(Seed);")
    for f in t.decl_fields:
        if f.array:
            src.append("  {")
            src.append("    std::uint32_t a = 0;")
            src.append(f"    for (const auto& element : {f.name}) a = a * 31u + {hash_expr(f, 'element', types)};")
            src.append("    h = h * 31u + a;")
            src.append("  }")
        else:
            src.append(f"  h = h * 31u + {hash_expr(f, f.name, types)};")
    src.append("  return static_cast<std::int32_t>(h);")
    src.append("}")
    storedform.emit_definition(t, src, types)
    src.append("")
    if t.fields_layer is not None:
        emit_fields_checks(t, src)


def emit_union(t, out, src, types):
    n = t.name
    out.append(f"// Generated union: a 32-bit tag (0 = none) and storage shared by the members.")
    out.append(f"struct {n} : ::sim::RecordMethods<{n}> {{")
    out.append(f"  static constexpr std::int32_t Seed = {t.seed};")
    for member, tag, _ in sorted(t.members, key=lambda m: m[1]):
        out.append(f"  static constexpr std::int32_t {member.upper()} = {tag};")
    out.append("  std::int32_t _field_used_{};")
    if t.storage_offset > 4:
        out.append(f"  std::uint8_t _padding0[{t.storage_offset - 4}]{{}};")
    out.append(f"  alignas({t.align}) std::uint8_t _storage[{t.storage_size}]{{}};")
    tail = t.size - t.storage_offset - t.storage_size
    if tail > 0:
        out.append(f"  std::uint8_t _padding1[{tail}]{{}};")
    out.append("")
    out.append("  [[nodiscard]] constexpr std::int32_t Field() const { return _field_used_; }")
    for member, tag, type_name in t.decl_members:
        ct = cpp_type(type_name, types)
        out.append(f"  // Selects {member}: when another member is stored, the whole storage is cleared first.")
        out.append(f"  {ct}* {member}() {{ return Select<{ct}>({member.upper()}); }}")
        out.append(f"  [[nodiscard]] const {ct}* Try{member}() const {{ return _field_used_ == {member.upper()} ? reinterpret_cast<const {ct}*>(_storage) : nullptr; }}")
    out.append("")
    out.append("  void Serialize(lockstep::FrameSerializer& s);")
    out.append("  [[nodiscard]] std::int32_t GetHashCode() const;")
    emit_visit_handles(out, union_handle_visits(t, types), "the stored member holds")
    storedform.emit_declaration(t, out, types)
    out.append("")
    out.append(" private:")
    out.append("  template <typename M> M* Select(std::int32_t tag) {")
    out.append("    if (_field_used_ != tag) {")
    out.append("      std::memset(_storage, 0, sizeof _storage);")
    out.append("      _field_used_ = tag;")
    out.append("    }")
    out.append("    return reinterpret_cast<M*>(_storage);")
    out.append("  }")
    out.append("};")
    out.append("")
    src.append(f"void {n}::Serialize(lockstep::FrameSerializer& s) {{")
    src.append("  s.Stream.Serialize(_field_used_);")
    src.append("  switch (_field_used_) {")
    for member, tag, type_name in sorted(t.members, key=lambda m: m[1]):
        f = t.member_fields[member]
        ct = cpp_type(type_name, types)
        stmt = serialize_stmt(f, f"(*reinterpret_cast<{ct}*>(_storage))", types)
        src.append(f"    case {member.upper()}: {stmt} break;")
    src.append("    default: break;")
    src.append("  }")
    src.append("}")
    src.append(f"std::int32_t {n}::GetHashCode() const {{")
    src.append("  std::uint32_t h = static_cast<std::uint32_t>(Seed);")
    for member, tag, type_name in t.decl_members:
        f = t.member_fields[member]
        ct = cpp_type(type_name, types)
        src.append(f"  h = h * 31u + {hash_expr(f, f'lockstep::ViewAs<{ct}>(_storage)', types)};")
    src.append("  h = h * 31u + static_cast<std::uint32_t>(_field_used_);")
    src.append("  return static_cast<std::int32_t>(h);")
    src.append("}")
    storedform.emit_definition(t, src, types)
    src.append("")


def emit_asserts(t, out, name=None):
    """Size, alignment and field offsets of a type, or of `name` laid out as it (a fields record)."""
    if t.group in ("enum", "flags", "framework", "frameworkcomponent", "reserved"):
        return
    name = name or t.name
    out.append(f"static_assert(sizeof({name}) == {t.size} && alignof({name}) <= {max(t.align, 1)} && std::is_trivially_copyable_v<{name}>);")
    if t.group in ("record", "component"):
        for f in t.walk_fields:
            out.append(f"static_assert(offsetof({name}, {f.name}) == {f.offset});")


def records_header(layer):
    return f"simulation/{layer}/GeneratedRecords.h"


def emit_type(t, body, src, types):
    if t.group == "bitset":
        emit_bitset(t, body, src)
    elif t.group == "string":
        emit_string(t, body, src)
    elif t.group == "assetref":
        emit_assetref(t, body, src)
    elif t.group in ("record", "component"):
        emit_record(t, body, src, types)
    elif t.group == "union":
        emit_union(t, body, src, types)


def emit_type_table_declarations(header, types):
    header.append("enum class GeneratedGroup : std::uint8_t { BitSet, FixedString, AssetRef, Record, Union, Component };")
    header.append("struct GeneratedTypeInfo {")
    header.append("  const char* Name;")
    header.append("  GeneratedGroup Group;")
    header.append("  std::int32_t Seed;")
    header.append("  std::int32_t Size;")
    header.append("};")
    header.append(f"inline constexpr std::size_t GeneratedTypeCount = {sum(1 for t in types.values() if t.group in GROUPS)};")
    header.append("// Every generated type of every layer in seed order: names, seeds and sizes only, so the")
    header.append("// lowest layer can name a type it does not see.")
    header.append("extern const GeneratedTypeInfo GeneratedTypes[GeneratedTypeCount];")
    reserved = sorted((t for t in types.values() if t.group == "reserved"), key=lambda t: t.seed)
    header.append("// Seeds held by types no rule of this system reads.")
    header.append("struct ReservedSeedSlot {")
    header.append("  GeneratedGroup Group;")
    header.append("  std::int32_t Seed;")
    header.append("};")
    header.append("inline constexpr ReservedSeedSlot ReservedSeedSlots[] = {")
    for t in reserved:
        header.append(f"    {{GeneratedGroup::{GROUP_ENUM[t.reserved_group]}, {t.seed}}},")
    header.append("};")
    header.append("")


def generate_layer(layer, below, below_layers, types, order, ordered, events, methods_headers, lowest):
    """One layer's record header and source: its enumerations, its records with their operations,
    and (in the lowest layer) the events and the table of every type's name and seed."""
    own = [name for name in order if types[name].layer == layer]
    # Components of layers above whose fields record is this layer's.
    lowered = [name for name in order if types[name].fields_layer == layer]
    header = [GENERATED_NOTE, "#pragma once", ""]
    if layer == lowest:
        header += ["#include <cstddef>", "#include <cstdint>", "#include <cstring>", "#include <string>",
                   "#include <string_view>", "#include <type_traits>", "",
                   "#include \"platform/lockstep/EventQueue.h\"", "#include \"platform/lockstep/RecordSupport.h\"",
                   "#include \"simulation/core/RecordMethods.h\""]
    else:
        header.append(f"// The records of the layers below, {below}'s and lower.")
        header.append(f"#include \"{records_header(below)}\"")
    header += ["", "namespace sim {", ""]
    src = [GENERATED_NOTE, f"#include \"{records_header(layer)}\"", "", "namespace sim {", ""]
    body = []
    for t in sorted((types[n] for n in own if types[n].group in ("enum", "flags")), key=lambda t: t.name):
        emit_enum(t, body)
    structs = [name for name in own if types[name].group not in ("enum", "flags", "framework", "frameworkcomponent", "reserved")]
    above = sorted({e for name in own + lowered for e in getattr(types[name], "named_above", ())
                    if types[e].layer != layer and types[e].layer not in below_layers})
    if structs:
        body.append("// Collections name their element types before those are defined.")
        for name in sorted(structs):
            body.append(f"struct {name};")
        body.append("")
    if above:
        body.append("// Element types of lists held here, defined in the layers above with their operations: a list")
        body.append("// stores only a handle.")
        for name in above:
            body.append(f"struct {name};")
        body.append("")
    if methods_headers:
        body.append("}  // namespace sim")
        body.append("")
        body.append(f"// The hand-written operations of {layer}'s records and components (an empty base for the others).")
        for path in methods_headers:
            body.append(f"#include \"{path}\"")
        body.append("")
        body.append("namespace sim {")
        body.append("")
    for name in order:
        if types[name].layer == layer:
            emit_type(types[name], body, src, types)
        elif name in lowered:
            emit_fields_record(types[name], body, types)
    header.extend(body)
    for name in own:
        emit_asserts(types[name], header)
    for name in lowered:
        emit_asserts(types[name], header, fields_name(types[name]))
    header.append("")
    if layer == lowest:
        emit_type_table_declarations(header, types)
        emit_event_kinds(events, header)
    emit_events([t for t in events if t.layer == layer], header, src, types)
    if layer == lowest:
        src.append("const GeneratedTypeInfo GeneratedTypes[GeneratedTypeCount] = {")
        for name in ordered:
            t = types[name]
            src.append(f"    {{\"{name}\", GeneratedGroup::{GROUP_ENUM[t.group]}, {t.seed}, {t.size}}},")
        src.append("};")
        src.append("")
    header.append("}  // namespace sim")
    src.append("}  // namespace sim")
    return header, src


def generate_top(top, highest, types, ordered, events):
    """The assembly of every layer's records, for what must see them all: the walks over every
    generated type and every component, and the type table."""
    header = [GENERATED_NOTE, "#pragma once", "",
              "// Every layer's records: this header is for the top of the simulation and for tools.",
              f"#include \"{records_header(highest)}\"", "", "namespace sim {", ""]
    header.append("// Calls f(static_cast<T*>(nullptr), info) for every generated type T in seed order.")
    header.append("template <typename F> void ForEachGeneratedType(F&& f) {")
    for i, name in enumerate(ordered):
        header.append(f"  f(static_cast<{name}*>(nullptr), GeneratedTypes[{i}]);")
    header.append("}")
    header.append("")
    components = components_by_position(types)
    header.append("// Calls f(static_cast<T*>(nullptr)) for every component in registration order.")
    header.append("template <typename F> void ForEachComponentType(F&& f) {")
    for t in components:
        header.append(f"  f(static_cast<{t.name}*>(nullptr));")
    header.append("}")
    header.append("")
    emit_event_walk(events, header)
    header.append("}  // namespace sim")
    return header


def generate(schema, out_root, layers, top, write):
    """Writes one record header and source per layer (simulation/<layer>/GeneratedRecords.*), each
    including the one below, and the assembly of them all at the top. Types carry their layer."""
    types, order, ordered, events = schema.types, schema.order, schema.ordered, schema.events
    for i, layer in enumerate(layers):
        header, src = generate_layer(layer, layers[i - 1] if i else None, layers[:i], types, order, ordered, events,
                                     schema.methods_headers[layer], layers[0])
        write(os.path.join(out_root, records_header(layer)), "\n".join(header) + "\n")
        write(os.path.join(out_root, "simulation", layer, "GeneratedRecords.cpp"), "\n".join(src) + "\n")
    header = generate_top(top, layers[-1], types, ordered, events)
    write(os.path.join(out_root, records_header(top)), "\n".join(header) + "\n")
