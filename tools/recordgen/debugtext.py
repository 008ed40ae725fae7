"""Debug text: every generated record's fields by name, for desync reports.

Emits GeneratedDebugText.h/.cpp beside the records:
  * std::string DebugValue(E) for every enumeration (member names; flag sets as "A|B (0x3)"),
    bit set, fixed string and asset reference;
  * void DebugFields(const T&, lockstep::DebugTextWriter&) for every record, union and component,
    fields in declaration order (by name), arrays as Name[i], collections through the writer's heap;
  * DebugComponent(typeId, component, writer), which writes a stored component by its type id.
The framework's value types and the collections are written by platform/lockstep/DebugText.h.
"""

import os

from schema import GENERATED_NOTE, components_by_position


def _enum_value(t, out, src):
    n = t.name
    out.append(f"[[nodiscard]] std::string DebugValue({n} value);")
    underlying = "std::int64_t"
    src.append(f"std::string DebugValue({n} value) {{")
    src.append(f"  const auto raw = static_cast<{underlying}>(value);")
    seen = set()
    members = []
    for member, value in t.values:
        if value in seen:
            continue
        seen.add(value)
        members.append((member, value))
    if t.group == "flags":
        src.append("  std::string names;")
        src.append(f"  {underlying} rest = raw;")
        for member, value in members:
            if value == 0:
                continue
            src.append(f"  if ((raw & {value}) == {value}) {{ names += names.empty() ? \"{member}\" : \"|{member}\"; rest &= ~{underlying}{{{value}}}; }}")
        src.append("  if (rest != 0) names += names.empty() ? std::to_string(rest) : \"|\" + std::to_string(rest);")
        src.append("  if (names.empty()) names = \"none\";")
        src.append("  return fmt::format(\"{} (0x{:X})\", names, raw);")
    else:
        src.append("  switch (raw) {")
        for member, value in members:
            src.append(f"    case {value}: return \"{member}\";")
        src.append("    default: return fmt::format(\"{} (no member)\", raw);")
        src.append("  }")
    src.append("}")
    src.append("")


def _leaf_value(t, out, src):
    n = t.name
    out.append(f"[[nodiscard]] std::string DebugValue(const {n}& value);")
    src.append(f"std::string DebugValue(const {n}& value) {{")
    if t.group == "bitset":
        src.append("  std::string bits;")
        src.append(f"  for (std::int32_t bit = 0; bit < {n}::BitsSize; ++bit) {{")
        src.append("    if (value.IsSet(bit)) bits += fmt::format(\"{}{}\", bits.empty() ? \"\" : \", \", bit);")
        src.append("  }")
        src.append("  return \"{\" + bits + \"}\";")
    elif t.group == "string":
        src.append("  return fmt::format(\"\\\"{}\\\"\", value.ToString());")
    else:
        src.append("  return lockstep::DebugValue(value.Id);")
    src.append("}")
    src.append("")


def _field_statement(f, types):
    if f.array:
        return (f"for (std::size_t i = 0; i < {f.array}; ++i) "
                f"lockstep::DebugWrite(w, lockstep::DebugIndex(\"{f.name}\", i), value.{f.name}[i]);")
    return f"lockstep::DebugWrite(w, \"{f.name}\", value.{f.name});"


def _record_fields(t, out, src, types):
    n = t.name
    out.append(f"void DebugFields(const {n}& value, lockstep::DebugTextWriter& w);")
    src.append(f"void DebugFields(const {n}& value, lockstep::DebugTextWriter& w) {{")
    if not t.decl_fields:
        src.append("  (void)value;")
        src.append("  w.Write(\"\", \"{}\");")
    for f in t.decl_fields:
        src.append("  " + _field_statement(f, types))
    src.append("}")
    src.append("")


def _union_fields(t, out, src, types):
    n = t.name
    out.append(f"void DebugFields(const {n}& value, lockstep::DebugTextWriter& w);")
    src.append(f"void DebugFields(const {n}& value, lockstep::DebugTextWriter& w) {{")
    src.append("  switch (value.Field()) {")
    src.append("    case 0: w.Write(\"\", \"none\"); return;")
    for member, tag, _ in sorted(t.members, key=lambda m: m[1]):
        src.append(f"    case {n}::{member.upper()}:")
        src.append(f"      w.Write(\"\", \"{member}\");")
        src.append(f"      lockstep::DebugWrite(w, \"{member}\", *value.Try{member}());")
        src.append("      return;")
    src.append("    default: w.Write(\"\", fmt::format(\"tag {} (no member)\", value.Field())); return;")
    src.append("  }")
    src.append("}")
    src.append("")


def generate(types, out_dir, write_if_changed):
    header = [
        GENERATED_NOTE,
        "#pragma once",
        "",
        "#include <cstdint>",
        "#include <string>",
        "",
        "#include \"platform/lockstep/DebugText.h\"",
        "#include \"simulation/match/GeneratedRecords.h\"",
        "",
        "namespace sim {",
        "",
    ]
    src = [
        GENERATED_NOTE,
        "#include \"simulation/match/GeneratedDebugText.h\"",
        "",
        "#include <fmt/format.h>",
        "",
        "namespace sim {",
        "",
    ]
    names = sorted(types)
    for name in names:
        t = types[name]
        if t.group in ("enum", "flags"):
            _enum_value(t, header, src)
    for name in names:
        t = types[name]
        if t.group in ("bitset", "string", "assetref"):
            _leaf_value(t, header, src)
    # Declared before any definition: records name each other in any order.
    for name in names:
        t = types[name]
        if t.group in ("record", "component"):
            _record_fields(t, header, src, types)
        elif t.group == "union":
            _union_fields(t, header, src, types)
    header.append("")
    header.append("// Writes the component stored under `typeId` (its position - 1) with its fields; false for an id")
    header.append("// that names no component.")
    header.append("bool DebugComponent(std::int32_t typeId, const void* component, lockstep::DebugTextWriter& w);")
    header.append("")
    header.append("}  // namespace sim")
    components = components_by_position(types)
    src.append("bool DebugComponent(std::int32_t typeId, const void* component, lockstep::DebugTextWriter& w) {")
    src.append("  switch (typeId) {")
    for t in components:
        src.append(f"    case {t.position - 1}: DebugFields(*static_cast<const {t.name}*>(component), w); return true;")
    src.append("    default: return false;")
    src.append("  }")
    src.append("}")
    src.append("")
    src.append("}  // namespace sim")
    write_if_changed(os.path.join(out_dir, "GeneratedDebugText.h"), "\n".join(header) + "\n")
    write_if_changed(os.path.join(out_dir, "GeneratedDebugText.cpp"), "\n".join(src) + "\n")
