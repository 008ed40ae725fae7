"""The C++ spelling of the schema's values: their types, their hash and their stream statement."""

from schema import BUILTIN_VALUES, INT_KINDS


def cpp_type(name, types):
    if name in INT_KINDS:
        return INT_KINDS[name][0]
    if name in BUILTIN_VALUES:
        return BUILTIN_VALUES[name][0]
    if name in types and types[name].group == "framework":
        return f"lockstep::{name}"
    # Qualified, since a field may carry its type's name.
    return f"::sim::{name}"


def field_cpp_type(f, types):
    if f.kind == "collection":
        if f.collection == "list":
            return f"lockstep::ListPtr<{cpp_type(f.elements[0], types)}>"
        return f"lockstep::DictPtr<{cpp_type(f.elements[0], types)}, {cpp_type(f.elements[1], types)}>"
    return cpp_type(f.base, types)


def hash_expr(f, value, types):
    """32-bit hash of one value of the field's element kind, as std::uint32_t."""
    base = f.base
    if f.kind == "collection":
        return f"{value}.Handle"
    if f.kind == "int":
        if base == "i8":
            return f"lockstep::HashSByte({value})"
        return f"static_cast<std::uint32_t>({value})"
    if f.kind == "enum":
        width = types[base].width
        if width == "i8":
            return f"lockstep::HashSByte(static_cast<std::int8_t>({value}))"
        return f"static_cast<std::uint32_t>(static_cast<{INT_KINDS[width][0]}>({value}))"
    if f.kind == "builtin" or types[base].group == "framework":
        return f"lockstep::HashValue({value})"
    return f"static_cast<std::uint32_t>({value}.GetHashCode())"


def serialize_stmt(f, value, types):
    if f.kind == "collection":
        return f"s.Stream.Serialize({value}.Handle);"
    if f.kind == "int":
        return f"s.Stream.Serialize({value});"
    if f.kind == "enum":
        width = types[f.base].width
        # 8-bit enumerations travel as bytes, wider ones as 32-bit signed integers.
        op = "std::uint8_t" if INT_KINDS[width][1] == 1 else "std::int32_t"
        if width == "i8":
            op = "std::int8_t"
        if width == "u16":
            op = "std::uint16_t"
        return f"lockstep::SerializeEnum<{op}>(s.Stream, {value});"
    if f.kind == "builtin" and f.base == "bool":
        return f"s.Stream.Serialize({value}.Value);"  # the four stored bytes, as the walk writes them
    if f.kind == "builtin" and f.base in ("PlayerIndex", "EntityHandle", "FixedPoint", "AssetId"):
        return f"s.Stream.Serialize({value});"
    if f.kind == "builtin" or types[f.base].group == "framework":
        return f"lockstep::SerializeValue(s.Stream, {value});"
    return f"{value}.Serialize(s);"
