#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/EngineScene.h"
#include "platform/engine/Object.h"

namespace engine {

using Json = nlohmann::json;

// Thrown for a document that does not fit the registry: the message names the object path.
class DocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Object references between documents' objects, resolved once the whole hierarchy stands.
class ReferenceResolver {
 public:
  // Documents name objects by their hierarchy path from the document root ("Root/Panel/Close").
  std::unordered_map<std::string, SceneObject*> byPath;
  // Cloning maps template objects and components to their copies.
  std::unordered_map<const Object*, Object*> byOriginal;
  std::vector<std::function<void()>> pending;
};

// Writing a document: every object of the hierarchy being written by its path, for references.
struct DocumentWriter {
  std::unordered_map<const SceneObject*, std::string> paths;
  std::unordered_map<std::string, int> uses;
  // The path of an object of the written hierarchy; throws DocumentError for any other object,
  // which the document could not name.
  [[nodiscard]] const std::string& PathOf(const SceneObject* object, const std::string& where) const;
};

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, ReferenceResolver&, const std::string& where)> read;
  std::function<void(const Component&, Component&, ReferenceResolver&)> copy;
  // Empty for a field that is only read (an older name of another field).
  std::function<Json(const Component&, const DocumentWriter&, const std::string& where)> write;
};

struct ComponentType {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  // The registered type it inherits from (Inherit), or none.
  const ComponentType* base = nullptr;
};

namespace detail {
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};

void ReadValue(const Json& j, bool& out);
void ReadValue(const Json& j, int& out);
void ReadValue(const Json& j, float& out);
void ReadValue(const Json& j, std::string& out);
void ReadValue(const Json& j, Vector2& out);
void ReadValue(const Json& j, Vector3& out);
void ReadValue(const Json& j, Color& out);
inline void ReadValue(const Json& j, Json& out) { out = j; }
Json WriteValue(bool value);
Json WriteValue(int value);
Json WriteValue(float value);
Json WriteValue(const std::string& value);
Json WriteValue(Vector2 value);
Json WriteValue(Vector3 value);
Json WriteValue(Color value);
inline Json WriteValue(const Json& value) { return value; }

template <typename T>
void ResolveRef(Ref<T>& out, SceneObject* object, const std::string& where) {
  if constexpr (std::is_same_v<T, SceneObject>) {
    out = object;
  } else {
    T* c = object->GetComponent<T>();
    if (c == nullptr) throw DocumentError(where + ": the referenced object has no component of the field's type");
    out = c;
  }
}

template <typename T>
void ReadRef(Ref<T>& out, const Json& j, ReferenceResolver& r, const std::string& where) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) throw DocumentError(where + ": a reference must be a hierarchy path");
  const std::string path = j.get<std::string>();
  r.pending.push_back([&out, &r, path, where] {
    auto it = r.byPath.find(path);
    if (it == r.byPath.end()) throw DocumentError(where + ": no object at path '" + path + "'");
    ResolveRef(out, it->second, where);
  });
}

template <typename T>
void CopyRef(const Ref<T>& from, Ref<T>& to, ReferenceResolver& r) {
  T* target = from.Get();
  if (target == nullptr) {
    to = nullptr;
    return;
  }
  // Inside the copied hierarchy, point at the copy; outside, at the same object.
  r.pending.push_back([&to, target, &r] {
    auto it = r.byOriginal.find(target);
    to = it == r.byOriginal.end() ? target : static_cast<T*>(static_cast<Object*>(it->second));
  });
}
}  // namespace detail

