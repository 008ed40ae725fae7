"""The engine side of authored data, and what the simulation offers it.

From the prototypes of the schema the generator emits:
- the component prototype visitor and the flat container of one entity's component prototypes
  (beside the prototypes, in the simulation);
- for the engine-side library: the adapters (`adapter Name` in the schema: the prototype of that
  name with its map slots as links to authored scene objects), and one authoring wrapper
  component per component prototype with its document field and registration.
"""

import os

from prototypes import authored_cpp, component_prototypes, element_bases, field_cpp, value_kind
from readers import AUTHORING, key_dispatch
from schema import GENERATED_NOTE, SchemaError


# ---------------------------------------------------------------- visitor and container

def generate_visitor(prototypes, types, out_dir, write):
    kinds = component_prototypes(prototypes, types)
    h = [GENERATED_NOTE, "#pragma once", "", "#include <stdexcept>", "#include <string>", "#include <vector>", "",
         "#include \"simulation/match/GeneratedPrototypes.h\"", "", "namespace sim {", "",
         "// A visitor reached a component prototype kind it does not handle.",
         "class NotImplementedError : public std::logic_error {",
         " public:",
         "  using std::logic_error::logic_error;",
         "};", "",
         "// One Visit per component prototype kind; a Visit a visitor does not provide goes to Fallback.",
         "class ComponentPrototypeVisitor {",
         " public:",
         "  virtual ~ComponentPrototypeVisitor() = default;"]
    for k in kinds:
        h.append(f"  virtual void Visit(const {k}_Prototype& prototype);")
    h += ["", " protected:",
          "  // Fails with NotImplementedError naming the prototype.",
          "  virtual void Fallback(const ComponentPrototypeBase& prototype, const char* prototypeName);",
          "};", "",
          "// The component prototypes of one entity, one list per kind (created with room for one).",
          "class FlatEntityPrototypeContainer {",
          " public:",
          "  class StoreVisitor final : public ComponentPrototypeVisitor {",
          "   public:",
          "    explicit StoreVisitor(FlatEntityPrototypeContainer& container) : container_(container) {}"]
    for k in kinds:
        h.append(f"    void Visit(const {k}_Prototype& prototype) override;")
    h += ["", "   private:", "    FlatEntityPrototypeContainer& container_;", "  };", "",
          "  // Files a copy of the prototype under its kind.",
          "  void Store(const ComponentPrototypeBase& prototype);",
          "  // Appends every stored prototype: kind by kind in field order, each kind in stored order.",
          "  void Collect(std::vector<const ComponentPrototypeBase*>& target) const;",
          "  // Kind by kind, prototype by prototype.",
          "  friend bool operator==(const FlatEntityPrototypeContainer&, const FlatEntityPrototypeContainer&) = default;",
          ""]
    for k in kinds:
        h.append(f"  std::vector<{k}_Prototype> {k};")
    h += ["};", "", "}  // namespace sim"]
    c = [GENERATED_NOTE, "#include \"simulation/match/GeneratedPrototypeVisitor.h\"", "",
         "#include \"simulation/core/GeneratedComponentKinds.h\"", "", "namespace sim {", "",
         "void ComponentPrototypeVisitor::Fallback(const ComponentPrototypeBase&, const char* prototypeName) {",
         "  throw NotImplementedError(std::string(\"Visit is not implemented for \") + prototypeName);",
         "}", "",
         "// By type id: the prototypes of each layer are built in that layer's library, which cannot see",
         "// this visitor of every kind.",
         "void ComponentPrototypeBase::Dispatch(ComponentPrototypeVisitor& visitor) const {",
         "  switch (ComponentTypeId()) {"]
    for k in kinds:
        c.append(f"    case ComponentIds::{k}: visitor.Visit(static_cast<const {k}_Prototype&>(*this)); return;")
    c += ["    default: break;", "  }",
          "  throw NotImplementedError(std::string(\"Dispatch found no prototype kind for \") + ComponentName());",
          "}", ""]
    for k in kinds:
        c.append(f"void ComponentPrototypeVisitor::Visit(const {k}_Prototype& prototype) {{ Fallback(prototype, \"{k}_Prototype\"); }}")
    c.append("")
    c.append("namespace {")
    c.append("template <typename T>")
    c.append("void Append(std::vector<T>& list, const T& prototype) {")
    c.append("  if (list.capacity() == 0) list.reserve(1);")
    c.append("  list.push_back(prototype);")
    c.append("}")
    c.append("}  // namespace")
    c.append("")
    for k in kinds:
        c.append(f"void FlatEntityPrototypeContainer::StoreVisitor::Visit(const {k}_Prototype& prototype) {{ Append(container_.{k}, prototype); }}")
    c += ["", "void FlatEntityPrototypeContainer::Store(const ComponentPrototypeBase& prototype) {",
          "  StoreVisitor visitor(*this);", "  prototype.Dispatch(visitor);", "}", "",
          "void FlatEntityPrototypeContainer::Collect(std::vector<const ComponentPrototypeBase*>& target) const {"]
    for k in kinds:
        c.append(f"  for (const auto& prototype : {k}) target.push_back(&prototype);")
    c += ["}", "", "}  // namespace sim"]
    write(os.path.join(out_dir, "GeneratedPrototypeVisitor.h"), "\n".join(h) + "\n")
    write(os.path.join(out_dir, "GeneratedPrototypeVisitor.cpp"), "\n".join(c) + "\n")


