"""Fill functions for tests (simulation/<top>/GeneratedTestSupport.h): every serialised field of
every generated type gets a valid non-zero value from a deterministic source."""

import os

from records import records_header
from schema import GENERATED_NOTE, INT_KINDS


def generate(schema, out_root, top, write):
    write(os.path.join(out_root, "simulation", top, "GeneratedTestSupport.h"),
          test_support(schema.types, schema.order, top) + "\n")


def test_support(types, order, top):
    """Fill functions for tests: every serialised field gets a valid non-zero value."""
    lines = [
        GENERATED_NOTE,
        "#pragma once",
        "",
        f"#include \"{records_header(top)}\"",
        "",
        "namespace sim::testing {",
        "",
        "// Deterministic value source for the fill functions.",
        "struct FillSource {",
        "  std::uint64_t State = 0x9E3779B97F4A7C15ull;",
        "  std::uint64_t Next() { State ^= State << 13; State ^= State >> 7; State ^= State << 17; return State | 1; }",
        "};",
        "",
    ]
    decls = []
    defs = []
    for name in order:
        t = types[name]
        if t.group in ("enum", "flags", "framework", "frameworkcomponent", "reserved"):
            continue
        decls.append(f"inline void Fill({name}& value, FillSource& source);")
        body = []
        if t.group == "bitset":
            body.append("  for (auto& word : value.bits) word = source.Next();")
            if t.bits < 64:
                body.append(f"  value.bits[0] &= (std::uint64_t{{1}} << {t.bits}) - 1;")
        elif t.group == "string":
            body.append("  value.ByteCount = static_cast<std::uint16_t>(1 + source.Next() % value.MaxByteCount);")
            body.append("  for (int i = 0; i < value.ByteCount; ++i) value.Bytes[i] = static_cast<std::uint8_t>('a' + source.Next() % 26);")
        elif t.group == "assetref":
            body.append("  value.Id.Value = source.Next();")
        elif t.group in ("record", "component"):
            for f in t.walk_fields:
                targets = [f"value.{f.name}[{i}]" for i in range(f.array)] if f.array else [f"value.{f.name}"]
                for target in targets:
                    body.append("  " + fill_stmt(f, target, types))
        elif t.group == "union":
            first = sorted(t.members, key=lambda m: m[1])
            choice = first[len(first) // 2] if first else None
            if choice:
                f = t.member_fields[choice[0]]
                body.append("  " + fill_stmt(f, f"(*value.{choice[0]}())", types))
        if not body:
            body.append("  (void)value; (void)source;")
        defs.append(f"inline void Fill({name}& value, FillSource& source) {{")
        defs.extend(body)
        defs.append("}")
    lines.extend(decls)
    lines.append("")
    lines.extend(defs)
    lines.append("")
    lines.append("}  // namespace sim::testing")
    return "\n".join(lines)


def fill_stmt(f, target, types):
    if f.kind == "collection":
        return f"{target}.Handle = static_cast<std::uint32_t>(source.Next());"
    if f.kind == "int":
        return f"{target} = static_cast<{INT_KINDS[f.base][0]}>(source.Next());"
    if f.kind == "enum":
        return f"{target} = static_cast<::sim::{f.base}>(source.Next());"
    if f.base == "bool":
        return f"{target}.Value = static_cast<std::int32_t>(source.Next() & 1);"
    if f.base == "PlayerIndex":
        return f"{target}.Raw = static_cast<std::int32_t>(source.Next());"
    if f.base == "EntityHandle":
        return f"{target} = {{static_cast<std::int32_t>(source.Next()), static_cast<std::int32_t>(source.Next())}};"
    if f.base == "FixedPoint":
        return f"{target}.Raw = static_cast<std::int64_t>(source.Next());"
    if f.base in ("AssetId", "EntityPrototypeRef"):
        return f"{target}.Value = source.Next();"
    components = {"FixedVector2": "XY", "FixedVector3": "XYZ", "FixedQuaternion": "XYZW"}.get(f.base)
    if components:
        return " ".join(f"{target}.{c}.Raw = static_cast<std::int64_t>(source.Next());" for c in components)
    if f.base == "FrameRandom":
        return f"{target}.State0 = source.Next(); {target}.State1 = source.Next();"
    if types.get(f.base) is not None and types[f.base].group == "framework":
        return f"{target}.FillForTest(source.Next());"
    return f"Fill({target}, source);"
