"""Data assets: read-only settings records shared by every frame.

`asset Kind` declares a data-asset kind and `settings Name` a plain record nested in assets. The
generator emits a C++ class per kind (deriving lockstep::Asset, with its KindName) and a struct per
settings record, one header per layer; their content readers are readers.py's.
"""

import re
from fractions import Fraction

from prototypes import declare_raised, layer_dir, prototypes_header, write_part
from schema import BUILTIN_VALUES, GENERATED_NOTE, INT_KINDS, SchemaError


def parse_type(text):
    """(base, is_array) of a field type such as `UnitBehavior_Ability[]`."""
    m = re.fullmatch(r"([A-Za-z0-9_]+)(\[\])?", text)
    if not m:
        raise SchemaError(f"'{text}' is not an asset field type")
    return m.group(1), m.group(2) is not None


def base_cpp(base, types, settings, prototypes):
    if base in INT_KINDS:
        return INT_KINDS[base][0]
    if base == "bool":
        return "bool"
    if base == "text":
        return "std::string"
    if base in BUILTIN_VALUES:
        return BUILTIN_VALUES[base][0]
    if base in settings:
        return f"::sim::{base}"
    t = types.get(base)
    if t is None:
        raise SchemaError(f"unknown type '{base}'")
    if t.group in ("enum", "flags", "assetref"):
        return f"::sim::{base}"
    if t.group in ("record", "union", "component"):
        if base not in prototypes:
            raise SchemaError(f"'{base}' has no prototype, so assets cannot author it")
        return f"::sim::{base}_Prototype"
    raise SchemaError(f"'{base}' cannot be an asset field")


def field_cpp(type_text, types, settings, prototypes):
    base, is_array = parse_type(type_text)
    cpp = base_cpp(base, types, settings, prototypes)
    return f"std::vector<{cpp}>" if is_array else cpp


def default_cpp(base, text, types):
    """The C++ initialiser of a field's `default=` text: a boolean, an integer, a decimal fixed-point
    number or an enumeration member."""
    if base == "bool" and text in ("true", "false"):
        return text
    if base in INT_KINDS and re.fullmatch(r"-?[0-9]+", text):
        return text
    if base == "FixedPoint" and re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", text):
        value = Fraction(text) * 65536
        if value.denominator != 1:
            raise SchemaError(f"default {text} is not exact in fixed point")
        return f"lockstep::FixedPoint::FromRaw({value.numerator})"
    t = types.get(base)
    if t is not None and t.group == "enum" and any(member == text for member, _ in t.values):
        return f"::sim::{base}::{text}"
    raise SchemaError(f"'{text}' is not a default of type {base}")


def field_line(t, field, type_text, types, settings, prototypes):
    init = ""
    if field in t.asset_defaults:
        init = default_cpp(parse_type(type_text)[0], t.asset_defaults[field], types)
    return f"  {field_cpp(type_text, types, settings, prototypes)} {field}{{{init}}};"


def validate(assets, settings, types, prototypes):
    errors = []
    for t in list(assets.values()) + list(settings.values()):
        names = set()
        for name, type_text, where in t.asset_fields:
            if name in names:
                errors.append(f"{where}: field '{name}' repeated in {t.name}")
            names.add(name)
            try:
                field_cpp(type_text, types, settings, prototypes)
                if name in t.asset_defaults:
                    if parse_type(type_text)[1]:
                        raise SchemaError("an array takes no default")
                    default_cpp(parse_type(type_text)[0], t.asset_defaults[name], types)
            except SchemaError as error:
                errors.append(f"{where}: {t.name}.{name}: {error}")
    for t in assets.values():
        if t.asset_base is not None and t.asset_base not in assets:
            errors.append(f"{t.where}: base kind '{t.asset_base}' of {t.name} is not an asset kind")
    for name in settings:
        if name in types or name in assets:
            errors.append(f"{settings[name].where}: settings '{name}' has the name of another type")
    if errors:
        raise SchemaError("\n".join(errors))


def ordered_settings(settings):
    order, state = [], {}

    def visit(name):
        if state.get(name) == "done":
            return
        if state.get(name) == "busy":
            raise SchemaError(f"settings '{name}' holds itself")
        state[name] = "busy"
        for _, type_text, _ in settings[name].asset_fields:
            base, is_array = parse_type(type_text)
            # Arrays too: std::vector needs its element complete where the holder is defined.
            if base in settings:
                visit(base)
        state[name] = "done"
        order.append(name)

    for name in sorted(settings):
        visit(name)
    return order


def ordered_assets(assets):
    """Kinds with their base kinds first."""
    order, seen = [], set()

    def visit(name):
        if name in seen:
            return
        seen.add(name)
        base = assets[name].asset_base
        if base is not None:
            visit(base)
        order.append(name)

    for name in sorted(assets):
        visit(name)
    return order