// Declares one component type's serialised fields, once; documents and cloning both use them.
template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <typename Base, typename M>
  TypeBuilder& Field(const std::string& name, M Base::*member) {
    static_assert(std::is_base_of_v<Base, T>);
    FieldInfo f;
    f.name = name;
    f.read = [member, name](Component& c, const Json& j, ReferenceResolver& r, const std::string& where) {
      M& value = static_cast<T&>(c).*member;
      Read(value, j, r, where + "." + name);
    };
    f.copy = [member](const Component& from, Component& to, ReferenceResolver& r) {
      const M& a = static_cast<const T&>(from).*member;
      M& b = static_cast<T&>(to).*member;
      Copy(a, b, r);
    };
    f.write = [member, name](const Component& c, const DocumentWriter& w, const std::string& where) {
      return Write(static_cast<const T&>(c).*member, w, where + "." + name);
    };
    type_.fields.push_back(std::move(f));
    return *this;
  }

  // A field with its own document form; `copy` copies the whole value.
  template <typename Base, typename M>
  TypeBuilder& Custom(const std::string& name, M Base::*member,
                      std::function<void(T&, const Json&, ReferenceResolver&, const std::string& where)> read,
                      std::function<Json(const T&, const DocumentWriter&, const std::string& where)> write) {
    static_assert(std::is_base_of_v<Base, T>);
    FieldInfo f;
    f.name = name;
    f.read = [read](Component& c, const Json& j, ReferenceResolver& r, const std::string& where) { read(static_cast<T&>(c), j, r, where); };
    f.copy = [member](const Component& from, Component& to, ReferenceResolver&) {
      static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
    };
    f.write = [write](const Component& c, const DocumentWriter& w, const std::string& where) { return write(static_cast<const T&>(c), w, where); };
    type_.fields.push_back(std::move(f));
    return *this;
  }
  // An older name under which documents may still hold the field `current`: read, never written.
  TypeBuilder& Alias(const std::string& old, const std::string& current) {
    for (const FieldInfo& f : type_.fields) {
      if (f.name != current) continue;
      FieldInfo alias;
      alias.name = old;
      alias.read = f.read;
      alias.copy = [](const Component&, Component&, ReferenceResolver&) {};
      type_.fields.push_back(std::move(alias));
      return *this;
    }
    throw std::logic_error("no field '" + current + "' to alias");
  }

 private:
  template <typename M>
  static Json Write(const M& value, const DocumentWriter& w, const std::string& where) {
    if constexpr (detail::IsRef<M>::value) {
      auto* target = value.Get();
      if (target == nullptr) return nullptr;
      if constexpr (std::is_same_v<typename detail::IsRef<M>::Target, SceneObject>) {
        return w.PathOf(target, where);
      } else {
        return w.PathOf(target->Owner(), where);
      }
    } else if constexpr (detail::IsVector<M>::value) {
      Json out = Json::array();
      for (const auto& element : value) out.push_back(Write(element, w, where));
      return out;
    } else if constexpr (std::is_enum_v<M>) {
      return static_cast<int>(value);
    } else {
      return detail::WriteValue(value);
    }
  }
  template <typename M>
  static void Read(M& value, const Json& j, ReferenceResolver& r, const std::string& where) {
    if constexpr (detail::IsRef<M>::value) {
      detail::ReadRef(value, j, r, where);
    } else if constexpr (detail::IsVector<M>::value) {
      if (!j.is_array()) throw DocumentError(where + ": expected an array");
      value.clear();
      value.resize(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) Read(value[i], j[i], r, where);
    } else if constexpr (std::is_enum_v<M>) {
      int raw = 0;
      detail::ReadValue(j, raw);
      value = static_cast<M>(raw);
    } else {
      detail::ReadValue(j, value);
    }
  }
  template <typename M>
  static void Copy(const M& a, M& b, ReferenceResolver& r) {
    if constexpr (detail::IsRef<M>::value) {
      detail::CopyRef(a, b, r);
    } else if constexpr (detail::IsVector<M>::value) {
      b.clear();
      b.resize(a.size());
      for (std::size_t i = 0; i < a.size(); ++i) Copy(a[i], b[i], r);
    } else {
      b = a;
    }
  }
  ComponentType& type_;
};

// Component types by name. Scene and prefab documents are JSON:
//   {"name": "Screen", "active": true, "layer": 5,
//    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "size": [0, 0], "position": [0, 0]},
//    "components": [{"type": "Image", "color": [1, 0, 0, 1]}], "children": [...]}
// A scene document is {"roots": [object, ...]}; a prefab document is {"root": object}.
// A node may instead put a copy of a prefab there:
//   {"prefab": "CardHand", "name": "Hand", "active": false, "rect": {...}}
// "name" (default the prefab root's), "active" (default the prefab root's), "rect" (keys given
// replace the prefab root's) and "overrides" are optional; overrides set fields of the copy's
// components, named by the prefab's own paths, with references read in the outer document:
//   "overrides": {"Hud:GameHudView": {"powersUI": "GameUI/CardHand"}}
// The rest: the copy's own references keep pointing inside it, and
// the document's references reach into it by the instance's path ("Game/Hand/Card1").
class PrefabLibrary;

class ComponentRegistry {
 public:
  ComponentRegistry();
  static ComponentRegistry& Global();

