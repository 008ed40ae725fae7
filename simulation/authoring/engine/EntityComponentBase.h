#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EntityComponent.h"
#include "simulation/definitions/ComponentPrototype.h"
#include "simulation/authoring/GeneratedPrototypeReaders.h"
#include "simulation/authoring/GeneratedPrototypeWriters.h"
#include "simulation/authoring/engine/AuthoredEntity.h"

namespace sim::authoring {

// An authoring wrapper: carries the authored prototype of one component kind on an authored
// object, and is at the same time a part of the entity view that shows such an entity.
// EntityComponentBase<> is the root; EntityComponentBase<T> holds the simulation prototype T
// itself; EntityComponentBase<T, A> holds A, the adapter that converts to T.
template <typename T = void, typename A = void>
class EntityComponentBase;

template <>
class EntityComponentBase<void, void> : public engine::EntityComponent {
 public:
  static constexpr const char* ExpectedTypeNamePrefix = "EntityComponent";
  // The name of the simulation prototype the wrapper bakes.
  [[nodiscard]] virtual const char* PrototypeType() const = 0;
  // Brings the prototype up to date from the scene object.
  virtual void Refresh() {}
  // The prototype to bake.
  [[nodiscard]] virtual std::shared_ptr<const ComponentPrototypeBase> CreatePrototype(const AuthoredEntityConverter& converter) = 0;
};

template <typename T>
class EntityComponentBase<T, void> : public EntityComponentBase<> {
 public:
  T Prototype{};
  [[nodiscard]] const char* PrototypeType() const override { return T::PrototypeName; }
  // The stored prototype itself, not a copy.
  [[nodiscard]] std::shared_ptr<const ComponentPrototypeBase> CreatePrototype(const AuthoredEntityConverter&) override {
    return std::shared_ptr<const ComponentPrototypeBase>(std::shared_ptr<void>{}, &Prototype);
  }
};

template <typename T, typename A>
class EntityComponentBase : public EntityComponentBase<> {
 public:
  static_assert(std::is_same_v<typename A::Produced, T>);
  A Prototype{};
  [[nodiscard]] const char* PrototypeType() const override { return T::PrototypeName; }
  // A new converted prototype each time; the adapter is not changed.
  [[nodiscard]] std::shared_ptr<const ComponentPrototypeBase> CreatePrototype(const AuthoredEntityConverter& converter) override {
    return std::make_shared<T>(Prototype.Convert(converter));
  }
};

// The prototype name a wrapper class carries, from the class name. Throws std::invalid_argument
// ("type") for an empty name and for a registered class outside both generic bases the error
// "Type {0} is not a subclass of EntityComponentBase<T> or EntityComponentBase<T, A>".
[[nodiscard]] std::string PrototypeTypeOfWrapper(std::string_view typeName);

namespace detail {
[[noreturn]] void ThrowDocumentErrors(const std::string& where, const std::vector<std::string>& errors);

template <typename W>
void ReadWrapperPrototype(W& wrapper, const nlohmann::json& json, engine::ReferenceResolver& references,
                          const std::string& where, const AuthoringAssets& assets) {
  JsonReader reader(where, assets.Resolve);
  if constexpr (requires { wrapper.Prototype.Convert(std::declval<const AuthoredEntityConverter&>()); }) {
    AdapterReading reading(reader, references);
    ReadAdapter(json, wrapper.Prototype, reading);
  } else {
    ReadPrototype(json, wrapper.Prototype, reader);
  }
  if (reader.Failed()) ThrowDocumentErrors(where, reader.Errors());
}

template <typename W>
nlohmann::json WriteWrapperPrototype(const W& wrapper, const engine::DocumentWriter& document, const std::string& where,
                                     const AuthoringAssets& assets) {
  JsonWriter writer(assets.Name);
  nlohmann::json json;
  if constexpr (requires { wrapper.Prototype.Convert(std::declval<const AuthoredEntityConverter&>()); }) {
    AdapterWriting writing(writer, document, where);
    WriteAdapter(json, wrapper.Prototype, writing);
  } else {
    WritePrototype(json, wrapper.Prototype, writer);
  }
  if (writer.Failed()) ThrowDocumentErrors(where, writer.Errors());
  return json;
}
}  // namespace detail

// Registers a wrapper class under its own name with its "Prototype" document field.
template <typename W>
engine::TypeBuilder<W> RegisterWrapper(engine::ComponentRegistry& registry, const AuthoringAssets& assets) {
  auto builder = registry.Register<W>(W::TypeName);
  builder.Custom(
      "Prototype", &W::Prototype,
      [assets](W& w, const nlohmann::json& json, engine::ReferenceResolver& r, const std::string& where) {
        detail::ReadWrapperPrototype(w, json, r, where, assets);
      },
      [assets](const W& w, const engine::DocumentWriter& d, const std::string& where) {
        return detail::WriteWrapperPrototype(w, d, where, assets);
      });
  builder.Alias("prototype", "Prototype");
  return builder;
}

}  // namespace sim::authoring
