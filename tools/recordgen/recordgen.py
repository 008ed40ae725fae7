#!/usr/bin/env python3
"""Record generator: reads the record schema and emits the C++ records.

Usage:
  recordgen.py --check SCHEMA_DIR...         parse and validate, print a summary
  recordgen.py --table SCHEMA_DIR...         print every type with group, seed, size and layer
  recordgen.py --out OUT_DIR SCHEMA_DIR...   write the generated sources

Each SCHEMA_DIR is a layer's simulation/<layer>/schema folder: its files declare that layer's types.

The rules it applies:
  * declaration order: fields by ordinal name, collections under name + "Ptr";
  * walk order (also the storage order): by width, then the schema's type-order table, then ordinal name;
  * storage: natural alignment, explicit zeroed padding, records below 4 bytes widened to 4;
  * hash: h = seed, then h = h * 31 + field hash in declaration order, 32-bit wrapping;
  * seeds: consecutive primes from 37 over the groups, by ordinal name with the schema's placements;
  * events: a sequence of their own, outside the groups: fields stored and hashed in declaration
    (file) order after the tick stamp, seed = the (id + 1)-th prime from 37.
"""

import argparse
import os
import re
import sys

INDENT = "  "

INT_KINDS = {
    "u8": ("std::uint8_t", 1),
    "i8": ("std::int8_t", 1),
    "u16": ("std::uint16_t", 2),
    "i32": ("std::int32_t", 4),
    "u32": ("std::uint32_t", 4),
}

# Framework value types: C++ type, size, alignment.
BUILTIN_VALUES = {
    "bool": ("lockstep::FrameBool", 4, 4),
    "PlayerIndex": ("lockstep::PlayerIndex", 4, 4),
    "EntityHandle": ("lockstep::EntityHandle", 8, 8),
    "FixedPoint": ("lockstep::FixedPoint", 8, 8),
    "AssetId": ("lockstep::AssetId", 8, 8),
    "EntityPrototypeRef": ("lockstep::EntityPrototypeRef", 8, 8),
    "FixedVector2": ("lockstep::FixedVector2", 16, 8),
    "FixedVector3": ("lockstep::FixedVector3", 24, 8),
    "FixedQuaternion": ("lockstep::FixedQuaternion", 32, 8),
}


# The type-order table (field types of one width in their walk order, from the schema's `order`
# declarations): (width, type name) -> rank. Filled by load().
TYPE_RANK = {}
# The walk-order name every collection handle sorts under.
COLLECTION_NAME = "collection"

BITSETS = [("BitSet2", 2), ("BitSet128", 128), ("BitSet256", 256), ("BitSet512", 512),
           ("BitSet1024", 1024), ("BitSet2048", 2048), ("BitSet4096", 4096)]
STRINGS = [("Utf8String16", 14), ("Utf8String24", 22), ("Utf8String32", 30)]

LOADED_PROTOTYPES = {}
LOADED_ASSETS = ({}, {})
LOADED_SIGNALS = []
LOADED_ADAPTERS = {}
# Schema file (its label, simulation/<layer>/schema/<name>) -> the layer of its declarations.
FILE_LAYERS = {}
# The prototype rules import this module by name, also when it runs as a script.
sys.modules.setdefault("recordgen", sys.modules[__name__])
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import storedform  # noqa: E402

GROUPS = ["bitset", "string", "assetref", "record", "union", "component"]
GROUP_ENUM = {"bitset": "BitSet", "string": "FixedString", "assetref": "AssetRef",
              "record": "Record", "union": "Union", "component": "Component"}
COMPONENT_COUNT = 96

# How an event kind is raised: on verified frames only (synced), on every frame (unsynced), or by
# nothing (synced; declared for the views).
EVENT_RAISED = ("verified", "every", "never")
# Names the event struct and its raise operation already use.
EVENT_RESERVED_NAMES = {"Id", "Synced", "Seed", "Tick", "GetHashCode", "queue", "verified", "tick", "record"}


class SchemaError(Exception):
    pass


