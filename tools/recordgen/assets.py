"""Data assets: read-only settings records shared by every frame.

`asset Kind` declares a data-asset kind and `settings Name` a plain record nested in assets. The
generator emits a C++ class per kind (deriving lockstep::Asset, with its KindName), a struct per
settings record, and the content readers that fill them from JSON.
"""

import os
import re
from fractions import Fraction

from recordgen import BUILTIN_VALUES, INT_KINDS, SchemaError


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


def generate_assets(assets, settings, types, prototypes, out_dir, write):
    h = ["// Generated by tools/recordgen from simulation/core/schema. Do not edit.",
         "#pragma once", "", "#include <cstdint>", "#include <string>", "#include <vector>", "",
         "#include \"platform/lockstep/AssetDatabase.h\"",
         "#include \"simulation/definitions/GeneratedPrototypes.h\"", "", "namespace sim {", ""]
    for name in sorted(settings):
        h.append(f"struct {name};")
    h.append("")
    for name in ordered_settings(settings):
        h.append(f"struct {name} {{")
        for field, type_text, _ in settings[name].asset_fields:
            h.append(field_line(settings[name], field, type_text, types, settings, prototypes))
        h.append("};")
        h.append("")
    for name in ordered_assets(assets):
        t = assets[name]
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
            h.append(field_line(t, field, type_text, types, settings, prototypes))
        h.append("};")
        h.append("")
    h.append("}  // namespace sim")
    os.makedirs(out_dir, exist_ok=True)
    write(os.path.join(out_dir, "GeneratedAssets.h"), "\n".join(h) + "\n")


def generate_asset_readers(assets, settings, out_dir, write):
    h = ["// Generated by tools/recordgen from simulation/core/schema. Do not edit.",
         "#pragma once", "", "#include <map>", "#include <memory>", "#include <string>", "",
         "#include <nlohmann/json.hpp>", "",
         "#include \"simulation/definitions/GeneratedAssets.h\"",
         "#include \"simulation/definitions/authoring/GeneratedPrototypeReaders.h\"",
         "#include \"simulation/definitions/authoring/JsonReader.h\"", "", "namespace sim {", ""]
    for name in sorted(settings):
        h.append(f"void ReadPrototype(const nlohmann::json& json, {name}& settings, authoring::JsonReader& reader);")
    h.append("")
    h.append("namespace authoring {")
    h.append("using AssetReader = std::unique_ptr<lockstep::Asset> (*)(const nlohmann::json&, JsonReader&);")
    h.append("// The reader of every declared asset kind, by kind name. A reader skips \"kind\", \"name\" and \"id\".")
    h.append("[[nodiscard]] const std::map<std::string, AssetReader>& GeneratedAssetReaders();")
    h.append("// The declared base kind of a kind; empty for a kind without one.")
    h.append("[[nodiscard]] std::string_view GeneratedAssetBaseKind(std::string_view kind);")
    h.append("}  // namespace authoring")
    h.append("")
    h.append("}  // namespace sim")
    c = ["// Generated by tools/recordgen from simulation/core/schema. Do not edit.",
         "#include \"simulation/definitions/authoring/GeneratedAssetReaders.h\"", "", "namespace sim {", ""]

    def body(target, fields, skip_header):
        out = ["  if (!reader.ExpectObject(json)) return;" if not skip_header else "",
               "  for (auto it = json.begin(); it != json.end(); ++it) {",
               "    const std::string& key = it.key();"]
        if skip_header:
            out.append("    if (key == \"kind\" || key == \"name\" || key == \"id\") continue;")
        out.append("    const auto scope = reader.Enter(key);")
        first = True
        for field, _, _ in fields:
            out.append(f"    {'if' if first else '} else if'} (key == \"{field}\") {{")
            out.append(f"      reader.Read(*it, {target}.{field});")
            first = False
        if fields:
            out.append("    } else {")
            out.append("      reader.UnknownField(key);")
            out.append("    }")
        else:
            out.append("    reader.UnknownField(key);")
        out.append("  }")
        return [line for line in out if line]

    for name in sorted(settings):
        c.append(f"void ReadPrototype(const nlohmann::json& json, {name}& settings, authoring::JsonReader& reader) {{")
        c.extend(body("settings", settings[name].asset_fields, False))
        if not settings[name].asset_fields:
            c.append("  (void)settings;")
        c.append("}")
        c.append("")
    c.append("namespace authoring {")
    c.append("namespace {")
    for name in sorted(assets):
        c.append(f"std::unique_ptr<lockstep::Asset> Read{name}(const nlohmann::json& json, JsonReader& reader) {{")
        c.append(f"  auto asset = std::make_unique<::sim::{name}>();")
        lines = body("(*asset)", all_fields(assets, name), True)
        c.extend(lines)
        c.append("  return asset;")
        c.append("}")
    c.append("}  // namespace")
    c.append("")
    c.append("const std::map<std::string, AssetReader>& GeneratedAssetReaders() {")
    c.append("  static const std::map<std::string, AssetReader> readers = {")
    for name in sorted(assets):
        c.append(f"      {{\"{name}\", &Read{name}}},")
    c.append("  };")
    c.append("  return readers;")
    c.append("}")
    c.append("")
    c.append("std::string_view GeneratedAssetBaseKind(std::string_view kind) {")
    for name in sorted(assets):
        if assets[name].asset_base is not None:
            c.append(f"  if (kind == \"{name}\") return \"{assets[name].asset_base}\";")
    c.append("  return {};")
    c.append("}")
    c.append("}  // namespace authoring")
    c.append("")
    c.append("}  // namespace sim")
    os.makedirs(out_dir, exist_ok=True)
    write(os.path.join(out_dir, "GeneratedAssetReaders.h"), "\n".join(h) + "\n")
    write(os.path.join(out_dir, "GeneratedAssetReaders.cpp"), "\n".join(c) + "\n")
