"""The records' layout and seeds: field types resolved, walk order, offsets, padding and sizes,
the seed sequence over the groups, and the events' layout.

The rules:
  * declaration order: fields by ordinal name, collections under name + "Ptr";
  * walk order (also the storage order): by width, then the schema's type-order table, then ordinal name;
  * storage: natural alignment, explicit zeroed padding, records below 4 bytes widened to 4;
  * seeds: consecutive primes from 37 over the groups, by ordinal name with the schema's placements;
  * events: a sequence of their own, outside the groups: fields stored and hashed in declaration
    (file) order after the tick stamp, seed = the (id + 1)-th prime from 37.
"""

import re

from schema import BUILTIN_VALUES, COLLECTION_NAME, COMPONENT_COUNT, GROUPS, INT_KINDS, Field, SchemaError

# The type-order table (field types of one width in their walk order, from the schema's `order`
# declarations): (width, type name) -> rank. Filled by lay_out_types().
TYPE_RANK = {}


def lay_out_types(schema):
    """Checks positions and enumeration values, then lays out every type and assigns the seeds."""
    validate(schema.types)
    set_type_order(schema.orders)
    schema.order, schema.warnings = layout_all(schema.types)
    schema.ordered = assign_seeds(schema.types, schema.placements)


def lay_out_events(schema):
    schema.events = layout_events(schema.event_kinds, schema.types)


def resolve_field_type(f, types):
    text = f.type_text
    m = re.fullmatch(r"(list)<([A-Za-z0-9_]+)>|(dict)<([A-Za-z0-9_]+),([A-Za-z0-9_]+)>", text)
    if m:
        f.kind = "collection"
        if m.group(1):
            f.collection = "list"
            f.elements = [m.group(2)]
        else:
            f.collection = "dict"
            f.elements = [m.group(4), m.group(5)]
        for e in f.elements:
            if e not in INT_KINDS and e not in BUILTIN_VALUES and e not in types:
                raise SchemaError(f"{f.where}: unknown element type '{e}'")
        f.size, f.align = 4, 4
        return
    if "nofree" in f.attrs:
        raise SchemaError(f"{f.where}: 'nofree' applies to collections only")
    m = re.fullmatch(r"([A-Za-z0-9_]+)\[([0-9]+)\]", text)
    if m:
        f.base = m.group(1)
        f.array = int(m.group(2))
        if f.array < 1:
            raise SchemaError(f"{f.where}: array length must be positive")
    else:
        f.base = text
    if f.base in INT_KINDS:
        f.kind = "int"
        size = INT_KINDS[f.base][1]
        align = size
    elif f.base in BUILTIN_VALUES:
        f.kind = "builtin"
        _, size, align = BUILTIN_VALUES[f.base]
    elif f.base in types:
        t = types[f.base]
        f.kind = "enum" if t.group in ("enum", "flags") else "named"
        size, align = t.size, t.align
        if size == 0:
            raise SchemaError(f"{f.where}: '{f.base}' is used before its size is known (cycle?)")
    else:
        raise SchemaError(f"{f.where}: unknown type '{f.base}'")
    f.elem_size = size
    f.size = size * (f.array or 1)
    f.align = align


def sort_name(f, types):
    """The name a field sorts by in the type-order table."""
    if f.kind == "collection":
        return COLLECTION_NAME
    return f.base


def walk_key(f, types):
    width = f.elem_size if f.array else f.size
    name = sort_name(f, types)
    return (width, TYPE_RANK[(width, name)], name, f.decl_key)


def layout_enum(t):
    t.size = INT_KINDS[t.width][1]
    t.align = t.size