class Field:
    def __init__(self, name, type_text, attrs, where):
        self.name = name
        self.type_text = type_text
        self.attrs = attrs
        self.where = where
        self.kind = None          # int, enum, builtin, named, collection
        self.base = None          # element type name (arrays: the element)
        self.array = None         # fixed array length
        self.elements = []        # collection element types
        self.collection = None    # "list" or "dict"
        self.offset = 0
        self.size = 0
        self.align = 1

    @property
    def decl_key(self):
        return self.name + ("Ptr" if self.collection else "")


class Type:
    def __init__(self, group, name, where):
        self.group = group        # enum, flags, framework, bitset, string, assetref, record, union, component
        self.name = name
        self.where = where
        self.fields = []
        self.members = []         # unions: (member name, tag, type name)
        self.values = []          # enums: (name, value)
        self.width = None         # enums: int kind
        self.position = None      # components
        self.singleton = False
        self.fields_layer = None  # components: the lower layer that holds their fields record
        self.asset_kind = None
        self.walk_override = None
        self.size = 0
        self.align = 1
        self.seed = None
        self.filler = 0
        self.capacity = 0         # strings
        self.bits = 0             # bit sets
        self.storage_offset = 0   # unions


def folder_layer(path):
    """(layer, label) of a schema folder: simulation/<layer>/schema holds the layer's declarations;
    the label is that path, from simulation/ on, which names the folder's files in messages."""
    parts = os.path.normpath(os.path.abspath(path)).split(os.sep)
    if parts[-1] != "schema" or "simulation" not in parts[:-2]:
        raise SchemaError(f"{path}: a schema folder is simulation/<layer>/schema")
    start = len(parts) - 3 - parts[-3::-1].index("simulation")
    return "/".join(parts[start + 1:-1]), "/".join(parts[start:])


def parse_schema_dirs(folders):
    """Reads the .schema files of every folder (simulation/<layer>/schema), in the order given."""
    types = {}
    FILE_LAYERS.clear()
    found = False
    for folder in folders:
        layer, label = folder_layer(folder)
        if not os.path.isdir(folder):
            raise SchemaError(f"{folder}: no such schema folder")
        for name in sorted(f for f in os.listdir(folder) if f.endswith(".schema")):
            FILE_LAYERS[f"{label}/{name}"] = layer
            parse_file(os.path.join(folder, name), f"{label}/{name}", types)
            found = True
    if not found:
        raise SchemaError(f"{', '.join(folders)}: no .schema files")
    return types


def parse_file(path, label, types):
    current = None
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            where = f"{label}:{number}"
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            if not line.startswith(" "):
                current = parse_declaration(line.split(), where, types)
                continue
            if not line.startswith(INDENT) or line.startswith(INDENT + " "):
                raise SchemaError(f"{where}: items are indented by exactly two spaces")
            if current is None:
                raise SchemaError(f"{where}: item outside a declaration (or under a reserve line)")
            parse_item(current, line.split(), where)


