"""The check of a record's stored bytes, which are its portable form.

A frame is restored by copying its records' bytes as they came, so the bytes must hold only what
the record's own code could have stored: padding and filler zero, bools 0 or 1, enumerations within
their declared values or zero (flags within their declared bits), a fixed string's count within its
capacity with zero bytes after it, and a union's tag one of its members (or none) with every byte
of its storage past that member zero. `CheckStored` says which rule the bytes break, or returns
null. Handles are checked against the restored state elsewhere.
"""

from schema import INT_KINDS

TYPE_RANGE = {"u8": (0, 255), "i8": (-128, 127), "u16": (0, 65535), "i32": (-2**31, 2**31 - 1), "u32": (0, 2**32 - 1)}


def _zero(at, count, what):
    return [f"if (!lockstep::AllZero({at}, {count})) return \"{what}\";"]


def _enum_tests(t):
    """(conditions on the underlying value v, message) of an enumeration's stored rule, or None."""
    if not t.values:
        return None
    if t.group == "flags":
        mask = 0
        for _, value in t.values:
            mask |= value & ((1 << (8 * INT_KINDS[t.width][1])) - 1)
        return [f"(static_cast<std::uint64_t>(v) & ~std::uint64_t{{{mask}u}}) != 0"], f"{t.name} holds undeclared flags"
    # Zero is what a zeroed record holds, declared or not.
    lo = min(0, min(v for _, v in t.values))
    hi = max(0, max(v for _, v in t.values))
    type_lo, type_hi = TYPE_RANGE[t.width]
    # A bound the type itself keeps is left out: the compilers warn about such comparisons.
    tests = ([f"v < {lo}"] if lo > type_lo else []) + ([f"v > {hi}"] if hi < type_hi else [])
    if not tests:
        return None
    return tests, f"{t.name} out of range"


def emit_enum_check(t, out):
    """CheckStoredValue of an enumeration with a stored rule: what records and containers call."""
    rule = _enum_tests(t)
    if rule is None:
        return
    tests, message = rule
    out.append(f"// Null when the value is one {t.name}'s code could store, else the rule it breaks.")
    out.append(f"[[nodiscard]] constexpr const char* CheckStoredValue({t.name} value) {{")
    out.append(f"  const auto v = static_cast<{INT_KINDS[t.width][0]}>(value);")
    out.append(f"  return {' || '.join(tests)} ? \"{message}\" : nullptr;")
    out.append("}")


def value_check(base, kind, at, types):
    """Lines checking one value of a field's element type at `at`; empty when any bytes are valid."""
    if kind == "builtin":
        if base == "bool":
            return [f"if (!lockstep::IsStoredBool({at})) return \"a bool is neither 0 nor 1\";"]
        return []
    if kind == "enum":
        if _enum_tests(types[base]) is None:
            return []
        return [f"if (const char* problem = CheckStoredValue(lockstep::ViewAs<::sim::{base}>({at}))) return problem;"]
    if kind != "named":
        return []
    t = types[base]
    if needs_check(t, types):
        return [f"if (const char* problem = ::sim::{t.name}::CheckStored({at})) return problem;"]
    return []


def needs_check(t, types):
    """True when some bytes of the type are not valid: it has a CheckStored."""
    if hasattr(t, "_needs_check"):
        return t._needs_check
    result = False
    if t.group in ("string", "union"):
        result = True
    elif t.group in ("record", "component"):
        result = t.size > sum(f.size for f in t.walk_fields)
        for f in t.walk_fields:
            result = result or bool(value_check(f.base, f.kind, "p", types))
    t._needs_check = result
    return result


def emit_declaration(t, out, types):
    if not needs_check(t, types):
        return
    out.append("  // Null when the bytes are a value this type's code could store, else the rule they break.")
    out.append("  [[nodiscard]] static const char* CheckStored(const std::uint8_t* p);")


def _record_body(t, types):
    lines = []
    offset = 0
    for f in t.walk_fields:
        if f.offset > offset:
            lines += _zero(f"p + {offset}", f.offset - offset, f"padding of {t.name} not zero")
        offset = f.offset + f.size
        count = f.array or 1
        element = value_check(f.base, f.kind, "e", types)
        if not element:
            continue
        if count == 1:
            lines.append("{")
            lines.append(f"  const std::uint8_t* e = p + {f.offset};")
            lines += ["  " + line for line in element]
            lines.append("}")
        else:
            lines.append(f"for (std::size_t i = 0; i < {count}; ++i) {{")
            lines.append(f"  const std::uint8_t* e = p + {f.offset} + i * {f.elem_size};")
            lines += ["  " + line for line in element]
            lines.append("}")
    if t.size > offset:
        lines += _zero(f"p + {offset}", t.size - offset, f"padding of {t.name} not zero")
    return lines


def _union_body(t, types):
    so, size = t.storage_offset, t.storage_size
    lines = ["std::int32_t tag; std::memcpy(&tag, p, sizeof tag);"]
    if so > 4:
        lines += _zero("p + 4", so - 4, f"padding of {t.name} not zero")
    tail = t.size - so - size
    if tail > 0:
        lines += _zero(f"p + {so + size}", tail, f"padding of {t.name} not zero")
    lines.append("switch (tag) {")
    lines.append("  case 0:")
    lines += ["    " + line for line in _zero(f"p + {so}", size, f"{t.name} without a member holds bytes")]
    lines.append("    return nullptr;")
    for member, tag, _ in sorted(t.members, key=lambda m: m[1]):
        f = t.member_fields[member]
        member_lines = value_check(f.base, f.kind, "e", types)
        if size > f.size:
            member_lines += _zero(f"e + {f.size}", size - f.size, f"{t.name} holds bytes past its member")
        lines.append(f"  case {tag}: {{")
        if member_lines:
            lines.append(f"    const std::uint8_t* e = p + {so};")
        lines += ["    " + line for line in member_lines]
        lines.append("    return nullptr;")
        lines.append("  }")
    lines.append("  default:")
    lines.append(f"    return \"{t.name} has an unknown member tag\";")
    lines.append("}")
    return lines


def _string_body(t):
    return ["std::uint16_t count; std::memcpy(&count, p, sizeof count);",
            f"if (count > {t.capacity}) return \"{t.name} count over its capacity\";",
            f"if (!lockstep::AllZero(p + 2 + count, {t.capacity}u - count)) return \"{t.name} holds bytes past its count\";"]


def emit_definition(t, src, types):
    if not needs_check(t, types):
        return
    src.append(f"const char* {t.name}::CheckStored(const std::uint8_t* p) {{")
    if t.group == "string":
        body = _string_body(t)
    elif t.group == "union":
        body = _union_body(t, types)
    else:
        body = _record_body(t, types)
    src += ["  " + line for line in body]
    if t.group != "union":
        src.append("  return nullptr;")
    src.append("}")