def layout_record(t, types, warnings):
    for f in t.fields:
        resolve_field_type(f, types)
        width = f.elem_size if f.array else f.size
        if t.walk_override is None and (width, sort_name(f, types)) not in TYPE_RANK:
            raise SchemaError(f"{f.where}: {t.name}.{f.name}: type '{sort_name(f, types)}' of width {width} "
                              f"is not in the type-order table (add it to an 'order {width}' declaration)")
    t.decl_fields = sorted(t.fields, key=lambda f: f.decl_key)
    if t.walk_override is not None:
        by_name = {f.name: f for f in t.fields}
        missing = set(by_name) - set(t.walk_override)
        unknown = [n for n in t.walk_override if n not in by_name]
        if missing or unknown:
            raise SchemaError(f"{t.where}: @walk of {t.name} must list every field once "
                              f"(missing {sorted(missing)}, unknown {unknown})")
        t.walk_fields = [by_name[n] for n in t.walk_override]
    else:
        t.walk_fields = sorted(t.fields, key=lambda f: walk_key(f, types))
    offset = 0
    align = 1
    for f in t.walk_fields:
        offset = (offset + f.align - 1) // f.align * f.align
        f.offset = offset
        offset += f.size
        align = max(align, f.align)
    size = (offset + align - 1) // align * align
    if size < 4:
        t.filler = 4 - size
        size = 4
        align = max(align, 1)
    t.data_size = offset
    t.size = size
    t.align = align


def layout_union(t, types):
    largest = 0
    align = 4
    t.member_fields = {}
    for member, _, type_name in t.members:
        f = Field(member, type_name, [], t.where)
        resolve_field_type(f, types)
        if f.kind == "collection" or f.array:
            raise SchemaError(f"{t.where}: member '{member}' of {t.name} must be a single value")
        t.member_fields[member] = f
        largest = max(largest, f.size)
        align = max(align, f.align)
    t.storage_offset = (4 + align - 1) // align * align
    t.storage_size = largest
    t.size = (t.storage_offset + largest + align - 1) // align * align
    t.align = align
    t.decl_members = sorted(t.members, key=lambda m: m[0])


def dependencies(t, types):
    """(by value, by collection element): the types a record needs before it is emitted.

    Arrays and nested values are held by value. Collection elements are held through a handle and
    need no definition, but are still emitted first where they can be, so every compiler sees the
    element types of a record's collections defined before the record."""
    by_value, elements = set(), set()
    if t.group in ("record", "component"):
        for f in t.fields:
            m = re.fullmatch(r"([A-Za-z0-9_]+)(\[[0-9]+\])?", f.type_text)
            if m:
                if m.group(1) in types:
                    by_value.add(m.group(1))
                continue
            for name in re.findall(r"[A-Za-z_][A-Za-z0-9_]*", f.type_text):
                if name in types:
                    elements.add(name)
    elif t.group == "union":
        by_value.update(m[2] for m in t.members if m[2] in types)
    return by_value, elements - by_value


def layout_all(types):
    warnings = []
    for t in types.values():
        if t.group in ("enum", "flags"):
            layout_enum(t)
        if t.group == "assetref":
            t.size, t.align = 8, 8
        if t.group == "frameworkcomponent":
            # Authored only: the fields' types, no layout and no seed.
            for f in t.fields:
                resolve_field_type(f, types)
                if f.kind == "collection":
                    raise SchemaError(f"{f.where}: a framework component's fields are single values")
    state = {}
    order = []

    def visit(name, chain):
        if state.get(name) == "done":
            return
        if state.get(name) == "busy":
            raise SchemaError(f"record cycle: {' -> '.join(chain + [name])}")
        state[name] = "busy"
        t = types[name]
        by_value, elements = dependencies(t, types)
        for d in sorted(by_value):
            visit(d, chain + [name])
        for d in sorted(elements):
            # A collection may hold its own holder (or a record on the way to it): the handle
            # breaks the cycle, so a busy element is simply left where it is.
            if state.get(d) != "busy":
                visit(d, chain + [name])
        if t.group in ("record", "component"):
            layout_record(t, types, warnings)
        elif t.group == "union":
            layout_union(t, types)
        state[name] = "done"
        order.append(name)

    for name in sorted(types):
        visit(name, [])
    return order, warnings


def primes_from(start):
    n = start
    while True:
        if n > 1 and all(n % d for d in range(2, int(n ** 0.5) + 1)):
            yield n
        n += 1


def place_seeds(names, placements, group):
    """Applies the schema's seed placements of one group in file order."""
    for p in placements:
        if p.seed_group != group:
            continue
        for name in (p.seed_name, p.seed_anchor):
            if name is not None and name not in names:
                raise SchemaError(f"{p.where}: '{name}' is not a {group}")
        names.remove(p.seed_name)
        if p.seed_anchor is None:
            names.append(p.seed_name)
        else:
            names.insert(names.index(p.seed_anchor) + 1, p.seed_name)


