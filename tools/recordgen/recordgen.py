#!/usr/bin/env python3
"""Record generator: reads the record schema and emits the C++ records.

Usage:
  recordgen.py --check SCHEMA_DIR...         parse and validate, print a summary
  recordgen.py --table SCHEMA_DIR...         print every type with group, seed, size and layer
  recordgen.py --out OUT_DIR SCHEMA_DIR...   write the generated sources

Each SCHEMA_DIR is a layer's simulation/<layer>/schema folder: its files declare that layer's types.
This module reads the schema (schema.py), lays it out (layout.py), checks it and calls the
generators, each of its own module; the rules each applies are described there and in README.md.
"""

import argparse
import os
import sys

import assets as asset_rules
import debugtext
import enginedata
import layers as layer_rules
import layout
import prototypes as prototype_rules
import readers
import records
import registration
import signals as signal_rules
import testsupport
from schema import GROUPS, Schema, SchemaError, parse_schema_dirs


def load(schema_dirs):
    """The schema of the folders, laid out, seeded and checked."""
    schema = Schema(parse_schema_dirs(schema_dirs))
    layout.lay_out_types(schema)
    prototype_rules.validate(schema.prototypes, schema.types)
    asset_rules.validate(schema.assets, schema.settings, schema.types, schema.prototypes)
    signal_rules.validate(schema.signals, schema.types, schema.settings)
    layout.lay_out_events(schema)
    return schema


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as handle:
            if handle.read() == text:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


def place_layers(schema, layers, source_root):
    """Puts every type and event in its layer, after the layers' *Methods.h headers under source_root."""
    methods = layer_rules.find_methods(source_root, layers)
    layer_rules.place(schema.types, schema.events, schema.signals, layers, methods)
    schema.methods_headers = {layer: layer_rules.methods_headers(source_root, layer) for layer in layers}


def generate_records(schema, out_root, layers, top, source_root, write=write_if_changed):
    """One record header and source per layer, the top's assembly and test support, the signals
    and the component registration."""
    place_layers(schema, layers, source_root)
    records.generate(schema, out_root, layers, top, write)
    testsupport.generate(schema, out_root, top, write)
    signal_rules.generate(schema.signals, schema.settings, os.path.join(out_root, "simulation", layers[0]), write)
    registration.generate(schema.types, layers, top, out_root, write)


def generate_prototypes(schema, out_root, layers, top, source_root, write=write_if_changed):
    """One prototype and data-asset part per layer under the generated root, and the visitor at the top."""
    place_layers(schema, layers, source_root)
    prototype_rules.place(schema.prototypes, schema.types, layers)
    asset_rules.place(schema.assets, schema.settings, schema.types, schema.prototypes, layers)
    prototype_rules.generate_prototypes(schema.prototypes, schema.types, layers, top, out_root, write)
    asset_rules.generate_assets(schema.assets, schema.settings, schema.types, schema.prototypes, layers, top,
                                out_root, write)
    enginedata.generate_visitor(schema.prototypes, schema.types, os.path.join(out_root, "simulation", top), write)


def generate_readers(schema, out_dir, write=write_if_changed):
    """The content readers and the prototypes' writers."""
    readers.generate_readers(schema.prototypes, schema.types, out_dir, write)
    readers.generate_asset_readers(schema.assets, schema.settings, out_dir, write)
    readers.generate_writers(schema.prototypes, schema.types, out_dir, write)


def print_table(schema):
    for name in schema.ordered:
        t = schema.types[name]
        print(f"{t.group:10} {t.seed:5} {t.size:5}  {name}  {t.layer}")
    for t in schema.events:
        print(f"{t.group:10} {t.seed:5} {t.size:5}  {t.name}  id {t.event_id} {t.raised}")


def print_summary(schema):
    counts = {g: sum(1 for t in schema.types.values() if t.group == g) for g in GROUPS}
    print("recordgen: " + ", ".join(f"{counts[g]} {g}" for g in GROUPS) + f"; {len(schema.warnings)} warnings")
    print(f"recordgen: {len(schema.events)} events, {len(schema.signals)} signals, {len(schema.prototypes)} prototypes, "
          f"{len(schema.assets)} asset kinds, {len(schema.settings)} settings records")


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
    layer_list = [layer for layer in args.layers.replace(";", ",").split(",") if layer]
    try:
        schema = load(args.schema_dirs)
        for w in schema.warnings:
            print(f"recordgen: warning: {w}", file=sys.stderr)
        if args.table:
            place_layers(schema, layer_list, args.source_root)
            print_table(schema)
        if args.check or args.table:
            print_summary(schema)
        if args.out:
            generate_records(schema, args.out, layer_list, args.top, args.source_root)
        if args.debug_text_out:
            debugtext.generate(schema.types, args.debug_text_out, write_if_changed)
        if args.prototypes_out:
            generate_prototypes(schema, args.prototypes_out, layer_list, args.top, args.source_root)
        if args.readers_out:
            generate_readers(schema, args.readers_out)
        if args.engine_out:
            enginedata.generate_engine(schema.prototypes, schema.adapters, schema.types, args.engine_out,
                                       write_if_changed)
    except SchemaError as error:
        print(f"recordgen: error: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