# ---------------------------------------------------------------- adapters

def field_role(a, adapters, types):
    """'link', 'links', 'adapter', 'adapters' or 'copy' for one authored field."""
    f = a.field
    if f.kind == "collection" and f.collection == "dict":
        for base in f.elements:
            if value_kind(base, types) == "slot" or base in adapters:
                raise SchemaError(f"{a.name}: a dictionary of links or adapters cannot be adapted")
        return "copy"
    if f.array and (value_kind(f.base, types) == "slot" or f.base in adapters):
        raise SchemaError(f"{a.name}: a fixed array of links or adapters cannot be adapted")
    base = element_bases(f)[0]
    many = f.kind == "collection"
    if value_kind(base, types) == "slot":
        return "links" if many else "link"
    if base in adapters:
        return "adapters" if many else "adapter"
    return "copy"


def validate_adapters(adapters, prototypes, types):
    errors = []
    for name, where in sorted(adapters.items()):
        if name not in prototypes:
            errors.append(f"{where}: adapter '{name}' has no prototype")
            continue
        t = prototypes[name]
        target = types[name]
        if target.group == "union":
            if not any(type_name in adapters for _, _, type_name in target.decl_members):
                errors.append(f"{where}: union adapter '{name}' has no member that is an adapter")
            continue
        try:
            roles = [field_role(a, adapters, types) for a in t.fields]
        except SchemaError as error:
            errors.append(f"{where}: {error}")
            continue
        if all(r == "copy" for r in roles):
            errors.append(f"{where}: adapter '{name}' holds no link and no nested adapter")
    if errors:
        raise SchemaError("\n".join(errors))


def adapter_ordered(adapters, prototypes, types):
    order, done = [], set()

    def deps(name):
        t, target = prototypes[name], types[name]
        found = set()
        if target.group == "union":
            found |= {tn for _, _, tn in target.decl_members if tn in adapters}
        for a in t.fields:
            found |= {b for b in element_bases(a.field) if b in adapters}
        return found

    def visit(name):
        if name in done:
            return
        done.add(name)
        for d in sorted(deps(name)):
            visit(d)
        order.append(name)

    for name in sorted(adapters):
        visit(name)
    return order


def adapter_cpp(a, role, types):
    base = element_bases(a.field)[0]
    if role == "link":
        return "engine::Ref<::sim::authoring::AuthoredEntity>"
    if role == "links":
        return "std::vector<engine::Ref<::sim::authoring::AuthoredEntity>>"
    if role == "adapter":
        return f"{base}_Prototype"
    if role == "adapters":
        return f"std::vector<{base}_Prototype>"
    return field_cpp(a, types)


def adapter_members(name, adapters, prototypes, types):
    """(member, C++ type, role) of an adapter, in the prototype's order."""
    t, target = prototypes[name], types[name]
    out = []
    if target.group == "union":
        out.append(("Tag", "std::string", "copy"))
        for member, _, type_name in target.decl_members:
            if type_name in adapters:
                out.append((member, f"{type_name}_Prototype", "adapter"))
            else:
                out.append((member, authored_cpp(type_name, types), "copy"))
    for a in t.fields:
        role = field_role(a, adapters, types)
        out.append((a.name, adapter_cpp(a, role, types), role))
    for extra, type_text in t.authored_only:
        out.append((extra, authored_cpp(type_text, types), "copy"))
    return out


