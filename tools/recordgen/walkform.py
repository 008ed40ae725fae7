"""The write-only form of each record's walk, read straight from the record's bytes.

A record is stored in walk order with natural alignment, so its walk is its bytes as they lie in
memory: integers, enumerations, handles, fixed-point values and bools (their four stored bytes) are
written at their full width, least significant byte first, exactly as a little-endian host stores
them. The walk departs from the bytes at three places only: padding is skipped (so whatever it holds
never reaches a checksum), a union writes its tag and then only the member it holds, and a fixed
string writes its count and then only the bytes in use. `WriteWalk` therefore writes runs of
contiguous bytes, merged across fields and nested records, and steps out of a run only at those
places. Its output equals what `Serialize` writes through a writer, byte for byte.
"""

# A walk piece: ("bytes", offset, count), ("string", offset, type name), ("call", offset, type name)
# for a union, or ("loop", offset, count, stride, pieces) for an array whose elements are not one
# run of bytes. Offsets are relative to the record holding them.


def _shifted(pieces, by):
    """The pieces moved by `by` bytes."""
    return [(piece[0], piece[1] + by) + piece[2:] for piece in pieces]


def _append(pieces, piece):
    """Appends, merging a byte run into the run it continues."""
    last = pieces[-1] if pieces else None
    if piece[0] == "bytes" and last and last[0] == "bytes" and last[1] + last[2] == piece[1]:
        pieces[-1] = ("bytes", last[1], last[2] + piece[2])
    else:
        pieces.append(piece)


def _value_pieces(f, types):
    """The pieces of one value of the field's element type, at offset 0."""
    if f.kind in ("collection", "int", "enum"):
        return [("bytes", 0, f.elem_size if f.kind != "collection" else 4)]
    if f.kind == "builtin":
        return [("bytes", 0, f.elem_size)]
    t = types[f.base]
    if t.group in ("framework", "bitset", "assetref"):
        return [("bytes", 0, t.size)]
    if t.group == "string":
        return [("string", 0, t.name)]
    if t.group == "union":
        return [("call", 0, t.name)]
    return record_pieces(t, types)


def record_pieces(t, types):
    """The walk of a record or component as pieces; cached on the type."""
    if hasattr(t, "_walk_pieces"):
        return t._walk_pieces
    pieces = []
    for f in t.walk_fields:
        element = _value_pieces(f, types)
        if not element:
            continue  # a record without fields walks nothing
        count = f.array or 1
        if count > 1 and not (len(element) == 1 and element[0][0] == "bytes" and element[0][2] == f.elem_size):
            pieces.append(("loop", f.offset, count, f.elem_size, element))
            continue
        for piece in _shifted(element, f.offset) if count == 1 else [("bytes", f.offset, f.size)]:
            _append(pieces, piece)
    t._walk_pieces = pieces
    return pieces


def is_bytes(t, types):
    """True when the record's whole walk is its bytes: one run from offset 0 over its size."""
    pieces = record_pieces(t, types)
    return (not pieces and t.size == 0) or (len(pieces) == 1 and pieces[0] == ("bytes", 0, t.size))


def _emit_pieces(pieces, base, lines, indent, types, depth=0):
    for piece in pieces:
        kind, offset = piece[0], piece[1]
        at = f"{base} + {offset}" if offset else base
        if kind == "bytes":
            lines.append(f"{indent}s.WriteBytes({at}, {piece[2]});")
        elif kind in ("string", "call"):
            lines.append(f"{indent}reinterpret_cast<const ::sim::{piece[2]}*>({at})->WriteWalk(s);")
        else:
            _, _, count, stride, element = piece
            index = f"i{depth}"
            element_base = f"e{depth}"
            lines.append(f"{indent}for (std::size_t {index} = 0; {index} < {count}; ++{index}) {{")
            lines.append(f"{indent}  const std::uint8_t* {element_base} = {at} + {index} * {stride};")
            _emit_pieces(element, element_base, lines, indent + "  ", types, depth + 1)
            lines.append(f"{indent}}}")


def emit_declaration(t, out, types):
    """The members declared in the struct of a record, component, union or fixed string."""
    out.append("  // Writer only: exactly what Serialize writes, read from the stored bytes.")
    out.append("  void WriteWalk(lockstep::BitStream& s) const;")
    if t.group in ("record", "component"):
        flag = "true" if is_bytes(t, types) else "false"
        out.append(f"  // The walk is the stored bytes, all {t.size} of them.")
        out.append(f"  static constexpr bool WalkIsBytes = {flag};")


def emit_definition(t, src, types):
    n = t.name
    src.append(f"void {n}::WriteWalk(lockstep::BitStream& s) const {{")
    if t.group == "string":
        src.append("  s.WriteBytes(reinterpret_cast<const std::uint8_t*>(&ByteCount), 2);")
        src.append(f"  lockstep::CheckFixedStringCount(ByteCount, MaxByteCount, \"{n}\");")
        src.append("  s.WriteBytes(Bytes, ByteCount);")
        src.append("}")
        return
    if t.group == "union":
        src.append("  s.WriteBytes(reinterpret_cast<const std::uint8_t*>(&_field_used_), 4);")
        src.append("  switch (_field_used_) {")
        for member, _, _ in sorted(t.members, key=lambda m: m[1]):
            lines = []
            _emit_pieces(_value_pieces(t.member_fields[member], types), "_storage", lines, "      ", types)
            src.append(f"    case {member.upper()}: {{")
            src.extend(lines)
            src.append("      break;")
            src.append("    }")
        src.append("    default: break;")
        src.append("  }")
        src.append("}")
        return
    pieces = record_pieces(t, types)
    if not pieces:
        src.append("  (void)s;")
    else:
        src.append("  const auto* p = reinterpret_cast<const std::uint8_t*>(this);")
        _emit_pieces(pieces, "p", src, "  ", types)
    src.append("}")