def all_fields(assets, name):
    """The kind's fields after its base kind's."""
    t = assets[name]
    inherited = all_fields(assets, t.asset_base) if t.asset_base is not None else []
    return inherited + list(t.asset_fields)


def holder_layer(t, layers):
    """An asset kind's or settings record's layer: its schema file's; a file of a layer that holds no
    records (as definitions) puts it in the lowest."""
    return t.file_layer if t.file_layer in layers else layers[0]


def place(assets, settings, types, prototypes, layers):
    """Sets each kind's and settings record's layer. An array of prototypes of a layer above becomes
    a raised list; any other field of a layer above, or a base kind above, is refused."""
    rank = {layer: i for i, layer in enumerate(layers)}
    for t in list(assets.values()) + list(settings.values()):
        t.layer = holder_layer(t, layers)
        t.raised = set()

    def layer_of(base):
        if base in settings:
            return settings[base].layer
        if base in prototypes:
            return prototypes[base].layer
        return getattr(types.get(base), "layer", None) or layers[0]

    errors = []
    for t in list(assets.values()) + list(settings.values()):
        for name, type_text, where in t.asset_fields:
            base, is_array = parse_type(type_text)
            above = layer_of(base)
            if rank[above] <= rank[t.layer]:
                continue
            if is_array and base in prototypes:
                t.raised.add(name)
            else:
                errors.append(f"{where}: {t.name}.{name} of layer {t.layer} holds '{base}' of layer {above}; "
                              "only an array of prototypes may hold a layer above")
        if getattr(t, "asset_base", None) is not None and t.asset_base in assets:
            if rank[assets[t.asset_base].layer] > rank[t.layer]:
                errors.append(f"{t.where}: {t.name} of layer {t.layer} derives {t.asset_base} of a layer above")
    if errors:
        raise SchemaError("\n".join(errors))


def raised_field_line(field, type_text):
    base, _ = parse_type(type_text)
    return f"  ::sim::RaisedPrototypeList<::sim::{base}_Prototype, ::sim::{base}> {field}{{}};"


def generate_assets(assets, settings, types, prototypes, layers, top, out_root, write):
    """One data-asset header per layer, each including the layer below and its layer's prototypes;
    the top's includes the highest. Call place() first."""
    def line(t, field, type_text):
        if field in getattr(t, "raised", ()):
            return raised_field_line(field, type_text)
        return field_line(t, field, type_text, types, settings, prototypes)

    def header_of(layer):
        return f"simulation/{layer_dir(layer, layers)}/GeneratedAssets.h"

    for index, layer in enumerate(layers):
        h = [GENERATED_NOTE, "#pragma once", "", "#include <cstdint>", "#include <string>", "#include <vector>", "",
             "#include \"platform/lockstep/AssetDatabase.h\""]
        if index:
            h.append(f"#include \"{header_of(layers[index - 1])}\"")
        h += [f"#include \"{prototypes_header(layer, layers)}\"", "", "namespace sim {", ""]
        own_settings = [n for n in sorted(settings) if settings[n].layer == layer]
        for name in own_settings:
            h.append(f"struct {name};")
        raised = sorted({parse_type(tt)[0] for t in list(assets.values()) + list(settings.values()) if t.layer == layer
                         for f, tt, _ in t.asset_fields if f in t.raised})
        declare_raised(raised, h)
        h.append("")
        for name in ordered_settings(settings):
            if settings[name].layer != layer:
                continue
            h.append(f"struct {name} {{")
            for field, type_text, _ in settings[name].asset_fields:
                h.append(line(settings[name], field, type_text))
            h.append("};")
            h.append("")
        for name in ordered_assets(assets):
            t = assets[name]
            if t.layer != layer:
                continue
            base = f"::sim::{t.asset_base}" if t.asset_base is not None else "lockstep::Asset"
            h.append(f"class {name} : public {base} {{")
            h.append(" public:")
            h.append(f"  static constexpr const char* KindName = \"{name}\";")
            h.append("  [[nodiscard]] const char* Kind() const override { return KindName; }")
            h.append("  [[nodiscard]] bool IsKind(std::string_view kind) const override {")
            if t.asset_base is not None:
                h.append(f"    return kind == KindName || {base}::IsKind(kind);")
            else:
                h.append("    return kind == KindName;")
            h.append("  }")
            for field, type_text, _ in t.asset_fields:
                h.append(line(t, field, type_text))
            h.append("};")
            h.append("")
        h.append("}  // namespace sim")
        write_part(out_root, layer_dir(layer, layers), "GeneratedAssets.h", h, write)
    write_part(out_root, top, "GeneratedAssets.h",
               [GENERATED_NOTE, "// Every layer's data assets.", "#pragma once", "", f"#include \"{header_of(layers[-1])}\""], write)
