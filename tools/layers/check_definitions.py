#!/usr/bin/env python3
"""Refuses a function that one simulation layer defines and another layer's headers declare.

Usage: check_definitions.py --root ROOT --build BUILD --layers L1,L2,...

The include check and the link checks keep calls pointing down the layers; this check keeps every
declaration in the layer that defines it, so reading a call leads to its code: a header of a lower
layer that declares what a higher layer defines (a Frame member defined in the rules, a record's
operations spread over two layers) would let lower code name a function it may never call. For each
layer's library (BUILD/simulation/libsimulation_<layer>.a, the top's libsimulation.a) it lists the
functions the library defines (strong symbols, from nm) and checks:
- a member of `sim::Frame` is defined by core, which declares the class;
- an operation of `sim::RecordMethods<T>` is defined by the layer whose *Methods.h specialises it;
- any other function of namespace sim is declared in a header of its own layer (the generated
  headers of the layer included) whenever a header of another layer declares a function of that
  name in that namespace.
"""

import argparse
import glob
import os
import re
import subprocess
import sys

DECLARED = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
NAMESPACE = re.compile(r"namespace\s+(?:sim::)?([A-Za-z_]\w*)\s*\{")
METHODS = re.compile(r"struct\s+RecordMethods<(\w+)>")
COMMENT = re.compile(r"//[^\n]*")


def headers_of(root, build, layer):
    """The layer's own headers and its generated ones."""
    paths = glob.glob(os.path.join(root, "simulation", layer, "*.h"))
    paths += glob.glob(os.path.join(build, "generated", "simulation", layer, "*.h"))
    return paths


def index_headers(root, build, layers):
    """Per layer: the names it declares by namespace ('' for sim itself) and the records whose
    operations it specialises."""
    names, methods = {}, {}
    for layer in layers:
        names[layer], methods[layer] = set(), set()
        for path in headers_of(root, build, layer):
            with open(path, encoding="utf-8") as handle:
                text = COMMENT.sub("", handle.read())
            methods[layer].update(METHODS.findall(text))
            spaces = [""] + NAMESPACE.findall(text)
            for name in DECLARED.findall(text):
                for space in spaces:
                    names[layer].add((space, name))
    return names, methods


def defined_functions(archive):
    """Demangled names of the functions the archive defines (strong text symbols)."""
    out = subprocess.run(["nm", "-C", "--defined-only", archive], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] == "T":
            found.append(parts[2])
    return found


def problems(root, build, layers):
    names, methods = index_headers(root, build, layers)
    found = []
    for layer in layers:
        archive = os.path.join(build, "simulation", "libsimulation.a" if layer == "match" else f"libsimulation_{layer}.a")
        if not os.path.exists(archive):
            continue
        for symbol in defined_functions(archive):
            if not symbol.startswith("sim::") or "(anonymous namespace)" in symbol or "{lambda" in symbol:
                continue
            if symbol.startswith("sim::Frame::"):
                if layer != "core":
                    found.append(f"{layer} defines {symbol}, a member of the Frame core declares")
                continue
            m = re.match(r"sim::RecordMethods<sim::(\w+)>::", symbol)
            if m:
                owners = [other for other in layers if m.group(1) in methods[other]]
                if owners and layer not in owners:
                    found.append(f"{layer} defines {symbol}, an operation {owners[0]} declares")
                continue
            m = re.match(r"sim::(?:([A-Za-z_]\w*)::)?([A-Za-z_]\w*)\(", symbol)
            if not m:
                continue
            key = (m.group(1) or "", m.group(2))
            if key in names[layer]:
                continue
            elsewhere = [other for other in layers if other != layer and key in names[other]]
            if elsewhere:
                found.append(f"{layer} defines {symbol}, which only {', '.join(elsewhere)} declares")
    return found


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--layers", required=True)
    args = parser.parse_args(argv)
    layers = [layer for layer in args.layers.split(",") if "/" not in layer and layer != "authoring"]
    found = problems(args.root, args.build, layers)
    for problem in found:
        print(f"check_definitions: {problem}", file=sys.stderr)
    if found:
        print(f"check_definitions: {len(found)} definitions outside the layer that declares them", file=sys.stderr)
        return 1
    print(f"check_definitions: every function is declared by the layer that defines it ({', '.join(layers)})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