def parse_declaration(words, where, types):
    keyword = words[0]
    if keyword != "component" and "fields" in words[1:]:
        raise SchemaError(f"{where}: only a component declares its fields in a lower layer ('fields Layer')")
    if keyword in ("enum", "flags"):
        if len(words) != 3 or words[2] not in INT_KINDS:
            raise SchemaError(f"{where}: expected '{keyword} Name u8|i8|u16|i32|u32'")
        t = Type(keyword, words[1], where)
        t.width = words[2]
    elif keyword == "record":
        if len(words) != 2:
            raise SchemaError(f"{where}: expected 'record Name'")
        t = Type("record", words[1], where)
    elif keyword == "component":
        rest = words[3:]
        singleton = rest[:1] == ["singleton"]
        rest = rest[1:] if singleton else rest
        fields_layer = rest[1] if len(rest) == 2 and rest[0] == "fields" else None
        if len(words) < 3 or not words[2].isdigit() or (rest and fields_layer is None):
            raise SchemaError(f"{where}: expected 'component Name Position [singleton] [fields Layer]'")
        t = Type("component", words[1], where)
        t.position = int(words[2])
        t.singleton = singleton
        t.fields_layer = fields_layer
    elif keyword == "union":
        if len(words) != 2:
            raise SchemaError(f"{where}: expected 'union Name'")
        t = Type("union", words[1], where)
    elif keyword == "assetref":
        if len(words) != 3 or not words[1].startswith("AssetRef"):
            raise SchemaError(f"{where}: expected 'assetref AssetRefName AssetKind'")
        t = Type("assetref", words[1], where)
        t.asset_kind = words[2]
    elif keyword == "reserve":
        if len(words) != 4 or words[1] not in GROUPS or words[2] != "after":
            raise SchemaError(f"{where}: expected 'reserve GROUP after Name'")
        t = Type("reserved", f"_reserved_{words[1]}_after_{words[3]}", where)
        t.reserved_group = words[1]
        t.reserved_after = words[3]
        if t.name in types:
            raise SchemaError(f"{where}: a slot after '{words[3]}' is already reserved")
        types[t.name] = t
        return None
    elif keyword == "adapter":
        # The engine-side twin of a prototype, whose map slots are links to scene objects.
        if len(words) != 2:
            raise SchemaError(f"{where}: expected 'adapter PrototypeName'")
        t = Type("adapter", f"_adapter_{words[1]}", where)
        t.adapted = words[1]
        if t.name in types:
            raise SchemaError(f"{where}: adapter '{words[1]}' is already declared at {types[t.name].where}")
        types[t.name] = t
        return None
    elif keyword == "signal":
        if len(words) not in (2, 3) or (len(words) == 3 and words[2] != "framework"):
            raise SchemaError(f"{where}: expected 'signal Name [framework]'")
        t = Type("signal", f"_signal_{words[1]}", where)
        t.signal_name = words[1]
        t.framework = len(words) == 3
        t.parameters = []     # (name, type text, where)
        if not re.fullmatch(r"[A-Z][A-Za-z0-9]*", words[1]):
            raise SchemaError(f"{where}: '{words[1]}' is not a valid signal name")
        if t.name in types:
            raise SchemaError(f"{where}: signal '{words[1]}' is already declared at {types[t.name].where}")
        types[t.name] = t
        return t
    elif keyword == "event":
        if len(words) != 4 or not words[2].isdigit() or words[3] not in EVENT_RAISED:
            raise SchemaError(f"{where}: expected 'event Name Id verified|every|never'")
        t = Type("event", words[1], where)
        t.event_id = int(words[2])
        t.raised = words[3]
    elif keyword in ("asset", "settings"):
        base = None
        if keyword == "asset" and len(words) == 4 and words[2] == ":":
            base = words[3]
        elif len(words) != 2:
            raise SchemaError(f"{where}: expected '{keyword} Name'" + (" or 'asset Name : Base'" if keyword == "asset" else ""))
        t = Type(keyword, words[1], where)
        t.asset_fields = []   # (name, type text, where)
        t.asset_defaults = {}  # field name -> authored default text, for fields whose default is not zero
        t.asset_base = base
    elif keyword == "prototype":
        if len(words) != 2:
            raise SchemaError(f"{where}: expected 'prototype RuntimeName'")
        t = Type("prototype", words[1] + "_Prototype", where)
        t.target = words[1]
        t.authored = []       # runtime field names, in file order
        t.authored_only = []  # (name, type text) read from content, never materialised
        t.single = set()      # list fields authored as their one element
    elif keyword == "order":
        if len(words) != 2 or not words[1].isdigit() or int(words[1]) < 1:
            raise SchemaError(f"{where}: expected 'order Width' (a width in bytes)")
        t = Type("order", f"_order_{words[1]}", where)
        t.order_width = int(words[1])
        t.order_names = []
        if t.name in types:
            raise SchemaError(f"{where}: width {words[1]} already has an order at {types[t.name].where}")
        types[t.name] = t
        return t
    elif keyword == "seed":
        if not (len(words) == 5 and words[3] == "after") and not (len(words) == 4 and words[3] == "last"):
            raise SchemaError(f"{where}: expected 'seed GROUP Name after Anchor' or 'seed GROUP Name last'")
        if words[1] not in GROUPS:
            raise SchemaError(f"{where}: unknown group '{words[1]}'")
        t = Type("seed", f"_seed_{words[2]}", where)
        t.seed_group = words[1]
        t.seed_name = words[2]
        t.seed_anchor = words[4] if len(words) == 5 else None
        if t.name in types:
            raise SchemaError(f"{where}: the seed of '{words[2]}' is already placed at {types[t.name].where}")
        types[t.name] = t
        return None
    elif keyword == "framework":
        if len(words) != 4 or not words[2].isdigit() or not words[3].isdigit():
            raise SchemaError(f"{where}: expected 'framework Name Size Alignment'")
        t = Type("framework", words[1], where)
        t.size = int(words[2])
        t.align = int(words[3])
    else:
        raise SchemaError(f"{where}: unknown declaration '{keyword}'")
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", t.name):
        raise SchemaError(f"{where}: '{t.name}' is not a valid type name")
    if t.name in types:
        raise SchemaError(f"{where}: type '{t.name}' is already declared at {types[t.name].where}")
    types[t.name] = t
    return t


