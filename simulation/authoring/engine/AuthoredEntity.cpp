/*
 * Carries links between authored objects through reading, writing and baking, and builds the name
 * look-ups for content assets. Reading a link only queues its resolution in the resolver's pending
 * list, which has to run once the objects are registered by path. Writing turns the link back into
 * a path, and the converter turns it into a map slot. Bad JSON shapes are reported to the reader,
 * while paths that do not resolve throw.
 */
#include "simulation/authoring/engine/AuthoredEntity.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "simulation/authoring/GeneratedAssetReaders.h"
#include "simulation/authoring/engine/EntityComponentBase.h"
#include "simulation/authoring/engine/GeneratedEntityComponents.h"

namespace sim::authoring {

AuthoredEntityConverter AuthoredEntityConverter::ForMap(std::vector<const AuthoredEntity*> entities) {
  AuthoredEntityConverter converter;
  converter.entities_ = std::move(entities);
  converter.map_ = true;
  return converter;
}

AuthoredEntityConverter AuthoredEntityConverter::ForEntityAsset(const AuthoredEntity* root) {
  AuthoredEntityConverter converter;
  converter.root_ = root;
  return converter;
}

MapEntitySlot AuthoredEntityConverter::Convert(const engine::Ref<AuthoredEntity>& link) const { return Convert(link.Get()); }

MapEntitySlot AuthoredEntityConverter::Convert(const AuthoredEntity* entity) const {
  if (entity == nullptr) return 0;
  // The null test above comes first, so a converter with a null root never matches a null entity.
  if (!map_) return entity == root_ ? 1 : 0;
  const auto it = std::find(entities_.begin(), entities_.end(), entity);
  // Slot 0 is kept for no entity, hence the plus one: the second entity of the list, at index 1,
  // gets slot 2. Reordering the list changes the slots.
  return it == entities_.end() ? 0 : static_cast<MapEntitySlot>(it - entities_.begin()) + 1;
}

void AdapterReading::ReadLink(const nlohmann::json& json, engine::Ref<AuthoredEntity>& link) {
  link = nullptr;
  if (json.is_null()) return;
  if (!json.is_string()) {
    reader_.Error("expected the hierarchy path of an authored object, or null");
    return;
  }
  const std::string path = json.get<std::string>();
  // The path is copied now because the reader's scopes have moved on by the time the resolution
  // reports an error.
  const std::string where = reader_.Path();
  // The resolution runs after this reading has ended: it holds the resolver, not the reading.
  engine::ReferenceResolver* references = &references_;
  // The link is captured by reference, so it must neither move nor be destroyed before the pending
  // list runs. Until then it reads as null.
  references_.pending.push_back([&link, path, where, references] {
    auto it = references->byPath.find(path);
    if (it == references->byPath.end()) throw engine::DocumentError(where + ": no object at path '" + path + "'");
    auto* entity = it->second->GetComponent<AuthoredEntity>();
    if (entity == nullptr) throw engine::DocumentError(where + ": the object at '" + path + "' is not an authored entity");
    link = entity;
  });
}

void AdapterReading::ReadLinks(const nlohmann::json& json, std::vector<engine::Ref<AuthoredEntity>>& links) {
  links.clear();
  if (!json.is_array()) {
    reader_.Error("expected an array of hierarchy paths");
    return;
  }
  // Sized before the loop, since growing the vector later would move links that queued resolutions
  // already refer to.
  links.resize(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto scope = reader_.EnterIndex(i);
    ReadLink(json[i], links[i]);
  }
}

nlohmann::json AdapterWriting::WriteLink(const engine::Ref<AuthoredEntity>& link) {
  const AuthoredEntity* entity = link.Get();
  // An empty link becomes null, which ReadLink accepts as no link; in WriteLinks it keeps its
  // place in the array.
  if (entity == nullptr) return nullptr;
  return document_.PathOf(entity->Owner(), where_);
}

nlohmann::json AdapterWriting::WriteLinks(const std::vector<engine::Ref<AuthoredEntity>>& links) {
  auto out = nlohmann::json::array();
  for (const auto& link : links) out.push_back(WriteLink(link));
  return out;
}

std::string PrototypeTypeOfWrapper(std::string_view typeName) {
  if (typeName.empty()) throw std::invalid_argument("missing argument: type");
  for (const auto& kind : WrapperKinds()) {
    if (typeName == kind.TypeName) return kind.PrototypeName;
  }
  throw std::invalid_argument("Type " + std::string(typeName) +
                              " is not a subclass of EntityComponentBase<T> or EntityComponentBase<T, A>");
}

AuthoringAssets AuthoringAssetsOf(const lockstep::AssetDatabase& assets) {
  // Shared by both look-ups: a document names an asset by the name it was loaded under.
  auto byName = std::make_shared<std::map<std::string, AssetHeader, std::less<>>>();
  auto byId = std::make_shared<std::map<std::uint64_t, std::string>>();
  assets.ForEach([&](const lockstep::Asset& asset) {
    AssetHeader header{asset.Id, asset.Kind(), {}};
    // Walks up the base kinds from nearest to farthest, until a kind has no base.
    for (auto base = GeneratedAssetBaseKind(header.Kind); !base.empty(); base = GeneratedAssetBaseKind(base)) {
      header.BaseKinds.emplace_back(base);
    }
    // With emplace the first asset under a path or id stays and a later duplicate is ignored.
    byName->emplace(asset.Path, std::move(header));
    byId->emplace(asset.Id.Value, asset.Path);
  });
  AuthoringAssets out;
  // Each function shares ownership of its map, so both outlive this call. They answer from the
  // names gathered here and do not see assets added to the database later.
  out.Resolve = [byName](std::string_view name) -> std::optional<AssetHeader> {
    auto it = byName->find(name);
    if (it == byName->end()) return std::nullopt;
    return it->second;
  };
  out.Name = [byId](lockstep::AssetId id) -> std::optional<std::string> {
    auto it = byId->find(id.Value);
    if (it == byId->end()) return std::nullopt;
    return it->second;
  };
  return out;
}

namespace detail {
void ThrowDocumentErrors(const std::string& where, const std::vector<std::string>& errors) {
  std::string message = where + ": the prototype does not read";
  for (const auto& error : errors) message += "\n  " + error;
  throw engine::DocumentError(message);
}
}  // namespace detail

}  // namespace sim::authoring