def generate_engine(prototypes, adapters, types, out_dir, write):
    validate_adapters(adapters, prototypes, types)
    order = adapter_ordered(adapters, prototypes, types)
    kinds = component_prototypes(prototypes, types)
    inc = f"{AUTHORING}/engine"
    h = [GENERATED_NOTE, "#pragma once", "", "#include <array>", "#include <string>", "#include <vector>", "",
         "#include <nlohmann/json.hpp>", "",
         "#include \"platform/engine/Object.h\"",
         "#include \"simulation/match/GeneratedPrototypes.h\"",
         f"#include \"{inc}/AuthoredEntity.h\"", "",
         "namespace sim::Adapters {", ""]
    for name in order:
        h.append(f"// Produces ::sim::{name}_Prototype; links are authored scene objects.")
        h.append(f"struct {name}_Prototype : ::sim::authoring::AuthoringAdapter<::sim::{name}_Prototype> {{")
        for member, cpp, _ in adapter_members(name, adapters, prototypes, types):
            h.append(f"  {cpp} {member}{{}};")
        h.append("")
        h.append(f"  [[nodiscard]] ::sim::{name}_Prototype Convert(const ::sim::authoring::AuthoredEntityConverter& converter) const;")
        h.append("};")
        h.append("")
    h.append("}  // namespace sim::Adapters")
    h.append("")
    h.append("namespace sim::authoring {")
    h.append("")
    for name in order:
        h.append(f"void ReadAdapter(const nlohmann::json& json, Adapters::{name}_Prototype& adapter, AdapterReading& reading);")
        h.append(f"void WriteAdapter(nlohmann::json& json, const Adapters::{name}_Prototype& adapter, AdapterWriting& writing);")
    h.append("")
    h.append("}  // namespace sim::authoring")

    c = [GENERATED_NOTE, f"#include \"{inc}/GeneratedAdapters.h\"", "",
         f"#include \"{AUTHORING}/GeneratedPrototypeReaders.h\"",
         f"#include \"{AUTHORING}/GeneratedPrototypeWriters.h\"", "",
         "namespace sim::Adapters {", ""]
    for name in order:
        c.append(f"::sim::{name}_Prototype {name}_Prototype::Convert(const ::sim::authoring::AuthoredEntityConverter& converter) const {{")
        c.append(f"  ::sim::{name}_Prototype result;")
        members = adapter_members(name, adapters, prototypes, types)
        for member, _, role in members:
            if role == "link":
                c.append(f"  result.{member} = converter.Convert({member});")
            elif role == "links":
                c.append(f"  result.{member}.reserve({member}.size());")
                c.append(f"  for (const auto& link : {member}) result.{member}.push_back(converter.Convert(link));")
            elif role == "adapter":
                c.append(f"  result.{member} = {member}.Convert(converter);")
            elif role == "adapters":
                c.append(f"  result.{member}.reserve({member}.size());")
                c.append(f"  for (const auto& nested : {member}) result.{member}.push_back(nested.Convert(converter));")
            else:
                c.append(f"  result.{member} = {member};")
        c.append("  return result;")
        c.append("}")
        c.append("")
    c.append("}  // namespace sim::Adapters")
    c.append("")
    c.append("namespace sim::authoring {")
    c.append("")
    for name in order:
        members = adapter_members(name, adapters, prototypes, types)
        c.append(f"void ReadAdapter(const nlohmann::json& json, Adapters::{name}_Prototype& adapter, AdapterReading& reading) {{")
        c.append("  auto& reader = reading.Reader();")
        c.append("  if (!reader.ExpectObject(json)) return;")
        c.append("  for (auto it = json.begin(); it != json.end(); ++it) {")
        c.append("    const std::string& key = it.key();")
        c.append("    const auto scope = reader.Enter(key);")
        keys = []
        for member, _, role in members:
            call = {"link": f"reading.ReadLink(*it, adapter.{member});",
                    "links": f"reading.ReadLinks(*it, adapter.{member});",
                    "adapter": f"ReadAdapter(*it, adapter.{member}, reading);",
                    "adapters": f"reading.ReadList(*it, adapter.{member});"}.get(role)
            if call is None:
                call = "reader.ReadTag(*it, adapter.Tag);" if member == "Tag" and types[name].group == "union" \
                    else f"reader.Read(*it, adapter.{member});"
            keys.append((member, call))
        c.extend(key_dispatch(keys))
        c.append("  }")
        c.append("}")
        c.append(f"void WriteAdapter(nlohmann::json& json, const Adapters::{name}_Prototype& adapter, AdapterWriting& writing) {{")
        c.append("  auto& writer = writing.Writer();")
        c.append("  json = nlohmann::json::object();")
        for member, _, role in members:
            value = {"link": f"writing.WriteLink(adapter.{member})",
                     "links": f"writing.WriteLinks(adapter.{member})",
                     "adapter": f"writing.WriteNested(adapter.{member})",
                     "adapters": f"writing.WriteList(adapter.{member})"}.get(role, f"writer.Write(adapter.{member})")
            c.append(f"  {{ const auto scope = writer.Enter(\"{member}\"); json[\"{member}\"] = {value}; }}")
        c.append("}")
        c.append("")
    c.append("}  // namespace sim::authoring")

    # One authoring wrapper per component prototype.
    w = [GENERATED_NOTE, "#pragma once", "", "#include <span>", "#include <string_view>", "",
         f"#include \"{inc}/EntityComponentBase.h\"",
         f"#include \"{inc}/GeneratedAdapters.h\"", "", "namespace sim::authoring {", ""]
    for k in kinds:
        extra = WRAPPER_EXTRAS.get(k)
        base = f"EntityComponentBase<::sim::{k}_Prototype, Adapters::{k}_Prototype>" if k in adapters \
            else f"EntityComponentBase<::sim::{k}_Prototype>"
        w.append(f"class EntityComponent{k} : public {base} {{")
        w.append(" public:")
        w.append(f"  static constexpr const char* TypeName = \"EntityComponent{k}\";")
        if extra:
            for line in extra:
                w.append(f"  {line}")
        w.append("};")
    w += ["", "// Each wrapper class's name and the name of the prototype it carries.",
          "struct WrapperKind {", "  const char* TypeName;", "  const char* PrototypeName;", "};",
          "[[nodiscard]] std::span<const WrapperKind> WrapperKinds();", "",
          "// Registers every wrapper and its document field \"Prototype\" (\"prototype\" still reads).",
          "void RegisterEntityComponents(engine::ComponentRegistry& registry, const AuthoringAssets& assets);", "",
          "}  // namespace sim::authoring"]
    wc = [GENERATED_NOTE, f"#include \"{inc}/GeneratedEntityComponents.h\"", "",
          f"#include \"{AUTHORING}/GeneratedPrototypeReaders.h\"",
          f"#include \"{AUTHORING}/GeneratedPrototypeWriters.h\"", "",
          "namespace sim::authoring {", "",
          "std::span<const WrapperKind> WrapperKinds() {",
          "  static constexpr WrapperKind kinds[] = {"]
    for k in kinds:
        wc.append(f"      {{\"EntityComponent{k}\", \"{k}_Prototype\"}},")
    wc += ["  };", "  return kinds;", "}", "",
           "void RegisterEntityComponents(engine::ComponentRegistry& registry, const AuthoringAssets& assets) {"]
    for k in kinds:
        extra_fields = WRAPPER_FIELDS.get(k, [])
        chain = f"  RegisterWrapper<EntityComponent{k}>(registry, assets)"
        for field in extra_fields:
            chain += f".Field(\"{field}\", &EntityComponent{k}::{field})"
        wc.append(chain + ";")
    wc += ["}", "", "}  // namespace sim::authoring"]
    write(os.path.join(out_dir, "GeneratedAdapters.h"), "\n".join(h) + "\n")
    write(os.path.join(out_dir, "GeneratedAdapters.cpp"), "\n".join(c) + "\n")
    write(os.path.join(out_dir, "GeneratedEntityComponents.h"), "\n".join(w) + "\n")
    write(os.path.join(out_dir, "GeneratedEntityComponents.cpp"), "\n".join(wc) + "\n")


