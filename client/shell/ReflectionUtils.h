#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/shell/TypeRegistry.h"

namespace client {

class BindingFlagsExtension {
 public:
  // Every bit of `flag` is set (so no bits are always there).
  [[nodiscard]] static bool HasFlag(BindingFlags flags, BindingFlags flag) { return (flags & flag) == flag; }
  [[nodiscard]] static BindingFlags SetFlag(BindingFlags flags, BindingFlags flag) { return flags | flag; }
  [[nodiscard]] static BindingFlags RemoveFlag(BindingFlags flags, BindingFlags flag) { return flags & ~flag; }
};

// Type introspection for authoring tools, over a TypeModule.
class ReflectionUtils {
 public:
  // The base first (when asked, and abstract only with includeAbstract), then every other type of
  // the modules (or of the base's own module when none are given) that the base is assignable
  // from, in module order. None for a missing base.
  [[nodiscard]] static std::optional<std::vector<const TypeDescriptor*>> GetDerivedTypes(const std::vector<const TypeModule*>& modules,
                                                                                        const TypeDescriptor* baseType, bool includeBase,
                                                                                        bool includeAbstract);
  // Public fields (inherited included) when the flags hold Public; with NonPublic, the
  // non-public fields of the type and of each base up to (not including) the stop type.
  static void GetFieldsRecursive(const TypeDescriptor* type, const TypeDescriptor* stopType, BindingFlags flags,
                                 std::vector<const FieldDescriptor*>& out);

  // The first attribute of kind A on the field, or none. Fields are not overridden, so
  // `inherited` changes nothing for them.
  template <typename A>
  [[nodiscard]] static const A* GetAttribute(const FieldDescriptor* field, bool /*inherited*/) {
    return field == nullptr ? nullptr : First<A>(field->attributes);
  }
  template <typename A>
  [[nodiscard]] static bool HasAttribute(const FieldDescriptor* field, bool inherited) {
    return GetAttribute<A>(field, inherited) != nullptr;
  }
  // On the type, and with `inherited` the inherited attributes of its bases.
  template <typename A>
  [[nodiscard]] static bool HasAttribute(const TypeDescriptor* type, bool inherited) {
    for (const TypeDescriptor* t = type; t != nullptr; t = inherited ? t->Base() : nullptr) {
      for (const auto& a : t->Attributes()) {
        if (dynamic_cast<const A*>(a.get()) != nullptr && (t == type || a->Inherited())) return true;
      }
    }
    return false;
  }
  // False (or none) for a missing type, an empty name or a type without such a field.
  template <typename A>
  [[nodiscard]] static bool FieldHasAttribute(const TypeDescriptor* type, const std::string& fieldName, bool inherited) {
    return GetFieldAttribute<A>(type, fieldName, inherited) != nullptr;
  }
  template <typename A>
  [[nodiscard]] static const A* GetFieldAttribute(const TypeDescriptor* type, const std::string& fieldName, bool inherited) {
    if (type == nullptr || fieldName.empty()) return nullptr;
    return GetAttribute<A>(type->GetField(fieldName), inherited);
  }

 private:
  template <typename A>
  static const A* First(const std::vector<std::shared_ptr<const Attribute>>& attributes) {
    for (const auto& a : attributes) {
      if (const auto* match = dynamic_cast<const A*>(a.get())) return match;
    }
    return nullptr;
  }
};

// Type lists of one module (the base type's own when none is given).
class ReflectionUtility {
 public:
  // Proper subclasses of the base.
  [[nodiscard]] static std::vector<const TypeDescriptor*> GetInheritedTypes(const TypeModule& module, const TypeDescriptor& baseType,
                                                                           bool includeAbstract);
  [[nodiscard]] static std::vector<const TypeDescriptor*> GetInheritedTypes(const TypeDescriptor& baseType, bool includeAbstract);
  // The base itself and its subclasses.
  [[nodiscard]] static std::vector<const TypeDescriptor*> GetAssignableTypes(const TypeModule& module, const TypeDescriptor& baseType,
                                                                            bool includeAbstract);
  [[nodiscard]] static std::vector<const TypeDescriptor*> GetAssignableTypes(const TypeDescriptor& baseType, bool includeAbstract);
};

}  // namespace client
