/*
 * Searches type descriptors for relatives of a base type and collects fields along a chain of
 * bases. The type searches walk the listed types of a module and keep those that pass a relation
 * test and the abstract filter. They differ in where they look when no module is named and in how
 * they treat the base type itself. The results hold plain pointers to descriptors and own nothing.
 */
#include "client/shell/ReflectionUtils.h"

namespace client {

std::optional<std::vector<const TypeDescriptor*>> ReflectionUtils::GetDerivedTypes(const std::vector<const TypeModule*>& modules,
                                                                                  const TypeDescriptor* baseType, bool includeBase,
                                                                                  bool includeAbstract) {
  // No base type gives no result at all, which callers can tell apart from an empty list of
  // matches.
  if (baseType == nullptr) return std::nullopt;
  std::vector<const TypeDescriptor*> types;
  types.reserve(8);
  if (includeBase && (includeAbstract || !baseType->IsAbstract())) types.push_back(baseType);
  std::vector<const TypeModule*> searched = modules;
  // An empty module list means the module of the base type, not every module.
  if (searched.empty() && baseType->Module() != nullptr) searched.push_back(baseType->Module());
  for (const TypeModule* module : searched) {
    if (module == nullptr) continue;
    for (const TypeDescriptor* type : module->Types()) {
      // The base type was already handled above by includeBase, so it is skipped here to avoid
      // listing it twice. A module passed twice does have its types listed twice.
      if (type == baseType || !baseType->IsAssignableFrom(*type)) continue;
      if (type->IsAbstract() && !includeAbstract) continue;
      types.push_back(type);
    }
  }
  return types;
}

void ReflectionUtils::GetFieldsRecursive(const TypeDescriptor* type, const TypeDescriptor* stopType, BindingFlags flags,
                                         std::vector<const FieldDescriptor*>& out) {
  if (type == nullptr) return;
  if (BindingFlagsExtension::HasFlag(flags, BindingFlags::Public)) {
    const auto fields = type->GetFields(BindingFlagsExtension::RemoveFlag(flags, BindingFlags::NonPublic));
    out.insert(out.end(), fields.begin(), fields.end());
  }
  if (BindingFlagsExtension::HasFlag(flags, BindingFlags::NonPublic)) {
    const BindingFlags nonPublic = BindingFlagsExtension::RemoveFlag(flags, BindingFlags::Public);
    // Non-public fields are asked of each type in turn up the chain, ending before stopType, which
    // has no effect on the public fields above. Results are appended, so earlier contents of out
    // remain.
    for (const TypeDescriptor* t = type; t != nullptr && t != stopType; t = t->Base()) {
      const auto fields = t->GetFields(nonPublic);
      out.insert(out.end(), fields.begin(), fields.end());
    }
  }
}

namespace {

template <typename Keep>
std::vector<const TypeDescriptor*> Select(const TypeModule& module, bool includeAbstract, Keep keep) {
  std::vector<const TypeDescriptor*> types;
  types.reserve(16);
  for (const TypeDescriptor* type : module.Types()) {
    if (keep(*type) && (includeAbstract || !type->IsAbstract())) types.push_back(type);
  }
  return types;
}

const TypeModule& OwnModule(const TypeDescriptor& type) {
  // Static, so the returned reference stays valid for a type that has no module.
  static const TypeModule none("");
  return type.Module() != nullptr ? *type.Module() : none;
}

}  // namespace

std::vector<const TypeDescriptor*> ReflectionUtility::GetInheritedTypes(const TypeModule& module, const TypeDescriptor& baseType,
                                                                        bool includeAbstract) {
  return Select(module, includeAbstract, [&](const TypeDescriptor& t) { return t.IsSubclassOf(baseType); });
}

std::vector<const TypeDescriptor*> ReflectionUtility::GetInheritedTypes(const TypeDescriptor& baseType, bool includeAbstract) {
  return GetInheritedTypes(OwnModule(baseType), baseType, includeAbstract);
}

std::vector<const TypeDescriptor*> ReflectionUtility::GetAssignableTypes(const TypeModule& module, const TypeDescriptor& baseType,
                                                                         bool includeAbstract) {
  return Select(module, includeAbstract, [&](const TypeDescriptor& t) { return baseType.IsAssignableFrom(t); });
}

std::vector<const TypeDescriptor*> ReflectionUtility::GetAssignableTypes(const TypeDescriptor& baseType, bool includeAbstract) {
  return GetAssignableTypes(OwnModule(baseType), baseType, includeAbstract);
}

}  // namespace client