def parse_item(t, words, where):
    if t.group in ("enum", "flags"):
        if len(words) != 2:
            raise SchemaError(f"{where}: expected 'Member Value'")
        try:
            value = int(words[1], 0)
        except ValueError:
            raise SchemaError(f"{where}: '{words[1]}' is not an integer") from None
        if any(n == words[0] for n, _ in t.values):
            raise SchemaError(f"{where}: member '{words[0]}' repeated")
        t.values.append((words[0], value))
    elif t.group == "union":
        if len(words) != 3 or not words[1].isdigit():
            raise SchemaError(f"{where}: expected 'Member Tag Type'")
        tag = int(words[1])
        if tag < 1:
            raise SchemaError(f"{where}: union tags start at 1")
        if any(m[1] == tag for m in t.members):
            raise SchemaError(f"{where}: tag {tag} used twice in union {t.name}")
        if any(m[0] == words[0] for m in t.members):
            raise SchemaError(f"{where}: member '{words[0]}' repeated")
        t.members.append((words[0], tag, words[2]))
    elif t.group in ("asset", "settings"):
        if len(words) == 3 and words[2].startswith("default="):
            t.asset_defaults[words[0]] = words[2][len("default="):]
        elif len(words) != 2:
            raise SchemaError(f"{where}: expected 'Name Type [default=Value]'")
        t.asset_fields.append((words[0], words[1], where))
    elif t.group == "prototype":
        if words[0].startswith("+"):
            if len(words) != 2:
                raise SchemaError(f"{where}: expected '+Name Type'")
            t.authored_only.append((words[0][1:], words[1]))
            return
        if len(words) == 2 and words[1] == "single":
            t.single.add(words[0])
        elif len(words) != 1:
            raise SchemaError(f"{where}: expected an authored field name, or 'Name single'")
        if words[0] in t.authored:
            raise SchemaError(f"{where}: field '{words[0]}' listed twice")
        t.authored.append(words[0])
    elif t.group == "signal":
        import signals as signal_rules
        signal_rules.parse_item(t, words, where)
    elif t.group == "order":
        if len(words) != 1:
            raise SchemaError(f"{where}: expected one type name")
        if words[0] in t.order_names:
            raise SchemaError(f"{where}: '{words[0]}' listed twice in the order of width {t.order_width}")
        t.order_names.append(words[0])
    elif t.group == "event":
        if len(words) != 2:
            raise SchemaError(f"{where}: expected 'Name Type' (event fields take no attributes)")
        if words[0] in EVENT_RESERVED_NAMES:
            raise SchemaError(f"{where}: '{words[0]}' is reserved in events")
        if any(f.name == words[0] for f in t.fields):
            raise SchemaError(f"{where}: field '{words[0]}' repeated in {t.name}")
        t.fields.append(Field(words[0], words[1], [], where))
    elif t.group in ("record", "component"):
        if words[0] == "@walk":
            t.walk_override = words[1:]
            return
        if len(words) < 2:
            raise SchemaError(f"{where}: expected 'Name Type [attributes]'")
        attrs = words[2:]
        for a in attrs:
            if a != "nofree":
                raise SchemaError(f"{where}: unknown attribute '{a}'")
        if any(f.name == words[0] for f in t.fields):
            raise SchemaError(f"{where}: field '{words[0]}' repeated in {t.name}")
        t.fields.append(Field(words[0], words[1], attrs, where))
    else:
        raise SchemaError(f"{where}: {t.group} declarations take no items")


def add_builtin_types(types):
    for name, bits in BITSETS:
        t = Type("bitset", name, "built-in")
        t.bits = bits
        t.size = bits // 64 * 8 if bits >= 64 else 8
        t.align = 8
        types[name] = t
    for name, capacity in STRINGS:
        t = Type("string", name, "built-in")
        t.capacity = capacity
        t.size = capacity + 2
        t.align = 2
        types[name] = t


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


