#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class ComponentRegistry;
}

namespace client {

class TypeDescriptor;
class TypeModule;

// Selects fields. Public and NonPublic pick by visibility; DeclaredOnly leaves out inherited ones.
enum class BindingFlags : unsigned { None = 0, DeclaredOnly = 2, Instance = 4, Static = 8, Public = 16, NonPublic = 32 };
[[nodiscard]] constexpr BindingFlags operator|(BindingFlags a, BindingFlags b) {
  return static_cast<BindingFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
[[nodiscard]] constexpr BindingFlags operator&(BindingFlags a, BindingFlags b) {
  return static_cast<BindingFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
[[nodiscard]] constexpr BindingFlags operator~(BindingFlags a) { return static_cast<BindingFlags>(~static_cast<unsigned>(a)); }

// Base of the attributes that fields and types carry; a kind of attribute is a class deriving
// from it. `Inherited` attributes of a type also belong to the types deriving from it.
class Attribute {
 public:
  virtual ~Attribute() = default;
  [[nodiscard]] virtual bool Inherited() const { return true; }
};

enum class Visibility { Public, Protected, Private };

struct FieldDescriptor {
  std::string name;
  Visibility visibility = Visibility::Public;
  const TypeDescriptor* declaringType = nullptr;
  std::vector<std::shared_ptr<const Attribute>> attributes;
};

// A type of a module: its base, whether it is abstract, its declared fields and its attributes.
class TypeDescriptor {
 public:
  TypeDescriptor(std::string name, const TypeDescriptor* base, bool isAbstract, const TypeModule* module)
      : name_(std::move(name)), base_(base), abstract_(isAbstract), module_(module) {}
  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const TypeDescriptor* Base() const { return base_; }
  [[nodiscard]] bool IsAbstract() const { return abstract_; }
  [[nodiscard]] const TypeModule* Module() const { return module_; }
  // True for this type and every type deriving from it.
  [[nodiscard]] bool IsAssignableFrom(const TypeDescriptor& other) const;
  // True for a type deriving from `base`, not for `base` itself.
  [[nodiscard]] bool IsSubclassOf(const TypeDescriptor& base) const { return this != &base && base.IsAssignableFrom(*this); }
  // Declared fields and public or protected inherited ones (private ones of a base stay with the
  // base), by the flags; a field declared again in a derived type hides the base's.
  [[nodiscard]] std::vector<const FieldDescriptor*> GetFields(BindingFlags flags) const;
  // The field of that name, declared here or inherited, or none.
  [[nodiscard]] const FieldDescriptor* GetField(const std::string& name) const;
  [[nodiscard]] const std::vector<FieldDescriptor>& DeclaredFields() const { return fields_; }
  [[nodiscard]] const std::vector<std::shared_ptr<const Attribute>>& Attributes() const { return attributes_; }

  TypeDescriptor& AddField(std::string name, Visibility visibility = Visibility::Public, std::vector<std::shared_ptr<const Attribute>> attributes = {});
  TypeDescriptor& AddAttribute(std::shared_ptr<const Attribute> attribute);

 private:
  std::string name_;
  const TypeDescriptor* base_;
  bool abstract_;
  const TypeModule* module_;
  std::vector<FieldDescriptor> fields_;
  std::vector<std::shared_ptr<const Attribute>> attributes_;
};

// An ordered set of types; the order is the one they were added in.
class TypeModule {
 public:
  explicit TypeModule(std::string name) : name_(std::move(name)) {}
  TypeModule(const TypeModule&) = delete;
  TypeModule& operator=(const TypeModule&) = delete;
  [[nodiscard]] const std::string& Name() const { return name_; }
  // A base from another module is allowed.
  TypeDescriptor& Add(std::string name, const TypeDescriptor* base = nullptr, bool isAbstract = false);
  [[nodiscard]] const TypeDescriptor* Find(const std::string& name) const;
  [[nodiscard]] std::vector<const TypeDescriptor*> Types() const;

  // The component types of a registry, in name order with a base before the types deriving from
  // it: their fields public, their bases those
  // the registry's Inherit names.
  [[nodiscard]] static std::unique_ptr<TypeModule> FromComponentRegistry(const engine::ComponentRegistry& registry, std::string name);

 private:
  std::string name_;
  std::vector<std::unique_ptr<TypeDescriptor>> types_;
};

}  // namespace client
