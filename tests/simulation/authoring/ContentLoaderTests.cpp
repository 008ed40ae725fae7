/*
 * Tests the content loader against the sample content in BATTLE_CONTENT_DIR and against small
 * documents written in place. The loader reports failures in a result's error list, so the tests
 * check Ok() before they look anything up. Loaded assets are then put to use: a context with the
 * game's systems, a frame on top of it, and entities made from the map or from prototypes. Many
 * expected values belong to the sample content and have to change along with it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/units/PrototypeAssets.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/JsonReader.h"

namespace sim::authoring {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

TEST(ContentLoader, TheSampleContentLoadsAndItsMapBuildsTheBoard) {
  const auto content = LoadContent(BATTLE_CONTENT_DIR);
  // The message reads the first error only if there is one, so a failed load with an empty list
  // would still be reported properly.
  ASSERT_TRUE(content.Ok()) << (content.Errors.empty() ? "" : content.Errors.front());
  const auto* map = content.Assets.Get<MapAsset>(AssetIdOfName("stages/sample/map"));
  ASSERT_NE(map, nullptr);

  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  Frame frame(context);
  // One handle comes back for each map entity, in map order; the checks on handles[0] and
  // handles[2] below depend on that.
  const auto handles = LoadMap(frame, *map);
  ASSERT_EQ(handles.size(), map->Entities.size());

  EntityHandle gridEntity;
  const auto* grid = frame.Entities().TryGetSingleton<GridManager>(&gridEntity);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(gridEntity, handles[0]);
  EXPECT_EQ(frame.Heap().ResolveList(grid->Tiles).Count(), grid->RowCount * grid->ColumnCount);
  EXPECT_EQ(frame.Heap().ResolveList(grid->TileTypes)[26], TileType::Path);
  EXPECT_EQ(frame.Heap().ResolveList(grid->TileTypes)[2], TileType::Passable) << "look-ups fold y onto rows 4 to 7";

  const auto& paths = *frame.Entities().TryGetSingleton<PathManager>();
  // Map documents number their entities from 1, so slot 3 becomes handles[2]. The stored reference
  // is by now a live entity handle and no longer a slot number.
  const EntityHandle path = frame.Heap().ResolveList(paths.Paths)[0];
  EXPECT_EQ(path, handles[2]) << "slot 3 names the third map entity";
  auto nodes = frame.Heap().ResolveList(frame.Entities().Get<PathInstance>(path).PathNodes);
  ASSERT_EQ(nodes.Count(), 5);
  for (int i = 0; i < nodes.Count(); ++i) EXPECT_TRUE(frame.Entities().Has<PathNode>(nodes[i])) << i;
  EXPECT_EQ(frame.Entities().Get<VeyTransform>(nodes[0]).Position.Y, FixedPoint::FromRatio(7, 2));

  // Player 0's half of the board lies in negative y; the map holds player 0's holders only, player
  // 1's are their mirrors, made when the match starts.
  int holders[2] = {0, 0};
  // The sign of the raw y decides the half: negative counts for player 0, zero and above for
  // player 1.
  frame.Entities().ForEach<TowerHolder, VeyTransform>(
      [&](EntityHandle, TowerHolder&, VeyTransform& transform) { holders[transform.Position.Y.Raw < 0 ? 0 : 1]++; });
  EXPECT_EQ(holders[0], 2);
  EXPECT_EQ(holders[1], 0);
}

TEST(ContentLoader, TheGenericPrototypesMakeEntitiesAndTypedLookUpsCheckTheKind) {
  const auto content = LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(content.Ok());
  const auto settingsId = AssetIdOfName("settings/gameplay");
  const auto* settings = content.Assets.Get<GameplaySettings>(settingsId);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(content.Assets.Get<MapAsset>(settingsId), nullptr) << "a wrongly typed look-up gives none";
  EXPECT_EQ(content.Assets.Get<GameplaySettings>(lockstep::AssetId{12345}), nullptr);
  // The id is right, but it is wrapped in a reference declared for stage settings, so the look-up
  // must fail on the reference's kind, not on the id.
  EXPECT_EQ(content.Assets.Get<GameplaySettings>(AssetRefStageSettings{settingsId}), nullptr)
      << "a reference of another kind gives none";
  EXPECT_NE(content.Assets.Get<GameplaySettings>(AssetRefGameplaySettings{settingsId}), nullptr);

  const auto* holder = content.Assets.Get<EntityPrototypeAsset>(lockstep::AssetId{settings->GenericHolder.Value});
  ASSERT_NE(holder, nullptr);
  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  Frame frame(context);
  const EntityHandle entity = CreateEntity(frame, *holder);
  EXPECT_TRUE(frame.Entities().Has<TowerHolder>(entity));
  EXPECT_TRUE(frame.Entities().Has<VeyTransform>(entity));
}

// The prototypes of what a player sees name a view asset, whose template is a prefab document of
// the content; the others name none.
TEST(ContentLoader, ThePrototypesOfWhatIsSeenGiveTheirEntitiesAViewAssetWithATemplate) {
  const auto content = LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(content.Ok());
  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  Frame frame(context);
  // One row per prototype with the view it must carry; a null view means that the entity must have
  // no View component at all.
  const struct {
    const char* prototype;
    const char* view;  // none: not seen
  } cases[] = {
      {"prototypes/unit", "views/creep"},         {"prototypes/soldier", "views/soldier"},
      {"prototypes/tower", "views/tower"},        {"prototypes/storing-tower", "views/tower"},
      {"prototypes/hexable-tower", "views/tower"}, {"prototypes/pen", "views/tower"},
      {"prototypes/projectile", "views/projectile"}, {"prototypes/visual-effect", "views/effect"},
      {"prototypes/holder", "views/holder"},      {"powers/prototypes/blast", "views/effect"},
      {"prototypes/modifier", nullptr},           {"prototypes/squad", nullptr},
      {"prototypes/sound", nullptr},              {"bot/bot-entity", nullptr},
  };
  for (const auto& c : cases) {
    const auto* prototype = content.Assets.Get<EntityPrototypeAsset>(AssetIdOfName(c.prototype));
    ASSERT_NE(prototype, nullptr) << c.prototype;
    const EntityHandle entity = CreateEntity(frame, *prototype);
    const View* view = frame.Entities().TryGet<View>(entity);
    if (c.view == nullptr) {
      EXPECT_EQ(view, nullptr) << c.prototype;
      continue;
    }
    ASSERT_NE(view, nullptr) << c.prototype;
    EXPECT_EQ(view->ViewAsset, AssetIdOfName(c.view)) << c.prototype;
  }
  int views = 0;
  content.Assets.ForEach([&](const lockstep::Asset& asset) {
    const auto* view = dynamic_cast<const EntityViewAsset*>(&asset);
    if (view == nullptr) return;
    ++views;
    // Prefab holds a name without folder or extension; the template is looked up on disk as
    // prefabs/<name>.prefab below the content folder.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / (view->Prefab + ".prefab")))
        << asset.Path << ": " << view->Prefab;
  });
  // The table above names six different views: creep, soldier, tower, projectile, effect and
  // holder. The count also keeps the loop from passing when it meets no view asset, and a seventh
  // view in the content fails here until the number is raised.
  EXPECT_EQ(views, 6);
}

TEST(ContentLoader, PrototypeAssetsMaterialiseTheirTargetingAndEffects) {
  const auto content = LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(content.Ok());
  const auto* targeting = content.Assets.Get<TargetingDefinition>(AssetIdOfName("combat/nearest-enemy-ground"));
  const auto* effects = content.Assets.Get<TargetEffectList>(AssetIdOfName("combat/small-hit"));
  ASSERT_NE(targeting, nullptr);
  ASSERT_NE(effects, nullptr);

  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  Frame frame(context);
  MaterializationContext direct;
  TargetingSettings settings{};
  // Materialize fills the plain settings struct and puts its lists on the heap of the frame it is
  // given, so the sorting list must be resolved through that same frame.
  targeting->Targeting.Materialize(frame, settings, direct);
  EXPECT_EQ(settings.Range, FixedPoint::FromRatio(5, 2));
  EXPECT_EQ(settings.Alliance, ETargetAlliance::Enemy);
  EXPECT_EQ(settings.ExtraConditions.Handle, 0u);
  auto sorting = frame.Heap().ResolveList(settings.Sorting);
  ASSERT_EQ(sorting.Count(), 1);
  EXPECT_EQ(sorting[0].Field(), TargetSorter::CLOSESTDISTANCE);

  ASSERT_EQ(effects->List.size(), 1u);
  TargetEffect effect{};
  effects->List[0].Materialize(frame, effect, direct);
  // TryDamage gives null when the effect holds another kind, so this must pass before the pointer
  // is used below.
  ASSERT_NE(effect.TryDamage(), nullptr);
  EXPECT_EQ(effect.TryDamage()->Id.ToString(), "small-hit");
  EXPECT_EQ(effect.TryDamage()->MaxDamage, FixedPoint::FromInt(6));
}

TEST(ContentLoader, UnitTowerAndPowerSettingsLoadWithTheirFields) {
  const auto content = LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(content.Ok());
  const auto* goblin = content.Assets.Get<UnitSettings>(AssetIdOfName("units/goblin"));
  ASSERT_NE(goblin, nullptr);
  EXPECT_EQ(goblin->Health.BaseHealth, FixedPoint::FromInt(40));
  // Compared by raw value because 1.2 has no exact fixed-point form: 1.2 times 65536 is 78643.2.
  EXPECT_EQ(goblin->Movement.MovementSpeed, FixedPoint::FromRaw(78643)) << "1.2 truncates to raw 78643";
  EXPECT_EQ(goblin->Tags, EUnitTags::Creep);
  EXPECT_EQ(goblin->Prefab.Value, AssetIdOfName("prototypes/unit").Value);

  const auto* barrack = content.Assets.Get<TowerSettings>(AssetIdOfName("towers/barrack"));
  ASSERT_NE(barrack, nullptr);
  EXPECT_EQ(barrack->TowerType, TowerType::Barrack);
  EXPECT_EQ(barrack->TowerBarrack.Unit.Id, AssetIdOfName("units/footman"));
  // A look-up by base type accepts an asset of a derived type, so code that handles units can be
  // given a tower's id. The reverse look-up gives null.
  EXPECT_NE(content.Assets.Get<UnitSettings>(AssetIdOfName("towers/barrack")), nullptr) << "a tower's settings are unit settings";
  EXPECT_EQ(content.Assets.Get<TowerSettings>(AssetIdOfName("units/goblin")), nullptr) << "but not the other way round";

  const auto* reinforcements = content.Assets.Get<PowerSettings>(AssetIdOfName("powers/reinforcements"));
  ASSERT_NE(reinforcements, nullptr);
  // Tag names the member of Behavior that is in use, here Spawn_Unit.
  EXPECT_EQ(reinforcements->Behavior.Tag, "SPAWN_UNIT");
  EXPECT_EQ(reinforcements->Behavior.Spawn_Unit.UnitSettings.Id, AssetIdOfName("units/footman"));

  // A unit-settings reference may name a tower: towers derive from units.
  const std::string documents = R"({"assets": [
      {"kind": "TowerSettings", "name": "t"},
      {"kind": "PowerSettings", "name": "p", "Behavior": {"Tag": "SPAWN_UNIT", "Spawn_Unit": {"UnitSettings": "t"}}}]})";
  // The power names "t" where unit settings are expected. A check that compared kinds for equality
  // would refuse it, as the SquadPrefab case below is refused for a kind that does not fit.
  EXPECT_TRUE(LoadContentDocuments({{"derived.json", documents}}).Ok());
}

struct RefusedCase {
  const char* why;
  std::string document;
  std::string message;
};

TEST(ContentLoader, ABrokenDocumentIsRefusedWithItsFileAndPathAndNothingLoads) {
  // A valid asset placed first in bad.json, so the broken one is assets[1] in each expected
  // message. Its name "ok" is also what the duplicate-name case collides with.
  const std::string good = R"({"kind": "EntityPrototype", "name": "ok", "components": [{"TutorialHolder": {"Id": 1}}]})";
  const RefusedCase cases[] = {
      {"an unknown field", R"({"kind": "EntityPrototype", "name": "a", "components": [{"TutorialHolder": {"Idx": 1}}]})",
       "bad.json: $.assets[1].components[0].TutorialHolder.Idx: unknown field 'Idx'"},
      {"a value of the wrong kind", R"({"kind": "EntityPrototype", "name": "a", "components": [{"VeyTransform": {"Position": "up"}}]})",
       "bad.json: $.assets[1].components[0].VeyTransform.Position: expected a vector of 3 numbers"},
      {"a dangling reference", R"({"kind": "GameplaySettings", "name": "a", "GenericHolder": "nowhere"})",
       "bad.json: $.assets[1].GenericHolder: dangling reference to 'nowhere'"},
      {"a reference to an asset of another kind", R"({"kind": "GameplaySettings", "name": "a", "SquadPrefab": "settings"})",
       "bad.json: $.assets[1].SquadPrefab: 'settings' is a GameplaySettings, not a EntityPrototype"},
      {"a duplicate id", R"({"kind": "EntityPrototype", "name": "b", "id": 7})",
       "bad.json: $.assets[1]: duplicate id"},
      {"a duplicate name", R"({"kind": "EntityPrototype", "name": "ok"})", "bad.json: $.assets[1]: duplicate name 'ok'"},
      {"an unknown asset kind", R"({"kind": "Spaceship", "name": "a"})", "bad.json: $.assets[1]: unknown asset kind 'Spaceship'"},
      {"an unknown component", R"({"kind": "EntityPrototype", "name": "a", "components": [{"Teleporter": {}}]})",
       "bad.json: $.assets[1].components[0].Teleporter: unknown component 'Teleporter'"},
      {"a framework component", R"({"kind": "Map", "name": "a", "entities": [{"components": [{"Transform2D": {}}]}]})",
       "bad.json: $.assets[1].entities[0].components[0].Transform2D: Transform2D is a framework component kind, which the "
       "match frame does not hold"},
      {"an unknown enumeration member", R"({"kind": "Map", "name": "a", "entities": [{"components": [{"PositionTag": {"Tag": "Castle"}}]}]})",
       "bad.json: $.assets[1].entities[0].components[0].PositionTag.Tag: unknown member 'Castle'"},
      {"an integer out of its range", R"({"kind": "EntityPrototype", "name": "a", "components": [{"TowerHolder": {"HolderIndex": 300}}]})",
       "bad.json: $.assets[1].components[0].TowerHolder.HolderIndex: integer 300 out of range 0..255"},
  };
  for (const auto& c : cases) {
    // Kept in a file of its own, so the duplicate id 7 and the reference to 'settings' show that
    // ids and names are checked across the whole set of documents, not file by file.
    const std::string settings = R"({"assets": [{"kind": "GameplaySettings", "name": "settings", "id": 7}]})";
    const std::string bad = "{\"assets\": [" + good + ", " + c.document + "]}";
    const auto result = LoadContentDocuments({{"settings.json", settings}, {"bad.json", bad}});
    ASSERT_FALSE(result.Ok()) << c.why;
    EXPECT_EQ(result.Assets.Count(), 0u) << c.why << ": a refused set loads nothing";
    bool found = false;
    // The expected text must open one of the errors; further errors beside it, or more words after
    // it, are accepted.
    for (const auto& error : result.Errors) found = found || error.find(c.message) == 0;
    EXPECT_TRUE(found) << c.why << ": got " << result.Errors.front();
  }
  // The text ends inside the array, so it is not valid JSON. Only the file name in front is
  // checked, because the rest is the JSON parser's own wording.
  const auto malformed = LoadContentDocuments({{"broken.json", "{\"assets\": ["}});
  ASSERT_FALSE(malformed.Ok());
  EXPECT_EQ(malformed.Errors.front().rfind("broken.json: ", 0), 0u);
}

// A spawn's start is kept as a 16-bit tick count: a schedule that does not fit at 60 ticks a
// second would wrap, so it does not load.
TEST(ContentLoader, AWaveScheduleBeyondSixteenBitTicksIsRefused) {
  struct Case {
    const char* why;
    const char* subwaves;
    const char* message;  // empty: loads
  };
  // Starts are in seconds, at 60 ticks each: 1092.25 s is tick 65535, the last that fits, while
  // 1000 + 92.5 s is tick 65550. Creeps are counted from 0 and on through the entries of a
  // subwave, so in the third case the second entry's single creep is creep 1, pushed to 1093 s by
  // the DelayNextSpawn before it. A start of -1 s would be tick -60.
  const Case cases[] = {
      {"last start on tick 65535", R"([{"StartDelay": 1092.25, "Spawns": [{"Count": 1}]}])", ""},
      {"one creep of an entry past it",
       R"([{"StartDelay": 1000, "Spawns": [{"Count": 2, "Delay": 92.5}]}])",
       "stages.json: $.assets[0]: Waves[1]: creep 1 starts 1092.5 s after the wave's start, tick 65550 at 60 ticks a "
       "second; a wave's spawns must start from tick 0 to 65535"},
      {"a later entry past it", R"([{"Spawns": [{"Count": 1, "DelayNextSpawn": 1093}, {"Count": 1}]}])",
       "stages.json: $.assets[0]: Waves[1]: creep 1 starts 1093 s"},
      {"a subwave before the wave", R"([{"StartDelay": -1, "Spawns": [{"Count": 1}]}])",
       "stages.json: $.assets[0]: Waves[1]: creep 0 starts -1 s"},
  };
  for (const auto& c : cases) {
    // An empty wave comes first, so the tested one is Waves[1] and the message has to carry the
    // real index. A wave without subwaves is itself accepted.
    const std::string document = std::string(R"({"assets": [{"kind": "StageWaveSettings", "name": "waves", "Waves": [)") +
                                 R"({"Subwaves": []}, {"Subwaves": )" + c.subwaves + "}]}]}";
    const auto result = LoadContentDocuments({{"stages.json", document}});
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(result.Ok()) << c.why << ": " << (result.Ok() ? "" : result.Errors.front());
      continue;
    }
    ASSERT_EQ(result.Errors.size(), 1u) << c.why;
    // rfind with position 0 can match at the start only, so this asks whether the error begins
    // with the expected text.
    EXPECT_EQ(result.Errors.front().rfind(c.message, 0), 0u) << c.why << ": got " << result.Errors.front();
    EXPECT_EQ(result.Assets.Count(), 0u) << c.why;
  }
}

// A decimal as written in a document and its fixed-point value in units of 1/65536.
struct DecimalCase {
  const char* text;
  std::int64_t raw;
};

TEST(ContentLoader, TheBackendSeedFolderIsNotReadAsSimulationContent) {
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // folder.
  const auto folder = std::filesystem::temp_directory_path() / ("content-skip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "backend");
  std::filesystem::create_directories(folder / "towers");
  // This document has no assets array, so reading it would add an error of its own. The stream is
  // a temporary that closes at the end of the statement, so the text is on disk before LoadContent
  // runs.
  std::ofstream(folder / "backend" / "cards.json") << R"({"cards": [{"name": "not an asset"}]})";
  // A file, not a folder, with the name backend, and below the top level. Its unknown kind must be
  // reported, which proves that it was read.
  std::ofstream(folder / "towers" / "backend.json") << R"({"assets": [{"kind": "Unknown", "name": "x"}]})";
  const auto content = LoadContent(folder);
  // Removed before the assertions, because a failed ASSERT leaves the test at once and the folder
  // would stay behind.
  std::filesystem::remove_all(folder);
  ASSERT_EQ(content.Errors.size(), 1u) << "only a folder named backend at the top is skipped";
  EXPECT_NE(content.Errors[0].find("towers/backend.json"), std::string::npos) << content.Errors[0];
}

TEST(ContentLoader, DecimalsBecomeFixedPointByTruncatingTheExactProduct) {
  // The product is worked out from the decimal text and truncated: 0.2 times 65536 is 13107.2,
  // giving 13107, and 1e-3 gives 65.536, so 65 and not 66. Configuration settings differ, as they
  // pass through single precision first.
  const DecimalCase cases[] = {{"1", 65536},      {"0.2", 13107},   {"1.2", 78643}, {"-2.5", -163840},
                               {"0.75", 49152},   {"1e-3", 65},     {"3.5e1", 2293760}};
  for (const auto& c : cases) EXPECT_EQ(DecimalToRaw(c.text), c.raw) << c.text;
  // Malformed text gives an empty result instead of a partial number. 1e99 is well formed, but its
  // product is far beyond 64 bits, so it is refused as well.
  for (const char* bad : {"", "1.2.3", "abc", "--1", "1e99"}) EXPECT_FALSE(DecimalToRaw(bad).has_value()) << bad;
}

}  // namespace
}  // namespace sim::authoring