def load(schema_dirs):
    types = parse_schema_dirs(schema_dirs)
    orders = [t for t in types.values() if t.group == "order"]
    placements = sorted((t for t in types.values() if t.group == "seed"), key=lambda t: t.where)
    signals = sorted((t for t in types.values() if t.group == "signal"), key=lambda t: (t.where.split(":")[0], int(t.where.split(":")[1])))
    for t in orders + placements + signals:
        del types[t.name]
    for t in signals:
        t.name = t.signal_name
    adapters = {t.adapted: t.where for t in types.values() if t.group == "adapter"}
    for name in [n for n, t in types.items() if t.group == "adapter"]:
        del types[name]
    events = {name: t for name, t in types.items() if t.group == "event"}
    for name in events:
        del types[name]
    prototypes = {t.target: t for t in types.values() if t.group == "prototype"}
    for t in prototypes.values():
        del types[t.name]
    assets = {n: t for n, t in types.items() if t.group == "asset"}
    settings = {n: t for n, t in types.items() if t.group == "settings"}
    for name in list(assets) + list(settings):
        del types[name]
    add_builtin_types(types)
    validate(types)
    set_type_order(orders)
    order, warnings = layout_all(types)
    ordered = assign_seeds(types, placements)
    import prototypes as prototype_rules
    prototype_rules.validate(prototypes, types)
    import assets as asset_rules
    asset_rules.validate(assets, settings, types, prototypes)
    import signals as signal_rules
    signal_rules.validate(signals, types, settings)
    global LOADED_PROTOTYPES, LOADED_ASSETS, LOADED_SIGNALS, LOADED_ADAPTERS
    LOADED_ADAPTERS = adapters
    LOADED_PROTOTYPES = prototypes
    LOADED_ASSETS = (assets, settings)
    LOADED_SIGNALS = signals
    return types, order, ordered, warnings, layout_events(events, types)


# ---------------------------------------------------------------- C++ emission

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


def holds_handles(t, types):
    """A record or union that stores entity or collection handles, directly or in nested values."""
    if t.group not in ("record", "component", "union"):
        return False
    if not hasattr(t, "_holds_handles"):
        t._holds_handles = False
        fields = t.member_fields.values() if t.group == "union" else t.fields
        t._holds_handles = any(_is_handle(f) or (f.kind == "named" and holds_handles(types[f.base], types))
                               for f in fields)
    return t._holds_handles


def _is_handle(f):
    return f.kind == "collection" or (f.kind == "builtin" and f.base == "EntityHandle")


def handle_visits(t, types):
    """The VisitHandles body of a record."""
    lines = []
    for f in t.decl_fields:
        if _is_handle(f):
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
        if _is_handle(f):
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


def fields_name(t):
    """The record of a component's fields, declared in a lower layer (`fields Layer`)."""
    return t.name + "Fields"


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


EVENT_COMMENT = {
    "verified": "synced: raised on verified frames only",
    "every": "unsynced: raised on every frame, predicted ones included",
    "never": "synced; nothing raises it, views may still subscribe",
}


def event_field_hash(f, value, types):
    # An asset reference stands for the asset itself: its identity is its id.
    if f.kind == "named" and types[f.base].group == "assetref":
        return f"lockstep::HashValue({value}.Id)"
    return hash_expr(f, value, types)


def raiser_name(t):
    return t.name[len("Event"):] if t.name.startswith("Event") else t.name


def parameter_name(f):
    return f.name[0].lower() + f.name[1:]


