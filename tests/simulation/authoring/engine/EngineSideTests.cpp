/*
 * Checks the way from an edited scene to a running match. A scene document is built into objects
 * with authoring components, these are converted to simulation prototypes in which links between
 * objects become slot numbers, and the scene is exported as a map that is loaded into a frame,
 * where slots become entity handles. One fixture works on scenes in memory with a registry that
 * shares the sample content. The other runs the stage command on a temporary copy of the content,
 * so the real folder is never written.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineScene.h"
#include "simulation/core/Frame.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/engine/EngineSide.h"
#include "simulation/authoring/engine/GeneratedEntityComponents.h"
#include "simulation/authoring/engine/SceneExport.h"
#include "tools/stage/StageCommand.h"

namespace sim::authoring {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Loaded on the first call and kept until the process ends, so the tests share one load. It
// doesn't check for errors; tests that depend on a good load assert Ok() themselves.
const ContentLoadResult& Content() {
  static const ContentLoadResult content = LoadContent(BATTLE_CONTENT_DIR);
  return content;
}

// A registry with the authoring components, naming the sample content's assets.
class EngineSideTest : public ::testing::Test {
 protected:
  EngineSideTest() : assets_(AuthoringAssetsOf(Content().Assets)) { RegisterEngineSide(registry_, assets_); }

  void Build(const nlohmann::json& document) { registry_.BuildScene(document, scene_); }
  // The path has to start with the name of root 0, because only the length of that name is used to
  // cut it off: Stage/Holder becomes Holder, which is then searched below the root. A missing
  // object throws, so callers can use the reference without a null check.
  engine::SceneObject& Object(std::string_view path) {
    auto* root = scene_.Root(0);
    auto* object = path == root->Name() ? root : root->Find(path.substr(root->Name().size() + 1));
    if (object == nullptr) throw std::runtime_error("no object " + std::string(path));
    return *object;
  }

  // The order of these members matters: the registry is set up from the assets, and destruction
  // runs backwards, so the scene goes first, then the registry, then the assets.
  AuthoringAssets assets_;
  engine::ComponentRegistry registry_;
  engine::EngineScene scene_{"test", 1};
};

nlohmann::json Fixture() { return engine::ReadJsonFile(std::filesystem::path(BATTLE_TEST_FIXTURES_DIR) / "scenes/stage-export.scene.json"); }

TEST_F(EngineSideTest, TheConverterGivesSlotsOnlyForTheObjectsItWasGiven) {
  engine::EngineScene other("other", 2);
  auto* a = scene_.CreateRoot("A")->AddComponent<AuthoredEntity>();
  auto* b = scene_.CreateRoot("B")->AddComponent<AuthoredEntity>();
  auto* unlisted = scene_.CreateRoot("C")->AddComponent<AuthoredEntity>();
  auto* elsewhere = other.CreateRoot("D")->AddComponent<AuthoredEntity>();
  // A slot is the position in the given list counted from 1, and 0 means no entity. For an entity
  // asset only the given root has a slot, so B is 2 in the map but 1 in the asset.
  const auto map = AuthoredEntityConverter::ForMap({a, b});
  const auto asset = AuthoredEntityConverter::ForEntityAsset(b);
  struct Case {
    const char* why;
    const AuthoredEntity* link;
    MapEntitySlot inMap;
    MapEntitySlot inAsset;
  } cases[] = {
      {"first listed", a, 1, 0},
      {"second listed, the asset's root", b, 2, 1},
      {"not listed", unlisted, 0, 0},
      {"in another scene", elsewhere, 0, 0},
      {"no object", nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    // The cast is needed because Ref takes a non-const pointer. The map converter is called with a
    // Ref and the asset converter with a plain pointer, so both ways of passing a link are
    // covered.
    EXPECT_EQ(map.Convert(engine::Ref<AuthoredEntity>(const_cast<AuthoredEntity*>(c.link))), c.inMap) << c.why;
    EXPECT_EQ(asset.Convert(c.link), c.inAsset) << c.why;
  }
}

TEST_F(EngineSideTest, FirstBaseWrappersBakeTheirOwnPrototypeAndAdapterWrappersANewConversion) {
  auto* holderObject = scene_.CreateRoot("Holder");
  auto* holder = holderObject->AddComponent<AuthoredEntity>();
  auto* unit = holderObject->AddComponent<EntityComponentUnit>();
  auto* tower = holderObject->AddComponent<EntityComponentTower>();
  EXPECT_EQ(unit->Prototype, Unit_Prototype{}) << "constructed with the default prototype";
  EXPECT_TRUE(tower->Prototype.Holder.IsNull());
  EXPECT_STREQ(tower->PrototypeType(), "Tower_Prototype");

  const auto converter = AuthoredEntityConverter::ForMap({holder});
  // A unit's prototype needs no conversion, so the result points into the component, and writing
  // through it would change the component.
  EXPECT_EQ(unit->CreatePrototype(converter).get(), &unit->Prototype) << "the stored object itself";

  // The tower's stored form holds a link to a scene object, which the simulation can't use. Each
  // call therefore builds a new prototype with the slot in its place; the holder is the only
  // listed object, so it gets 1.
  tower->Prototype.Holder = holder;
  tower->Prototype.CurrentCost = 70;
  const auto first = tower->CreatePrototype(converter);
  const auto second = tower->CreatePrototype(converter);
  ASSERT_NE(first.get(), second.get());
  const auto& a = static_cast<const Tower_Prototype&>(*first);
  const auto& b = static_cast<const Tower_Prototype&>(*second);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.Holder, 1);
  EXPECT_EQ(a.CurrentCost, 70);
  // Writing to the first result proves that it shares no storage with the second one or with the
  // adapter.
  const_cast<Tower_Prototype&>(a).CurrentCost = 5;
  EXPECT_EQ(b.CurrentCost, 70) << "independent copies";
  EXPECT_EQ(tower->Prototype.CurrentCost, 70) << "the adapter is not changed";
}

TEST_F(EngineSideTest, AUnionAdapterConvertsEveryMemberWhetherSelectedOrNot) {
  auto* object = scene_.CreateRoot("Modifier");
  auto* self = object->AddComponent<AuthoredEntity>();
  Adapters::WaveModifier_Prototype modifier;
  // The tag selects BUFF, yet Unit gets a link as well, to see whether an unselected member is
  // converted or dropped.
  modifier.Behavior.Tag = "BUFF";
  modifier.Behavior.Unit.Source = self;
  modifier.Behavior.Buff.TargetEffects.resize(2);
  // Only the second element is marked, so a reversed or shortened list would show up.
  modifier.Behavior.Buff.TargetEffects[1].Tag = "DAMAGE";
  const auto converted = modifier.Convert(AuthoredEntityConverter::ForEntityAsset(self));
  EXPECT_EQ(converted.Behavior.Tag, "BUFF");
  EXPECT_EQ(converted.Behavior.Unit.Source, 1) << "the unselected member is converted too";
  ASSERT_EQ(converted.Behavior.Buff.TargetEffects.size(), 2u);
  EXPECT_EQ(converted.Behavior.Buff.TargetEffects[1].Tag, "DAMAGE") << "nested lists keep order and length";
}

TEST_F(EngineSideTest, TheTransformRefreshTakesTheWorldPositionOnlyWhenAsked) {
  auto* parent = scene_.CreateRoot("Parent");
  // The expected position is parent plus child: x is 2 + 0.5 = 2.5, raw 163840, and y is 0.5 - 3 =
  // -2.5. The child's height of 7 has to be dropped.
  parent->localPosition = {2.0f, 0.5f, 0};
  auto* child = parent->CreateChild("Child");
  child->localPosition = {0.5f, -3.0f, 7.0f};
  auto* transform = child->AddComponent<EntityComponentVeyTransform>();
  transform->Refresh();
  EXPECT_EQ(transform->Prototype.Position.X, FixedPoint::FromRaw(163840)) << "2.5";
  EXPECT_EQ(transform->Prototype.Position.Y, FixedPoint::FromRaw(-163840)) << "-2.5";
  EXPECT_EQ(transform->Prototype.Position.Z, FixedPoint::Zero()) << "the board has no height";

  // With the switch off, Refresh has to leave the prototype alone, so a position set by hand
  // survives moving the object.
  transform->AutoSetPosition = false;
  const auto before = transform->Prototype;
  child->localPosition = {9, 9, 9};
  transform->Refresh();
  EXPECT_EQ(transform->Prototype, before);
}

TEST_F(EngineSideTest, AWrapperClassNameGivesItsPrototypeAndAnyOtherClassIsRefused) {
  EXPECT_EQ(PrototypeTypeOfWrapper("EntityComponentTower"), "Tower_Prototype");
  EXPECT_EQ(PrototypeTypeOfWrapper("EntityComponentBTAgent"), "BTAgent_Prototype");
  try {
    (void)PrototypeTypeOfWrapper("Image");
    // Reached only if nothing was thrown. The whole message is compared for Image; for the empty
    // name below it is enough that the text mentions the type.
    FAIL() << "Image is no wrapper";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Type Image is not a subclass of EntityComponentBase<T> or EntityComponentBase<T, A>");
  }
  try {
    (void)PrototypeTypeOfWrapper("");
    FAIL() << "no class";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("type"), std::string::npos);
  }
  // The total changes with each component prototype that is added or removed, so it has to be
  // updated along with them.
  EXPECT_EQ(WrapperKinds().size(), 107u) << "one wrapper per component prototype: the game's 92 and the framework's 15";
}

TEST_F(EngineSideTest, SceneDocumentsWriteBackAsTheyRead) {
  ASSERT_TRUE(Content().Ok());
  Build(Fixture());
  // The scene is compared in written form: write, build again, write again, and both documents
  // have to match. The fixture's own text isn't compared.
  const auto written = registry_.WriteScene(scene_);
  engine::EngineScene again("again", 2);
  registry_.BuildScene(written, again);
  EXPECT_EQ(registry_.WriteScene(again), written);

  // Equal documents alone wouldn't show that the references were resolved, so one link is checked
  // as a real object pointer and one asset name as its id.
  const auto& tower = *Object("Stage/Holder/Tower").GetComponent<EntityComponentTower>();
  EXPECT_EQ(tower.Prototype.Holder.Get(), Object("Stage/Holder").GetComponent<AuthoredEntity>());
  EXPECT_EQ(tower.Prototype.TowerSettings.Id, AssetIdOfName("towers/archer"));
}

TEST_F(EngineSideTest, DocumentsMayStillNameTheFieldPrototypeInLowerCaseAndMayLeaveNestedAdaptersOut) {
  // One component spells the field in lower case and the other in upper case, and both have to be
  // read. The empty prototype leaves its nested adapters out.
  Build(nlohmann::json::parse(R"({"roots": [{"name": "M", "components": [
      {"type": "AuthoredEntity"},
      {"type": "EntityComponentTowerHolder", "prototype": {"HolderIndex": 4}},
      {"type": "EntityComponentWaveModifier", "Prototype": {}}]}]})"));
  const auto& object = *scene_.Root(0);
  EXPECT_EQ(object.GetComponent<EntityComponentTowerHolder>()->Prototype.HolderIndex, 4);
  const auto& modifier = *object.GetComponent<EntityComponentWaveModifier>();
  EXPECT_EQ(modifier.Prototype.Behavior.Tag, "");
  // No link is set in this modifier, so the converter can do without a root object.
  const auto converted = modifier.Prototype.Convert(AuthoredEntityConverter::ForEntityAsset(nullptr));
  EXPECT_TRUE(converted.Behavior.Buff.TargetEffects.empty()) << "a missing nested adapter is built with its defaults";
}

TEST_F(EngineSideTest, BadDocumentsAreRefusedWithThePlaceNamed) {
  // Each document has a single mistake, and the expected text has to name the offending path,
  // asset or field, so an author can find it in a large scene.
  struct Case {
    const char* why;
    const char* document;
    const char* expected;
  } cases[] = {
      {"a link to a missing object", R"({"roots": [{"name": "R", "components": [{"type": "EntityComponentTower", "Prototype": {"Holder": "R/Nope"}}]}]})",
       "no object at path 'R/Nope'"},
      {"a link to an unmarked object", R"({"roots": [{"name": "R", "components": [{"type": "EntityComponentTower", "Prototype": {"Holder": "R"}}]}]})",
       "is not an authored entity"},
      {"an unknown asset", R"({"roots": [{"name": "R", "components": [{"type": "EntityComponentTower", "Prototype": {"TowerSettings": "towers/none"}}]}]})",
       "dangling reference to 'towers/none'"},
      {"an unknown field", R"({"roots": [{"name": "R", "components": [{"type": "EntityComponentUnit", "Prototype": {"Sise": "Big"}}]}]})",
       "unknown field 'Sise'"},
  };
  for (const auto& c : cases) {
    // A new scene for each case, so objects built before the error can't affect the next one.
    engine::EngineScene scene("bad", 3);
    try {
      registry_.BuildScene(nlohmann::json::parse(c.document), scene);
      // Records the failure without leaving the test, unlike FAIL, so the remaining cases still
      // run.
      ADD_FAILURE() << c.why << ": read";
    } catch (const engine::DocumentError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << c.why << ": " << error.what();
    }
  }
}

TEST_F(EngineSideTest, AWrittenDocumentRefusesWhatItCouldNotReadBackAlike) {
  auto* object = scene_.CreateRoot("R");
  auto* tower = object->AddComponent<EntityComponentTower>();
  tower->Prototype.TowerSettings.Id = lockstep::AssetId{12345};
  EXPECT_THROW((void)registry_.WriteScene(scene_), engine::DocumentError) << "an asset id the content does not hold";

  // Clears the bad id first, so the next exception can only come from the holder link.
  tower->Prototype.TowerSettings = {};
  object->CreateChild("Twin")->AddComponent<AuthoredEntity>();
  // Both children are called Twin, and the link goes to the second. Its path R/Twin would be read
  // back as the first, so writing it would silently change the link.
  tower->Prototype.Holder = object->CreateChild("Twin")->AddComponent<AuthoredEntity>();
  EXPECT_THROW((void)registry_.WriteScene(scene_), engine::DocumentError) << "a path that would read as the first twin";

  engine::EngineScene other("other", 2);
  // A written link is a path inside its own scene, which can't express an object from another one.
  tower->Prototype.Holder = other.CreateRoot("Elsewhere")->AddComponent<AuthoredEntity>();
  EXPECT_THROW((void)registry_.WriteScene(scene_), engine::DocumentError) << "an object of another scene";
}

TEST_F(EngineSideTest, TheFixtureSceneExportsToAMapThatLoadsWithItsSlotsResolved) {
  ASSERT_TRUE(Content().Ok());
  Build(Fixture());
  // The order of this list carries through the whole test: it matches the entities of the exported
  // map, the comments written beside them and the handles returned by LoadMap. Entry is at index 3
  // here and in handles[3] below.
  const auto entities = AuthoredEntitiesOf(scene_);
  ASSERT_EQ(entities.size(), 8u) << "the inactive object is left out";
  EXPECT_EQ(HierarchyPath(*entities[0]->Owner()), "Stage/Grid");
  EXPECT_EQ(HierarchyPath(*entities[3]->Owner()), "Stage/Paths/Main/Entry") << "depth first, a node before its children";

  const auto map = ExportSceneToMap(scene_, AssetIdOfName("stages/sample/settings"));
  std::vector<std::string> comments;
  for (const auto* entity : entities) comments.push_back(HierarchyPath(*entity->Owner()));
  JsonWriter writer(assets_.Name);
  const auto document = WriteMapDocument(*map, "stages/fixture/map", comments, writer);
  ASSERT_FALSE(writer.Failed()) << writer.Errors().front();

  // The map goes through its text form and the full loader together with the sample documents,
  // because its references to settings and towers have to be found among the loaded assets.
  auto documents = *ReadContentDocuments(BATTLE_CONTENT_DIR);
  documents.emplace_back("stages/fixture.map.json", document.dump());
  const auto content = LoadContentDocuments(documents);
  ASSERT_TRUE(content.Ok()) << content.Errors.front();
  const auto* loaded = content.Assets.Get<MapAsset>(AssetIdOfName("stages/fixture/map"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->UserAsset, AssetIdOfName("stages/sample/settings"));

  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  Frame frame(context);
  const auto handles = LoadMap(frame, *loaded);
  ASSERT_EQ(handles.size(), 8u);
  // Slots count from 1 and handles from 0, so a link to Main, slot 3 in the map, has to arrive as
  // handles[2].
  const EntityHandle paths = handles[1], main = handles[2], entry = handles[3], bend = handles[4], exit = handles[5];
  const EntityHandle holder = handles[6], tower = handles[7];

  const auto& grid = frame.Entities().Get<GridManager>(handles[0]);
  EXPECT_EQ(grid.ColumnCount, 2);
  // The component holds only a reference to its list; the elements live on the frame's heap and
  // have to be resolved there.
  EXPECT_EQ(frame.Heap().ResolveList(grid.TilePaths)[2], TilePath::Path1);
  EXPECT_EQ(frame.Heap().ResolveList(frame.Entities().Get<PathManager>(paths).Paths)[0], main);
  auto nodes = frame.Heap().ResolveList(frame.Entities().Get<PathInstance>(main).PathNodes);
  ASSERT_EQ(nodes.Count(), 3);
  EXPECT_EQ(nodes[0], entry);
  EXPECT_EQ(nodes[1], bend);
  EXPECT_EQ(nodes[2], exit);
  EXPECT_EQ(frame.Entities().Get<VeyTransform>(exit).Position.Y, FixedPoint::FromInt(-1)) << "refreshed from the scene";
  // Holder and tower point at each other, and the holder comes first in the map. Its link leads to
  // a later entity, so a slot has to resolve even when its target follows in the list.
  EXPECT_EQ(frame.Entities().Get<TowerHolder>(holder).Tower, tower);
  EXPECT_EQ(frame.Entities().Get<Tower>(tower).Holder, holder);
  EXPECT_EQ(frame.Entities().Get<Tower>(tower).TowerType, TowerType::Archer);
  // Raw 32768 is 0.5.
  EXPECT_EQ(frame.Entities().Get<VeyTransform>(tower).Position.X, FixedPoint::FromRaw(32768)) << "the holder's world position";
}

// Each test gets its own copy of the content in a temporary folder, with the fixture scene placed
// where an author would save it. The scene's place below scenes decides the default output:
// scenes/stages/fixture.scene.json becomes stages/fixture.map.json, with the asset name
// stages/fixture/map.
class StageExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("stage-export-" + std::to_string(::getpid()));
    // Leftovers of an earlier run have to go first, because copying onto an existing file is an
    // error by default.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::copy(BATTLE_CONTENT_DIR, folder_ / "content", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(folder_ / "content/scenes/stages");
    std::filesystem::copy_file(std::filesystem::path(BATTLE_TEST_FIXTURES_DIR) / "scenes/stage-export.scene.json",
                               folder_ / "content/scenes/stages/fixture.scene.json");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Empties both streams before the command, so a check on err_ sees the last run alone.
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    return stage::Run(args, (folder_ / "content").string(), out_, err_);
  }

  std::filesystem::path folder_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(StageExportTest, ExportWritesAMapTheContentLoadsAndRewritesItOnTheNextExport) {
  const auto scene = (folder_ / "content/scenes/stages/fixture.scene.json").string();
  ASSERT_EQ(Run({"export", scene, "--user-asset", "stages/sample/settings"}), stage::Ok) << err_.str();
  const auto written = folder_ / "content/stages/fixture.map.json";
  ASSERT_TRUE(std::filesystem::exists(written));
  // Loaded from disk again, so the written file is tested together with the rest of the copied
  // content.
  const auto content = LoadContent(folder_ / "content");
  ASSERT_TRUE(content.Ok()) << content.Errors.front();
  const auto* map = content.Assets.Get<MapAsset>(AssetIdOfName("stages/fixture/map"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Entities.size(), 8u);
  // By now the content holds an asset with this name, the one exported above. A name taken by
  // another document is refused, as the next test shows, but a repeated export may replace its own
  // file.
  EXPECT_EQ(Run({"export", scene}), stage::Ok) << "its own earlier output does not block the name: " << err_.str();
}

TEST_F(StageExportTest, ARefusedExportLeavesTheContentAsItWas) {
  const auto scene = (folder_ / "content/scenes/stages/fixture.scene.json").string();
  // Two kinds of refusal: Usage for a command line that can't be understood, Failed for a proper
  // command that can't be carried out.
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    const char* expected;
  } cases[] = {
      {"no scene", {"export"}, stage::Usage, "needs a scene document"},
      {"unknown command", {"paint", scene}, stage::Usage, "unknown command"},
      {"a name the content has", {"export", scene, "--name", "stages/sample/map"}, stage::Failed, "already has an asset named"},
      {"a user asset of another kind", {"export", scene, "--user-asset", "towers/archer"}, stage::Failed, "no StageSettings"},
      {"a missing scene", {"export", scene + ".missing"}, stage::Failed, "fixture.scene.json.missing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.why;
    EXPECT_NE(err_.str().find(c.expected), std::string::npos) << c.why << ": " << err_.str();
    // Checked after each case because the folder is shared by them; a file left by one refusal is
    // reported with the case that wrote it.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "content/stages/fixture.map.json")) << c.why;
  }
}

TEST(ContentLoaderScenes, SceneDocumentsUnderScenesAreNotContent) {
  const auto folder = std::filesystem::temp_directory_path() / ("content-scenes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "scenes/stages");
  // The unnamed streams close at the end of their statements, so both files are complete on disk
  // before LoadContent reads the folder.
  std::ofstream(folder / "scenes/stages/a.scene.json") << R"({"roots": []})";
  std::ofstream(folder / "units.json") << R"({"assets": []})";
  const auto content = LoadContent(folder);
  // The result is already in memory, so the folder can be removed before the check.
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(content.Ok()) << content.Errors.front();
}

}  // namespace
}  // namespace sim::authoring