  template <typename T>
  TypeBuilder<T> Register(const std::string& name) {
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    type->type = std::type_index(typeid(T));
    type->create = [] { return std::make_unique<T>(); };
    ComponentType& ref = *type;
    byType_[ref.type] = &ref;
    byName_[name] = std::move(type);
    return TypeBuilder<T>(ref);
  }
  // A base type's fields also belong to the types registered after it that derive from it.
  template <typename Derived, typename Base>
  void Inherit() {
    auto& d = *byType_.at(std::type_index(typeid(Derived)));
    const auto& b = *byType_.at(std::type_index(typeid(Base)));
    d.fields.insert(d.fields.begin(), b.fields.begin(), b.fields.end());
    d.base = &b;
  }

  [[nodiscard]] const ComponentType* Find(const std::string& name) const;
  [[nodiscard]] const ComponentType* TypeOf(const Component& component) const;
  // Every registered type, in name order.
  [[nodiscard]] std::vector<const ComponentType*> Types() const;

  // Where the documents' prefab instances come from (none by default: an instance is then refused).
  void SetPrefabs(const PrefabLibrary* prefabs) { prefabs_ = prefabs; }

  // Builds an object tree under a parent (or as a root of the scene); references resolve at the end.
  SceneObject* Build(const Json& object, EngineScene* scene, SceneObject* parent) const;
  // Every root of a scene document into a scene.
  void BuildScene(const Json& document, EngineScene& scene) const;
  // The document of a scene: {"roots": [...]} that BuildScene reads back into the same hierarchy.
  // Prefab instances are written out as the plain objects they became.
  // Throws DocumentError for an unregistered component or a reference out of the scene.
  [[nodiscard]] Json WriteScene(const EngineScene& scene) const;
  // A copy of a hierarchy; throws DocumentError for a component type that is not registered.
  SceneObject* Clone(const SceneObject& original, SceneObject* parent) const;

 private:
  friend class PrefabLibrary;
  struct BuildContext;
  // A prefab's template by name for an instance node at `where`; nullptr for none.
  using PrefabLookup = std::function<const SceneObject*(const std::string& name, const std::string& where)>;
  SceneObject* BuildWith(const Json& object, EngineScene* scene, SceneObject* parent, const PrefabLookup& prefabs) const;
  PrefabLookup LibraryLookup() const;
  SceneObject* BuildNode(const Json& object, EngineScene* scene, SceneObject* parent, const std::string& path,
                         BuildContext& context) const;
  SceneObject* BuildInstance(const Json& object, EngineScene* scene, SceneObject* parent, const std::string& path,
                             BuildContext& context) const;
  void ApplyOverrides(const Json& overrides, const SceneObject& source, SceneObject& copy, const std::string& here,
                      ReferenceResolver& r) const;
  SceneObject* CloneNode(const SceneObject& original, EngineScene* scene, SceneObject* parent, ReferenceResolver& r) const;
  Json WriteNode(const SceneObject& object, const std::string& path, const DocumentWriter& w) const;
  std::map<std::string, std::unique_ptr<ComponentType>> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
  const PrefabLibrary* prefabs_ = nullptr;
};

[[nodiscard]] Json ReadJsonFile(const std::filesystem::path& path);

// Prefabs: template hierarchies kept outside every scene (they get no hooks), by name.
// A prefab's instances of other prefabs are copies of theirs: those must be in the library already
// or come in the same AddFiles; a prefab containing itself, directly or not, is refused.
class PrefabLibrary {
 public:
  // Reads {"root": object} documents; throws DocumentError naming the file.
  void Add(const std::string& name, const Json& document);
  void AddFile(const std::string& name, const std::filesystem::path& path);
  // Files (name, path) in any order: a prefab instancing another of them is built after it.
  void AddFiles(const std::vector<std::pair<std::string, std::filesystem::path>>& files);
  [[nodiscard]] const SceneObject* Find(const std::string& name) const;

 private:
  struct Unbuilt {
    Json document;
    std::string file;  // empty for a document given directly
  };
  void AddAll(std::vector<std::pair<std::string, Unbuilt>> documents);
  const SceneObject* BuildOne(const std::string& name, std::map<std::string, Unbuilt>& unbuilt, std::vector<std::string>& building);
  std::map<std::string, std::unique_ptr<EngineScene>> holders_;
  // The prefabs each one holds copies of, directly or not.
  std::map<std::string, std::set<std::string>> contains_;
};

// Registers a scene document under a name with the scene manager.
void RegisterSceneDocument(SceneManager& scenes, const std::string& name, Json document);

}  // namespace engine
