#!/usr/bin/env python3
"""Refuses an include that points up the simulation's layer table.

Usage: check_layers.py --root ROOT --layers L1,L2,... [--known FILE] [--stamp FILE]

Layers are folders under simulation/ (a layer named a/b is the folder simulation/a/b and wins over
simulation/a), listed from the lowest up; platform/ sits below all of them. A file of a layer may
include files of its own layer and of the layers below, never of a layer above. Generated headers
(simulation/<layer>/Generated*.h under the build tree) belong to the layer their path names. A
layer that needs what a layer above holds reaches it through a hook the layer above installs.
--known lists the upward includes still to be removed ('file -> header' a line); any other upward
include fails, and so does a listed one that no longer exists.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

def layer_of(path, layers):
    """The layer a simulation path belongs to (the longest matching folder), or None."""
    if path.startswith("platform/"):
        return "platform"
    best = None
    for layer in layers:
        prefix = f"simulation/{layer}/"
        if path.startswith(prefix) and (best is None or len(layer) > len(best)):
            best = layer
    return best


def rank(layer, layers):
    return -1 if layer == "platform" else layers.index(layer)


def upward_includes(root, layers):
    """Every (file, header) where the header's layer sits above the file's."""
    found = []
    for folder in ("platform", "simulation"):
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
                own = layer_of(path, layers)
                if own is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8") as handle:
                    for line in handle:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(1)
                        target = layer_of(header, layers)
                        if header.startswith("tools/") or header.startswith("tests/"):
                            found.append((path, header))
                        elif target is not None and rank(target, layers) > rank(own, layers):
                            found.append((path, header))
    return sorted(found)


def read_known(path):
    known = set()
    if path is None:
        return known
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            parts = [p.strip() for p in line.split("->")]
            if len(parts) != 2 or not all(parts):
                raise SystemExit(f"{path}:{number}: expected 'file -> header'")
            known.add((parts[0], parts[1]))
    return known


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True)
    parser.add_argument("--layers", required=True)
    parser.add_argument("--known")
    parser.add_argument("--stamp")
    args = parser.parse_args()
    layers = [layer for layer in args.layers.replace(";", ",").split(",") if layer]
    found = upward_includes(args.root, layers)
    known = read_known(args.known)
    errors = [f"{file}: includes {header}, a layer above its own" for file, header in found if (file, header) not in known]
    stale = sorted(known - set(found))
    errors += [f"{args.known}: '{file} -> {header}' no longer exists: take it off the list" for file, header in stale]
    if errors:
        print("\n".join(f"check_layers: error: {e}" for e in errors), file=sys.stderr)
        print(f"check_layers: layers from the lowest: platform, {', '.join(layers)}", file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as handle:
            handle.write(f"{len(found)} known upward includes\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
