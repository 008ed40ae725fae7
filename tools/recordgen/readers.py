"""The content readers and writers of authored data, included from the content reader's folder
(AUTHORING): a reader per prototype, settings record and asset kind that fills it from JSON with a
clear error for every bad value, the members of every enumeration by name, and a JSON writer per
prototype, the inverse of its reader.
"""

import os

from assets import all_fields
from prototypes import COMPONENT_GROUPS, component_prototypes
from schema import GENERATED_NOTE

# The folder of the content reader's library, where its generated files are included from.
AUTHORING = "simulation/authoring"


def key_dispatch(keys):
    """The body of a reader's loop over an object's keys: each (key, call) reads its key, any other
    key is refused."""
    if not keys:
        return ["    reader.UnknownField(key);"]
    lines = []
    for index, (key, call) in enumerate(keys):
        lines.append(f"    {'} else if' if index else 'if'} (key == \"{key}\") {{")
        lines.append(f"      {call}")
    return lines + ["    } else {", "      reader.UnknownField(key);", "    }"]


def generate_readers(prototypes, types, out_dir, write):
    names = sorted(prototypes)
    h = [GENERATED_NOTE,
         "#pragma once", "", "#include <memory>", "#include <span>", "#include <string_view>", "",
         "#include <nlohmann/json.hpp>", "",
         "#include \"simulation/match/GeneratedPrototypes.h\"",
         f"#include \"{AUTHORING}/JsonReader.h\"", "", "namespace sim {", ""]
    for name in names:
        h.append(f"void ReadPrototype(const nlohmann::json& json, {name}_Prototype& prototype, authoring::JsonReader& reader);")
    h.append("")
    h.append("namespace authoring {")
    h.append("// The component prototype of the named component kind read from JSON; null for an unknown kind.")
    h.append("[[nodiscard]] std::unique_ptr<ComponentPrototypeBase> ReadComponentPrototype(std::string_view component, const nlohmann::json& json, JsonReader& reader);")
    h.append("}  // namespace authoring")
    h.append("")
    enums = sorted(n for n, t in types.items() if t.group in ("enum", "flags"))
    for e in enums:
        h.append(f"[[nodiscard]] std::span<const authoring::EnumMember> EnumMembersOf(const ::sim::{e}*);")
    h.append("")
    h.append("}  // namespace sim")
    c = [GENERATED_NOTE,
         f"#include \"{AUTHORING}/GeneratedPrototypeReaders.h\"", "", "namespace sim {", ""]
    for e in enums:
        t = types[e]
        flags = "true" if t.group == "flags" else "false"
        c.append(f"std::span<const authoring::EnumMember> EnumMembersOf(const ::sim::{e}*) {{")
        c.append("  static constexpr authoring::EnumMember members[] = {")
        for member, value in t.values:
            c.append(f"      {{\"{member}\", {value}, {flags}}},")
        if not t.values:
            c.append(f"      {{\"\", 0, {flags}}},")
        c.append("  };")
        c.append("  return members;")
        c.append("}")
    c.append("")
    for name in names:
        t = prototypes[name]
        target = types[name]
        c.append(f"void ReadPrototype(const nlohmann::json& json, {name}_Prototype& prototype, authoring::JsonReader& reader) {{")
        c.append("  if (!reader.ExpectObject(json)) return;")
        c.append("  for (auto it = json.begin(); it != json.end(); ++it) {")
        c.append("    const std::string& key = it.key();")
        c.append("    const auto scope = reader.Enter(key);")
        keys = []
        if target.group == "union":
            keys.append(("Tag", "reader.ReadTag(*it, prototype.Tag);"))
            for member, _, _ in target.decl_members:
                keys.append((member, f"reader.Read(*it, prototype.{member});"))
        for a in t.fields:
            keys.append((a.name, reader_call(a, prototypes, types)))
        for extra, _ in t.authored_only:
            keys.append((extra, f"reader.Read(*it, prototype.{extra});"))
        c.extend(key_dispatch(keys))
        c.append("  }")
        if not keys:
            c.append("  (void)prototype;")
        c.append("}")
        c.append("")
    c.append("namespace authoring {")
    c.append("std::unique_ptr<ComponentPrototypeBase> ReadComponentPrototype(std::string_view component, const nlohmann::json& json, JsonReader& reader) {")
    for name in names:
        if types[name].group not in COMPONENT_GROUPS:
            continue
        c.append(f"  if (component == \"{name}\") {{")
        c.append(f"    auto prototype = std::make_unique<{name}_Prototype>();")
        c.append("    ReadPrototype(json, *prototype, reader);")
        c.append("    return prototype;")
        c.append("  }")
    c.append("  return nullptr;")
    c.append("}")
    c.append("}  // namespace authoring")
    c.append("")
    c.append("}  // namespace sim")
    write(os.path.join(out_dir, "GeneratedPrototypeReaders.h"), "\n".join(h) + "\n")
    write(os.path.join(out_dir, "GeneratedPrototypeReaders.cpp"), "\n".join(c) + "\n")


def reader_call(a, prototypes, types):
    return f"reader.Read(*it, prototype.{a.name});"


