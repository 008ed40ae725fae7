/*
 * Bakes a scene into a map asset and turns a map into its JSON document. Baking gathers the
 * authored objects into one list, whose order becomes the order of the map's entities and then of
 * the document's. Writing needs no scene: it works from the map, the name and the comments it is
 * given.
 */
#include "simulation/authoring/engine/SceneExport.h"

#include "simulation/match/GeneratedPrototypeVisitor.h"
#include "simulation/authoring/GeneratedPrototypeWriters.h"
#include "simulation/authoring/engine/EntityComponentBase.h"

namespace sim::authoring {

namespace {
void Walk(const engine::SceneObject& object, std::vector<const AuthoredEntity*>& out) {
  // Returning before the recursion drops the whole subtree, so authored children of an inactive
  // object are left out too.
  if (object.IsDestroyed() || !object.ActiveInHierarchy()) return;
  if (const auto* entity = object.GetComponent<AuthoredEntity>()) out.push_back(entity);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) Walk(*object.Child(i), out);
}
}  // namespace

std::vector<const AuthoredEntity*> AuthoredEntitiesOf(const engine::EngineScene& scene) {
  std::vector<const AuthoredEntity*> out;
  for (std::size_t i = 0; i < scene.RootCount(); ++i) Walk(*scene.Root(i), out);
  return out;
}

std::unique_ptr<MapAsset> ExportSceneToMap(const engine::EngineScene& scene, lockstep::AssetId userAsset) {
  const auto entities = AuthoredEntitiesOf(scene);
  // The converter must get the same list, in the same order, as the loop below: the third object
  // becomes Entities[2], slot 3.
  const auto converter = AuthoredEntityConverter::ForMap(entities);
  auto map = std::make_unique<MapAsset>();
  map->UserAsset = userAsset;
  for (const AuthoredEntity* entity : entities) {
    std::vector<EntityComponentBase<>*> wrappers;
    entity->Owner()->GetComponents(wrappers);
    FlatEntityPrototypeContainer container;
    for (EntityComponentBase<>* wrapper : wrappers) {
      wrapper->Refresh();
      container.Store(*wrapper->CreatePrototype(converter));
    }
    std::vector<const ComponentPrototypeBase*> collected;
    container.Collect(collected);
    ComponentPrototypes& components = map->Entities.emplace_back();
    // The collected pointers own nothing, so the map takes clones that outlive this round's
    // container.
    for (const ComponentPrototypeBase* prototype : collected) components.push_back(prototype->Clone());
    SortByComponentTypeId(components);
  }
  return map;
}

nlohmann::json WriteMapDocument(const MapAsset& map, std::string_view name, const std::vector<std::string>& entityComments,
                                JsonWriter& writer) {
  nlohmann::json asset = nlohmann::json::object();
  asset["kind"] = MapAsset::KindName;
  asset["name"] = std::string(name);
  {
    // The block ends this scope before the one for the entities opens, so the two don't nest.
    const auto scope = writer.Enter("UserAsset");
    asset["UserAsset"] = writer.WriteAssetName(map.UserAsset);
  }
  auto entities = nlohmann::json::array();
  const auto scope = writer.Enter("entities");
  for (std::size_t i = 0; i < map.Entities.size(); ++i) {
    const auto item = writer.EnterIndex(i);
    nlohmann::json entity = nlohmann::json::object();
    // Comments match entities by index; with two comments for three entities, the last gets no
    // "comment" key.
    if (i < entityComments.size()) entity["comment"] = entityComments[i];
    auto components = nlohmann::json::array();
    for (const auto& prototype : map.Entities[i]) components.push_back(WriteComponentPrototype(*prototype, writer));
    entity["components"] = std::move(components);
    entities.push_back(std::move(entity));
  }
  asset["entities"] = std::move(entities);
  return nlohmann::json{{"assets", nlohmann::json::array({std::move(asset)})}};
}

std::string HierarchyPath(const engine::SceneObject& object) {
  std::string path = object.Name();
  for (const engine::SceneObject* parent = object.Parent(); parent != nullptr; parent = parent->Parent()) {
    // Each parent goes in front: "Grid", then "Board/Grid", then "Root/Board/Grid".
    path = parent->Name() + "/" + path;
  }
  return path;
}

}  // namespace sim::authoring