def emit_event(t, out, src, types):
    n = t.name
    out.append(f"// Event {t.event_id}, {EVENT_COMMENT[t.raised]}. Fields in declaration order.")
    out.append(f"struct {n} : lockstep::SimulationEvent {{")
    out.append(f"  static constexpr std::int32_t Id = {t.event_id};")
    out.append(f"  static constexpr bool Synced = {'false' if t.raised == 'every' else 'true'};")
    out.append(f"  static constexpr std::int32_t Seed = {t.seed};")
    pad = 0
    for f, before in t.pads:
        if before:
            out.append(f"  std::uint8_t _padding{pad}[{before}];")
            pad += 1
        out.append(f"  {field_cpp_type(f, types)} {f.name};")
    if t.tail:
        out.append(f"  std::uint8_t _padding{pad}[{t.tail}];")
    out.append("")
    out.append("  // Seed, then h * 31 + field hash per field; the tick does not enter.")
    out.append("  [[nodiscard]] std::int32_t GetHashCode() const;")
    out.append("};")
    out.append(f"static_assert(sizeof({n}) == {t.size} && std::has_unique_object_representations_v<{n}>);")
    out.append("")
    src.append(f"std::int32_t {n}::GetHashCode() const {{")
    src.append("  std::uint32_t h = static_cast<std::uint32_t>(Seed);")
    for f in t.fields:
        src.append(f"  h = h * 31u + {event_field_hash(f, f.name, types)};")
    src.append("  return static_cast<std::int32_t>(h);")
    src.append("}")
    src.append("")


def emit_raiser(t, out, types):
    params = ["lockstep::EventQueue& queue", "bool verified", "std::int32_t tick"]
    for f in t.fields:
        ct = field_cpp_type(f, types)
        params.append(f"const {ct}& {parameter_name(f)}" if f.kind == "named" else f"{ct} {parameter_name(f)}")
    out.append(f"inline ::sim::{t.name}* {raiser_name(t)}({', '.join(params)}) {{")
    out.append(f"  auto* record = queue.Raise<::sim::{t.name}>(tick, verified);")
    if t.fields:
        out.append("  if (record != nullptr) {")
        for f in t.fields:
            out.append(f"    record->{f.name} = {parameter_name(f)};")
        out.append("  }")
    out.append("  return record;")
    out.append("}")


def emit_event_kinds(events, header):
    """The table of every event kind (names, ids, seeds and sizes: no types), for the lowest layer."""
    header.append(f"inline constexpr std::size_t EventKindCount = {len(events)};")
    header.append("// Every event kind in id order, for lockstep::EventQueue.")
    header.append("inline constexpr lockstep::EventKindInfo EventKinds[EventKindCount] = {")
    for t in events:
        synced = "false" if t.raised == "every" else "true"
        header.append(f"    {{\"{t.name}\", {t.event_id}, {synced}, {t.seed}, {t.size}}},")
    header.append("};")
    header.append("")


def emit_events(events, header, src, types):
    """The events of one layer (those whose fields it sees) with their raise operations."""
    if not events:
        return
    header.append("// ---- Simulation events: one-way notifications to the views, ids 0..EventKindCount-1.")
    header.append("")
    for t in events:
        emit_event(t, header, src, types)
    header.append("// One raise operation per raised kind, named after the event without its \"Event\" prefix, taking")
    header.append("// the fields in declaration order. Returns the queued record, or nullptr when a synced kind is")
    header.append("// raised on a predicted frame (nothing is queued then).")
    header.append("namespace events {")
    for t in events:
        if t.raised != "never":
            emit_raiser(t, header, types)
    header.append("}  // namespace events")
    header.append("")


def emit_event_walk(events, header):
    header.append("// Calls f(static_cast<E*>(nullptr)) for every event kind E in id order.")
    header.append("template <typename F> void ForEachEventType(F&& f) {")
    for t in events:
        header.append(f"  f(static_cast<{t.name}*>(nullptr));")
    header.append("}")
    header.append("")


def emit_asserts(t, out, name=None):
    """Size, alignment and field offsets of a type, or of `name` laid out as it (a fields record)."""
    if t.group in ("enum", "flags", "framework", "reserved"):
        return
    name = name or t.name
    out.append(f"static_assert(sizeof({name}) == {t.size} && alignof({name}) <= {max(t.align, 1)} && std::is_trivially_copyable_v<{name}>);")
    if t.group in ("record", "component"):
        for f in t.walk_fields:
            out.append(f"static_assert(offsetof({name}, {f.name}) == {f.offset});")


