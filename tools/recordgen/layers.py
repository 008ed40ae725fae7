"""Places every generated type in a layer of the simulation, for one record header per layer.

A schema file's folder names its layer (simulation/units/schema/ holds units' declarations).
A type belongs to its file's layer, unless:
  * its operations are written by hand (a `RecordMethods<T>` specialisation in a `*Methods.h` header
    of a layer's folder): then it belongs to that layer;
  * a type of a lower layer holds it (a field, an array, a list or dictionary element, a union
    member), or a signal carries it (signals are raised from every layer and live in the lowest):
    then it moves down to the holder's layer, with whatever it holds.
A component declared `fields Layer` keeps its operations' layer, and its fields record is emitted in
that lower layer, which then holds what the fields hold.
An event belongs to the highest layer of its fields' types (the kinds' table stays in the lowest).
A type with hand-written operations that a lower layer must hold by value is refused: its operations
become free functions of its layer, or the holder moves up. A list or dictionary of such a type
stores only a handle: the holder's header names the element type (declares it) and the element
stays in its own layer.
"""

import glob
import os
import re

from layout import dependencies
from schema import SchemaError, fields_name

METHODS = re.compile(r"^\s*struct\s+RecordMethods<([A-Za-z_][A-Za-z0-9_]*)>", re.MULTILINE)


def find_methods(source_root, layers):
    """{type name: (layer, header path)} for every RecordMethods specialisation of a layer's folder."""
    found = {}
    for layer in layers:
        for path in sorted(glob.glob(os.path.join(source_root, "simulation", layer, "*Methods.h"))):
            relative = os.path.relpath(path, source_root).replace(os.sep, "/")
            with open(path, encoding="utf-8") as handle:
                for name in METHODS.findall(handle.read()):
                    if name in found and found[name][0] != layer:
                        raise SchemaError(f"{relative}: RecordMethods<{name}> is also specialised in {found[name][1]}")
                    found[name] = (layer, relative)
    return found


def methods_headers(source_root, layer):
    """The layer's headers that specialise RecordMethods, for its record header to include."""
    found = []
    for path in sorted(glob.glob(os.path.join(source_root, "simulation", layer, "*Methods.h"))):
        with open(path, encoding="utf-8") as handle:
            if METHODS.search(handle.read()):
                found.append(os.path.relpath(path, source_root).replace(os.sep, "/"))
    return found


def place(types, events, signals, layers, methods):
    """Sets t.layer on every type and event."""
    rank = {layer: i for i, layer in enumerate(layers)}
    lowest = layers[0]
    for name, t in types.items():
        if name in methods:
            t.layer = methods[name][0]
        else:
            t.layer = t.file_layer or lowest  # built-in types: the lowest
        if t.layer not in rank:
            raise SchemaError(f"{t.where}: layer '{t.layer}' is not one of {', '.join(layers)}")
    for name in methods:
        if name not in types:
            raise SchemaError(f"{methods[name][1]}: RecordMethods<{name}> names no generated record")
    check_fields_layers(types, methods, layers)

    held = {}
    for name, t in types.items():
        by_value, elements = dependencies(t, types)
        t.named_above = sorted(e for e in elements if e in methods)
        held[name] = sorted(by_value | (elements - set(methods)))
    carried = set()
    for t in signals:
        carried.update(p[1].rstrip("*&") for p in t.parameters if p[1].rstrip("*&") in types)

    def lower(name, layer, holder):
        t = types[name]
        if rank[t.layer] <= rank[layer]:
            return
        if name in methods:
            raise SchemaError(
                f"{t.where}: {name} has hand-written operations in {methods[name][1]} (layer {t.layer}), but "
                f"{holder} of layer {layer} holds it: make its operations free functions of {t.layer}, "
                f"or move {holder} up")
        t.layer = layer
        for d in held[name]:
            lower(d, layer, name)

    for name in sorted(carried):
        lower(name, lowest, "a signal")

    def holder_of(name):
        """The layer holding a type's fields, and the record that holds them there."""
        t = types[name]
        if t.fields_layer is not None:
            return t.fields_layer, fields_name(t)
        return t.layer, name

    changed = True
    while changed:
        changed = False
        for name in sorted(types):
            layer, holder = holder_of(name)
            for d in held[name]:
                if rank[types[d].layer] > rank[layer]:
                    lower(d, layer, holder)
                    changed = True
    for t in events:
        t.layer = max((types[f.base].layer for f in t.fields if f.base in types), key=rank.get, default=lowest)


def check_fields_layers(types, methods, layers):
    """Refuses a `fields Layer` that names no layer, sits on a component that nothing keeps in its
    layer, or is not below the component's own layer."""
    rank = {layer: i for i, layer in enumerate(layers)}
    for name in sorted(types):
        t = types[name]
        if t.fields_layer is None:
            continue
        if t.fields_layer not in rank:
            raise SchemaError(f"{t.where}: fields layer '{t.fields_layer}' of {name} is not one of {', '.join(layers)}")
        if name not in methods:
            raise SchemaError(f"{t.where}: {name} has no hand-written operations to keep it in {t.layer}: declare it in "
                              f"{t.fields_layer}'s schema (simulation/{t.fields_layer}/schema/) instead of 'fields {t.fields_layer}'")
        if rank[t.fields_layer] >= rank[t.layer]:
            raise SchemaError(f"{t.where}: fields layer {t.fields_layer} of {name} is not below its own layer, {t.layer}")
        if fields_name(t) in types:
            raise SchemaError(f"{t.where}: {fields_name(t)}, the fields record of {name}, is already declared at "
                              f"{types[fields_name(t)].where}")