def generate_asset_readers(assets, settings, out_dir, write):
    h = [GENERATED_NOTE,
         "#pragma once", "", "#include <map>", "#include <memory>", "#include <string>", "",
         "#include <nlohmann/json.hpp>", "",
         "#include \"simulation/match/GeneratedAssets.h\"",
         f"#include \"{AUTHORING}/GeneratedPrototypeReaders.h\"",
         f"#include \"{AUTHORING}/JsonReader.h\"", "", "namespace sim {", ""]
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
    c = [GENERATED_NOTE,
         f"#include \"{AUTHORING}/GeneratedAssetReaders.h\"", "", "namespace sim {", ""]

    def body(target, fields, skip_header):
        out = ["  if (!reader.ExpectObject(json)) return;" if not skip_header else "",
               "  for (auto it = json.begin(); it != json.end(); ++it) {",
               "    const std::string& key = it.key();"]
        if skip_header:
            out.append("    if (key == \"kind\" || key == \"name\" || key == \"id\") continue;")
        out.append("    const auto scope = reader.Enter(key);")
        out.extend(key_dispatch([(field, f"reader.Read(*it, {target}.{field});") for field, _, _ in fields]))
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
    write(os.path.join(out_dir, "GeneratedAssetReaders.h"), "\n".join(h) + "\n")
    write(os.path.join(out_dir, "GeneratedAssetReaders.cpp"), "\n".join(c) + "\n")


def prototype_keys(t, types):
    """(JSON key, member) of every authored value of a prototype, as its reader takes them."""
    target = types[t.target]
    keys = []
    if target.group == "union":
        keys.append(("Tag", "Tag"))
        keys += [(member, member) for member, _, _ in target.decl_members]
    keys += [(a.name, a.name) for a in t.fields]
    keys += [(extra, extra) for extra, _ in t.authored_only]
    return keys


def generate_writers(prototypes, types, out_dir, write):
    names = sorted(prototypes)
    kinds = component_prototypes(prototypes, types)
    h = [GENERATED_NOTE, "#pragma once", "", "#include <nlohmann/json.hpp>", "",
         "#include \"simulation/match/GeneratedPrototypes.h\"",
         f"#include \"{AUTHORING}/JsonWriter.h\"", "", "namespace sim {", ""]
    for n in names:
        h.append(f"void WritePrototype(nlohmann::json& json, const {n}_Prototype& prototype, authoring::JsonWriter& writer);")
    h += ["", "namespace authoring {",
          "// {\"Kind\": {fields}}, the form ReadComponentPrototype reads.",
          "[[nodiscard]] nlohmann::json WriteComponentPrototype(const ComponentPrototypeBase& prototype, JsonWriter& writer);",
          "}  // namespace authoring", "", "}  // namespace sim"]
    c = [GENERATED_NOTE, f"#include \"{AUTHORING}/GeneratedPrototypeWriters.h\"", "",
         "#include \"simulation/match/GeneratedPrototypeVisitor.h\"",
         f"#include \"{AUTHORING}/GeneratedPrototypeReaders.h\"", "", "namespace sim {", ""]
    for n in names:
        keys = prototype_keys(prototypes[n], types)
        c.append(f"void WritePrototype(nlohmann::json& json, const {n}_Prototype& prototype, authoring::JsonWriter& writer) {{")
        c.append("  json = nlohmann::json::object();")
        for key, member in keys:
            c.append(f"  {{ const auto scope = writer.Enter(\"{key}\"); json[\"{key}\"] = writer.Write(prototype.{member}); }}")
        if not keys:
            c.append("  (void)prototype; (void)writer;")
        c.append("}")
    c += ["", "namespace authoring {", "namespace {",
          "class ComponentWriter final : public ComponentPrototypeVisitor {",
          " public:",
          "  explicit ComponentWriter(JsonWriter& writer) : writer_(writer) {}"]
    for k in kinds:
        c.append(f"  void Visit(const {k}_Prototype& prototype) override {{ Put(\"{k}\", prototype); }}")
    c += ["  nlohmann::json result;", "", " private:",
          "  template <typename T>",
          "  void Put(const char* kind, const T& prototype) {",
          "    const auto scope = writer_.Enter(kind);",
          "    nlohmann::json body;",
          "    WritePrototype(body, prototype, writer_);",
          "    result = nlohmann::json::object({{kind, std::move(body)}});",
          "  }",
          "  JsonWriter& writer_;",
          "};",
          "}  // namespace", "",
          "nlohmann::json WriteComponentPrototype(const ComponentPrototypeBase& prototype, JsonWriter& writer) {",
          "  ComponentWriter visitor(writer);",
          "  prototype.Dispatch(visitor);",
          "  return std::move(visitor.result);",
          "}",
          "}  // namespace authoring", "", "}  // namespace sim"]
    write(os.path.join(out_dir, "GeneratedPrototypeWriters.h"), "\n".join(h) + "\n")
    write(os.path.join(out_dir, "GeneratedPrototypeWriters.cpp"), "\n".join(c) + "\n")
