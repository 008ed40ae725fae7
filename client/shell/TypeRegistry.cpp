/*
 * Describes types at run time, so callers can follow base chains and list fields through plain
 * data. A TypeModule owns its TypeDescriptors, while a descriptor merely points at its base and
 * module; a module must therefore outlive the pointers it hands out, including bases used from
 * another module. Lookups climb from the derived type towards its bases, so the nearest
 * declaration is met first. A module is filled through Add and the chainable AddField, or in one
 * go from the engine's component registry.
 */
#include "client/shell/TypeRegistry.h"

#include <algorithm>
#include <map>

#include "platform/engine/ComponentRegistry.h"

namespace client {

// Climbs the base chain of other and compares addresses, so types with the same name in two
// modules stay unrelated.
bool TypeDescriptor::IsAssignableFrom(const TypeDescriptor& other) const {
  for (const TypeDescriptor* t = &other; t != nullptr; t = t->base_) {
    if (t == this) return true;
  }
  return false;
}

std::vector<const FieldDescriptor*> TypeDescriptor::GetFields(BindingFlags flags) const {
  const bool wantPublic = (flags & BindingFlags::Public) != BindingFlags::None;
  const bool wantNonPublic = (flags & BindingFlags::NonPublic) != BindingFlags::None;
  const bool declaredOnly = (flags & BindingFlags::DeclaredOnly) != BindingFlags::None;
  std::vector<const FieldDescriptor*> out;
  const auto hidden = [&](const FieldDescriptor& f) {
    return std::any_of(out.begin(), out.end(), [&](const FieldDescriptor* o) { return o->name == f.name; });
  };
  for (const TypeDescriptor* t = this; t != nullptr; t = declaredOnly ? nullptr : t->base_) {
    for (const auto& f : t->fields_) {
      const bool isPublic = f.visibility == Visibility::Public;
      if (isPublic ? !wantPublic : !wantNonPublic) continue;
      if (t != this && f.visibility == Visibility::Private) continue;
      // The walk starts at the derived type, so a name already collected hides a base's field; a
      // name declared twice in one type keeps its first entry.
      if (!hidden(f)) out.push_back(&f);
    }
  }
  return out;
}

const FieldDescriptor* TypeDescriptor::GetField(const std::string& name) const {
  for (const TypeDescriptor* t = this; t != nullptr; t = t->base_) {
    for (const auto& f : t->fields_) {
      if (f.name == name && (t == this || f.visibility != Visibility::Private)) return &f;
    }
  }
  return nullptr;
}

TypeDescriptor& TypeDescriptor::AddField(std::string name, Visibility visibility, std::vector<std::shared_ptr<const Attribute>> attributes) {
  // Growing the vector can move the descriptors, so pointers obtained earlier from GetField or
  // GetFields must not be kept across an add.
  fields_.push_back({std::move(name), visibility, this, std::move(attributes)});
  return *this;
}

TypeDescriptor& TypeDescriptor::AddAttribute(std::shared_ptr<const Attribute> attribute) {
  attributes_.push_back(std::move(attribute));
  return *this;
}

TypeDescriptor& TypeModule::Add(std::string name, const TypeDescriptor* base, bool isAbstract) {
  // Held by pointer so that a descriptor keeps its address as the vector grows; base pointers and
  // the returned reference rely on that.
  types_.push_back(std::make_unique<TypeDescriptor>(std::move(name), base, isAbstract, this));
  return *types_.back();
}

const TypeDescriptor* TypeModule::Find(const std::string& name) const {
  for (const auto& t : types_) {
    if (t->Name() == name) return t.get();
  }
  return nullptr;
}

std::vector<const TypeDescriptor*> TypeModule::Types() const {
  std::vector<const TypeDescriptor*> out;
  out.reserve(types_.size());
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

std::unique_ptr<TypeModule> TypeModule::FromComponentRegistry(const engine::ComponentRegistry& registry, std::string name) {
  auto module = std::make_unique<TypeModule>(std::move(name));
  const auto types = registry.Types();
  std::map<const engine::ComponentType*, TypeDescriptor*> made;
  // A base comes before the types deriving from it, whatever the names' order.
  const auto make = [&](const auto& self, const engine::ComponentType* type) -> TypeDescriptor* {
    if (auto it = made.find(type); it != made.end()) return it->second;
    // The base is made before Add runs for this type, which puts it earlier in the module; the map
    // above stops a shared base from being added twice.
    TypeDescriptor* base = type->base != nullptr ? self(self, type->base) : nullptr;
    TypeDescriptor& descriptor = module->Add(type->name, base);
    // Inherit put the base's fields first; the rest are the type's own.
    const std::size_t inherited = type->base != nullptr ? type->base->fields.size() : 0;
    // With 2 fields in the base and 5 in the type, indexes 2 to 4 are added here and 0 and 1 stay
    // with the base's descriptor.
    for (std::size_t i = inherited; i < type->fields.size(); ++i) descriptor.AddField(type->fields[i].name);
    made[type] = &descriptor;
    return &descriptor;
  };
  for (const auto* type : types) make(make, type);
  return module;
}

}  // namespace client