RECORDS_NOTE = "// Generated by tools/recordgen from simulation/core/schema. Do not edit."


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
    header = [RECORDS_NOTE, "#pragma once", ""]
    if layer == lowest:
        header += ["#include <cstddef>", "#include <cstdint>", "#include <cstring>", "#include <string>",
                   "#include <string_view>", "#include <type_traits>", "",
                   "#include \"platform/lockstep/EventQueue.h\"", "#include \"platform/lockstep/RecordSupport.h\"",
                   "#include \"simulation/core/RecordMethods.h\""]
    else:
        header.append(f"// The records of the layers below, {below}'s and lower.")
        header.append(f"#include \"{records_header(below)}\"")
    header += ["", "namespace sim {", ""]
    src = [RECORDS_NOTE, f"#include \"{records_header(layer)}\"", "", "namespace sim {", ""]
    body = []
    for t in sorted((types[n] for n in own if types[n].group in ("enum", "flags")), key=lambda t: t.name):
        emit_enum(t, body)
    structs = [name for name in own if types[name].group not in ("enum", "flags", "framework", "reserved")]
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
    header = [RECORDS_NOTE, "#pragma once", "",
              "// Every layer's records: this header is for the top of the simulation and for tools.",
              f"#include \"{records_header(highest)}\"", "", "namespace sim {", ""]
    header.append("// Calls f(static_cast<T*>(nullptr), info) for every generated type T in seed order.")
    header.append("template <typename F> void ForEachGeneratedType(F&& f) {")
    for i, name in enumerate(ordered):
        header.append(f"  f(static_cast<{name}*>(nullptr), GeneratedTypes[{i}]);")
    header.append("}")
    header.append("")
    components = sorted((t for t in types.values() if t.group == "component"), key=lambda t: t.position)
    header.append("// Calls f(static_cast<T*>(nullptr)) for every component in registration order.")
    header.append("template <typename F> void ForEachComponentType(F&& f) {")
    for t in components:
        header.append(f"  f(static_cast<{t.name}*>(nullptr));")
    header.append("}")
    header.append("")
    emit_event_walk(events, header)
    header.append("}  // namespace sim")
    return header


def generate(types, order, ordered, events, out_root, layers, top, source_root):
    """Writes one record header and source per layer (simulation/<layer>/GeneratedRecords.*), each
    including the one below, and the assembly of them all at the top."""
    import layers as layer_rules
    methods = layer_rules.find_methods(source_root, layers)
    layer_rules.place(types, events, LOADED_SIGNALS, FILE_LAYERS, layers, methods)
    for i, layer in enumerate(layers):
        header, src = generate_layer(layer, layers[i - 1] if i else None, layers[:i], types, order, ordered, events,
                                     layer_rules.methods_headers(source_root, layer), layers[0])
        out_dir = os.path.join(out_root, "simulation", layer)
        os.makedirs(out_dir, exist_ok=True)
        write_if_changed(os.path.join(out_dir, "GeneratedRecords.h"), "\n".join(header) + "\n")
        write_if_changed(os.path.join(out_dir, "GeneratedRecords.cpp"), "\n".join(src) + "\n")
    header = generate_top(top, layers[-1], types, ordered, events)
    top_dir = os.path.join(out_root, "simulation", top)
    os.makedirs(top_dir, exist_ok=True)
    write_if_changed(os.path.join(top_dir, "GeneratedRecords.h"), "\n".join(header) + "\n")
    write_if_changed(os.path.join(top_dir, "GeneratedTestSupport.h"), test_support(types, order, top) + "\n")
    import signals as signal_rules
    signal_rules.generate(LOADED_SIGNALS, LOADED_ASSETS[1], os.path.join(out_root, "simulation", layers[0]),
                          write_if_changed)
    import registration
    registration.generate(types, layers, top, out_root, write_if_changed)