def assign_seeds(types, placements=()):
    """Returns the generated type names in seed order; reserved slots take a seed but no name."""
    ordered = []
    seeded = []
    for group in GROUPS:
        names = sorted(n for n, t in types.items() if t.group == group)
        for t in sorted((t for t in types.values() if t.group == "reserved" and t.reserved_group == group),
                        key=lambda t: t.reserved_after):
            if t.reserved_after not in types or types[t.reserved_after].group != group:
                raise SchemaError(f"{t.where}: '{t.reserved_after}' is not a {group}")
            names.append(t.name)
        names.sort(key=lambda n: types[n].reserved_after + "\0" if types[n].group == "reserved" else n)
        place_seeds(names, placements, group)
        seeded.extend(names)
    for name, seed in zip(seeded, primes_from(37)):
        types[name].seed = seed
    ordered = [n for n in seeded if types[n].group != "reserved"]
    return ordered


def validate(types):
    errors = []
    positions = {}
    for t in types.values():
        if t.group == "component":
            if not 1 <= t.position <= COMPONENT_COUNT:
                errors.append(f"{t.where}: component position {t.position} outside 1..{COMPONENT_COUNT}")
            if t.position in positions:
                errors.append(f"{t.where}: component position {t.position} already used by {positions[t.position]}")
            positions[t.position] = t.name
        if t.group in ("enum", "flags"):
            lo, hi = {"u8": (0, 255), "i8": (-128, 127), "u16": (0, 65535),
                      "i32": (-2**31, 2**31 - 1), "u32": (0, 2**32 - 1)}[t.width]
            for member, value in t.values:
                if not lo <= value <= hi:
                    errors.append(f"{t.where}: {t.name}.{member} = {value} does not fit {t.width}")
    if errors:
        raise SchemaError("\n".join(errors))


def nth_prime_from_37(n):
    for index, prime in enumerate(primes_from(37)):
        if index == n:
            return prime


def layout_events(events, types):
    """Returns the events in id order, laid out and seeded."""
    ordered = sorted(events.values(), key=lambda t: t.event_id)
    for expected, t in enumerate(ordered):
        if t.event_id != expected:
            raise SchemaError(f"{t.where}: event ids run 0..{len(ordered) - 1} without gaps or repeats; "
                              f"{t.name} has {t.event_id} where {expected} is expected")
    for t in ordered:
        t.seed = nth_prime_from_37(t.event_id)
        offset = 4                # after the tick stamp of lockstep::SimulationEvent
        align = 4
        t.pads = []               # (field, padding bytes before it)
        for f in t.fields:
            resolve_field_type(f, types)
            if f.kind == "collection" or f.array:
                raise SchemaError(f"{f.where}: event fields are single values")
            if f.kind == "named" and types[f.base].group not in ("record", "component", "union", "assetref"):
                raise SchemaError(f"{f.where}: '{f.base}' cannot be an event field")
            start = (offset + f.align - 1) // f.align * f.align
            t.pads.append((f, start - offset))
            f.offset = start
            offset = start + f.size
            align = max(align, f.align)
        t.align = align
        t.size = (offset + align - 1) // align * align
        t.tail = t.size - offset
    return ordered


def set_type_order(orders):
    """Fills TYPE_RANK from the schema's order declarations. A listed name need not be declared
    yet: the table also places types of records still to come."""
    TYPE_RANK.clear()
    for t in orders:
        for rank, name in enumerate(t.order_names):
            TYPE_RANK[(t.order_width, name)] = rank


def holds_handles(t, types):
    """A record or union that stores entity or collection handles, directly or in nested values."""
    if t.group not in ("record", "component", "union"):
        return False
    if not hasattr(t, "_holds_handles"):
        t._holds_handles = False
        fields = t.member_fields.values() if t.group == "union" else t.fields
        t._holds_handles = any(is_handle(f) or (f.kind == "named" and holds_handles(types[f.base], types))
                               for f in fields)
    return t._holds_handles


def is_handle(f):
    return f.kind == "collection" or (f.kind == "builtin" and f.base == "EntityHandle")
