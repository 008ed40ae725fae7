#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/AssetDatabase.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/authoring/JsonReader.h"
#include "simulation/authoring/JsonWriter.h"

namespace sim::authoring {

// Marks a scene object (or an entity asset's root) as an entity of the map baked from its scene.
class AuthoredEntity final : public engine::Component {};

// Marks a scene object as a nav mesh of its scene, named by the object's name. Only the name is
// authored here: the nav mesh's geometry and its baking are not built.
class NavMeshDefinition final : public engine::Component {};

// Turns links between authored objects into map slots. While a map is baked: the object's position
// in the map's ordered entity list plus one; while an entity asset is baked: 1 for the asset's own
// root. Anything else (another scene's object, an unmarked object, no object) gives 0.
class AuthoredEntityConverter {
 public:
  [[nodiscard]] static AuthoredEntityConverter ForMap(std::vector<const AuthoredEntity*> entities);
  [[nodiscard]] static AuthoredEntityConverter ForEntityAsset(const AuthoredEntity* root);

  [[nodiscard]] MapEntitySlot Convert(const engine::Ref<AuthoredEntity>& link) const;
  [[nodiscard]] MapEntitySlot Convert(const AuthoredEntity* entity) const;

 private:
  std::vector<const AuthoredEntity*> entities_;
  const AuthoredEntity* root_ = nullptr;
  bool map_ = false;
};

// Base of every adapter: the engine-side twin of the simulation prototype T, converted by baking.
template <typename T>
struct AuthoringAdapter {
  using Produced = T;
};

// The content's assets as authored documents name them: references are read and written by name.
struct AuthoringAssets {
  AssetResolver Resolve;
  AssetNamer Name;
};

// Reading an adapter from a document: simulation values through the content reader, links as
// hierarchy paths resolved once the whole document stands.
class AdapterReading {
 public:
  AdapterReading(JsonReader& reader, engine::ReferenceResolver& references) : reader_(reader), references_(references) {}
  [[nodiscard]] JsonReader& Reader() { return reader_; }

  void ReadLink(const nlohmann::json& json, engine::Ref<AuthoredEntity>& link);
  void ReadLinks(const nlohmann::json& json, std::vector<engine::Ref<AuthoredEntity>>& links);
  template <typename A>
  void ReadList(const nlohmann::json& json, std::vector<A>& list) {
    list.clear();
    if (!json.is_array()) {
      reader_.Error("expected an array");
      return;
    }
    // Sized once: the links' pending resolutions point into the elements.
    list.resize(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      const auto scope = reader_.EnterIndex(i);
      ReadAdapter(json[i], list[i], *this);
    }
  }

 private:
  JsonReader& reader_;
  engine::ReferenceResolver& references_;
};

// Writing an adapter into a document: links as the hierarchy paths of the objects they name.
class AdapterWriting {
 public:
  AdapterWriting(JsonWriter& writer, const engine::DocumentWriter& document, std::string where)
      : writer_(writer), document_(document), where_(std::move(where)) {}
  [[nodiscard]] JsonWriter& Writer() { return writer_; }

  [[nodiscard]] nlohmann::json WriteLink(const engine::Ref<AuthoredEntity>& link);
  [[nodiscard]] nlohmann::json WriteLinks(const std::vector<engine::Ref<AuthoredEntity>>& links);
  template <typename A>
  [[nodiscard]] nlohmann::json WriteNested(const A& adapter) {
    nlohmann::json out;
    WriteAdapter(out, adapter, *this);
    return out;
  }
  template <typename A>
  [[nodiscard]] nlohmann::json WriteList(const std::vector<A>& list) {
    auto out = nlohmann::json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto scope = writer_.EnterIndex(i);
      out.push_back(WriteNested(list[i]));
    }
    return out;
  }

 private:
  JsonWriter& writer_;
  const engine::DocumentWriter& document_;
  std::string where_;
};

}  // namespace sim::authoring

namespace sim::authoring {
// The names and kinds of a loaded content set, for documents that name its assets.
[[nodiscard]] AuthoringAssets AuthoringAssetsOf(const lockstep::AssetDatabase& assets);
}  // namespace sim::authoring