def test_support(types, order, top):
    """Fill functions for tests: every serialised field gets a valid non-zero value."""
    lines = [
        "// Generated by tools/recordgen from simulation/core/schema. Do not edit.",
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
        if t.group in ("enum", "flags", "framework", "reserved"):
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


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as handle:
            if handle.read() == text:
                return
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("schema_dirs", nargs="+", metavar="SCHEMA_DIR",
                        help="a layer's schema folder, simulation/<layer>/schema")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--table", action="store_true")
    parser.add_argument("--out", help="the generated root: one record header per layer under simulation/<layer>/")
    parser.add_argument("--layers", default="core", help="the layers that hold records, from the lowest up")
    parser.add_argument("--top", default="match", help="the layer that assembles every layer's records")
    parser.add_argument("--source-root", default=".", help="where the layers' *Methods.h headers are found")
    parser.add_argument("--prototypes-out", help="the generated root: one prototype and data-asset header per layer, "
                        "the visitor at the top")
    parser.add_argument("--readers-out", help="write the prototypes' content readers")
    parser.add_argument("--debug-text-out", help="write the records' debug text")
    parser.add_argument("--engine-out", help="write the engine side's adapters and authoring wrappers")
    args = parser.parse_args()
    try:
        types, order, ordered, warnings, events = load(args.schema_dirs)
    except SchemaError as error:
        print(f"recordgen: error: {error}", file=sys.stderr)
        return 1
    for w in warnings:
        print(f"recordgen: warning: {w}", file=sys.stderr)
    layer_list = [layer for layer in args.layers.replace(";", ",").split(",") if layer]
    if args.table:
        import layers as layer_rules
        try:
            layer_rules.place(types, events, LOADED_SIGNALS, FILE_LAYERS, layer_list,
                              layer_rules.find_methods(args.source_root, layer_list))
        except SchemaError as error:
            print(f"recordgen: error: {error}", file=sys.stderr)
            return 1
        for name in ordered:
            t = types[name]
            print(f"{t.group:10} {t.seed:5} {t.size:5}  {name}  {t.layer}")
        for t in events:
            print(f"{t.group:10} {t.seed:5} {t.size:5}  {t.name}  id {t.event_id} {t.raised}")
    if args.check or args.table:
        counts = {g: sum(1 for t in types.values() if t.group == g) for g in GROUPS}
        print("recordgen: " + ", ".join(f"{counts[g]} {g}" for g in GROUPS)
              + f"; {len(warnings)} warnings")
        print(f"recordgen: {len(events)} events, {len(LOADED_SIGNALS)} signals, {len(LOADED_PROTOTYPES)} prototypes, "
              f"{len(LOADED_ASSETS[0])} asset kinds, {len(LOADED_ASSETS[1])} settings records")
    if args.out:
        try:
            generate(types, order, ordered, events, args.out, layer_list, args.top, args.source_root)
        except SchemaError as error:
            print(f"recordgen: error: {error}", file=sys.stderr)
            return 1
    if args.debug_text_out:
        import debugtext
        debugtext.generate(types, args.debug_text_out, write_if_changed)
    if args.prototypes_out or args.readers_out:
        import prototypes as prototype_rules
        import assets as asset_rules
        import enginedata as engine_rules
        assets, settings = LOADED_ASSETS
        if args.prototypes_out:
            # One prototype and data-asset part per layer, under the generated root.
            import layers as layer_rules
            try:
                layer_rules.place(types, events, LOADED_SIGNALS, FILE_LAYERS, layer_list,
                                  layer_rules.find_methods(args.source_root, layer_list))
                prototype_rules.place(LOADED_PROTOTYPES, types, layer_list)
                asset_rules.place(assets, settings, types, LOADED_PROTOTYPES, layer_list, FILE_LAYERS)
            except SchemaError as error:
                print(f"recordgen: error: {error}", file=sys.stderr)
                return 1
            prototype_rules.generate_prototypes(LOADED_PROTOTYPES, types, layer_list, args.top, args.prototypes_out,
                                                write_if_changed)
            asset_rules.generate_assets(assets, settings, types, LOADED_PROTOTYPES, layer_list, args.top,
                                        args.prototypes_out, write_if_changed)
            engine_rules.generate_visitor(LOADED_PROTOTYPES, types, os.path.join(args.prototypes_out, "simulation", args.top),
                                          write_if_changed)
        if args.readers_out:
            prototype_rules.generate_readers(LOADED_PROTOTYPES, types, args.readers_out, write_if_changed)
            asset_rules.generate_asset_readers(assets, settings, args.readers_out, write_if_changed)
            engine_rules.generate_writers(LOADED_PROTOTYPES, types, args.readers_out, write_if_changed)
    if args.engine_out:
        import enginedata as engine_rules
        try:
            engine_rules.generate_engine(LOADED_PROTOTYPES, LOADED_ADAPTERS, types, args.engine_out, write_if_changed)
        except SchemaError as error:
            print(f"recordgen: error: {error}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
