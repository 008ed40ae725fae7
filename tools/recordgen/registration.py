"""Component registration: the kinds' table in the lowest layer, one registration function per layer
that holds components, and their assembly at the top.

The lowest layer cannot see the records of the layers above, yet the frame's component registry
must hold every kind at its fixed type id (registration position - 1). So:
  * `simulation/<lowest>/GeneratedComponentKinds.h` lists every kind by type id with its name, size,
    alignment and singleton flag: enough to keep a kind's place when its layer is not linked, and to
    check a registration against the schema;
  * `simulation/<layer>/GeneratedComponents.{h,cpp}` registers the layer's own components
    (`Register<Layer>Components(ComponentTable&)`), compiled into the layer's library so the
    trampolines see the layer's records and operations;
  * `simulation/<top>/GeneratedComponents.{h,cpp}` registers every layer's, from the lowest up, then
    the handle checks of the kinds that hold handles: a list of a lower layer's record may hold a
    type of a layer above, so only the top sees every list a kind reaches.
"""

import os

from layout import holds_handles
from prototypes import prototypes_header, registration_name
from schema import GENERATED_NOTE, SchemaError, components_by_position, framework_components


def function_name(layer):
    return "Register" + "".join(part[:1].upper() + part[1:] for part in layer.replace("/", "_").split("_")) + "Components"


def kinds_header(components, framework):
    """`framework`: (kind, type id) of the framework's component kinds, which the frame does not hold."""
    lines = [GENERATED_NOTE, "#pragma once", "", "#include <cstddef>", "#include <cstdint>", "", "namespace sim {", "",
             "// What the lowest layer knows of a component kind it may not see.",
             "struct ComponentKindInfo {",
             "  const char* Name;",
             "  std::int32_t Size;",
             "  std::int32_t Alignment;",
             "  bool Singleton;",
             "};",
             "",
             f"inline constexpr std::size_t ComponentKindCount = {len(components)};",
             "// Every component kind of every layer, by type id.",
             "inline constexpr ComponentKindInfo ComponentKinds[ComponentKindCount] = {"]
    for t in components:
        lines.append(f"    {{\"{t.name}\", {t.size}, {t.align}, {'true' if t.singleton else 'false'}}},")
    lines += ["};", "",
              "// Type ids by kind name: a layer may ask whether an entity has a component of a layer above",
              "// (EntityStore::HasComponent) without seeing, or reading, its record.",
              "namespace ComponentIds {"]
    if framework:
        lines.append("// The framework's own kinds, which the match frame does not hold: below 0, before the game's.")
    for t, type_id in framework:
        lines.append(f"inline constexpr std::int32_t {t.name} = {type_id};")
    for i, t in enumerate(components):
        lines.append(f"inline constexpr std::int32_t {t.name} = {i};")
    lines += ["}  // namespace ComponentIds", "", "}  // namespace sim"]
    return "\n".join(lines) + "\n"


def layer_files(layer, components):
    name = function_name(layer)
    header = [GENERATED_NOTE, "#pragma once", "", "namespace sim {", "", "class ComponentTable;", "",
              f"// Registers {layer}'s {len(components)} component kinds at their type ids.",
              f"void {name}(ComponentTable& table);", "", "}  // namespace sim"]
    src = [GENERATED_NOTE, f"#include \"simulation/{layer}/GeneratedComponents.h\"", "",
           "#include \"simulation/core/ComponentTable.h\"",
           f"#include \"simulation/{layer}/GeneratedRecords.h\"", "", "namespace sim {", "",
           f"void {name}(ComponentTable& table) {{"]
    if not components:
        src.append("  (void)table;")
    for t in components:
        src.append(f"  table.Add<{t.name}>();")
    src += ["}", "", "}  // namespace sim"]
    return "\n".join(header) + "\n", "\n".join(src) + "\n"


def top_files(top, layers, checked):
    """`checked`: the components holding handles, whose handle checks are registered here."""
    header = [GENERATED_NOTE, "#pragma once", "", "namespace sim {", "", "class ComponentTable;", "",
              "// Registers every layer's component kinds, from the lowest up, then their prototypes'",
              "// materialisers and the kinds' handle checks.",
              f"void {function_name(top)}(ComponentTable& table);", "", "}  // namespace sim"]
    src = [GENERATED_NOTE, f"#include \"simulation/{top}/GeneratedComponents.h\"", "",
           "#include \"simulation/core/ComponentTable.h\"", f"#include \"simulation/{top}/GeneratedRecords.h\""]
    src += [f"#include \"simulation/{layer}/GeneratedComponents.h\"" for layer in layers]
    src += [f"#include \"{prototypes_header(layer, layers)}\"" for layer in layers]
    src += ["", "namespace sim {", "", f"void {function_name(top)}(ComponentTable& table) {{"]
    src += [f"  {function_name(layer)}(table);" for layer in layers]
    src += [f"  {registration_name(layer)}(table);" for layer in layers]
    src += [f"  table.AddHandleCheck<{t.name}>();" for t in checked]
    src += ["}", "", "}  // namespace sim"]
    return "\n".join(header) + "\n", "\n".join(src) + "\n"


def generate(types, layers, top, out_root, write):
    """Writes the kinds' table, each layer's registration and the top's. Types carry their layer."""
    components = components_by_position(types)
    for expected, t in enumerate(components, 1):
        if t.position != expected:
            raise SchemaError(f"{t.where}: component positions must run 1..{len(components)} without gaps; "
                              f"{t.name} has {t.position} where {expected} is free")

    def out(layer, name, text):
        write(os.path.join(out_root, "simulation", layer, name), text)

    out(layers[0], "GeneratedComponentKinds.h", kinds_header(components, framework_components(types)))
    for layer in layers:
        header, src = layer_files(layer, [t for t in components if t.layer == layer])
        out(layer, "GeneratedComponents.h", header)
        out(layer, "GeneratedComponents.cpp", src)
    header, src = top_files(top, layers, [t for t in components if holds_handles(t, types)])
    out(top, "GeneratedComponents.h", header)
    out(top, "GeneratedComponents.cpp", src)