# Wrappers with fields and a Refresh of their own; Refresh is written by hand beside the library.
WRAPPER_EXTRAS = {
    "VeyTransform": ["// Refresh sets the position from the object's world x and y (z 0).",
                     "bool AutoSetPosition = true;",
                     "void Refresh() override;"],
    "Transform2D": ["// Refresh sets the position from the object's scene x and y and the rotation from its",
                    "// rotation about z, in degrees.",
                    "bool AutoSetPosition = true;",
                    "bool AutoSetRotation = true;",
                    "void Refresh() override;"],
    "Transform2DVertical": ["// Refresh sets the position from minus the object's scene z and the height from its",
                            "// global scale in y.",
                            "bool AutoSetPosition = true;",
                            "bool AutoSetHeight = true;",
                            "void Refresh() override;"],
    "NavMeshPathfinder": ["// Refresh names the referenced nav mesh as the initial target; without one it leaves the name.",
                          "engine::Ref<NavMeshDefinition> InitialTargetNavMeshReference;",
                          "void Refresh() override;"],
    "PathNode": ["// Left where it stands when the stage tools snap path nodes to the grid.",
                 "bool dontSnapToGrid = false;"],
}
WRAPPER_FIELDS = {
    "VeyTransform": ["AutoSetPosition"],
    "Transform2D": ["AutoSetPosition", "AutoSetRotation"],
    "Transform2DVertical": ["AutoSetPosition", "AutoSetHeight"],
    "NavMeshPathfinder": ["InitialTargetNavMeshReference"],
    "PathNode": ["dontSnapToGrid"],
}
