/*
 * Tests the stage commands on files and then checks that the baked maps still play the same
 * matches. The StageContent tests run bake and snap on scene and map files and compare the written
 * text with the checked-in content. GoldenMaps loads the checked-in maps beside golden ones and
 * compares them entity by entity, after taking out the differences it expects. BakedMaps plays
 * whole battles on the checked-in content and pins their reports. A change in the bake therefore
 * shows first as changed text, then as changed components, and last as a changed match.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/lockstep/Log.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/GeneratedPrototypeWriters.h"
#include "simulation/authoring/engine/AuthoredEntity.h"
#include "tools/battle/Cli.h"
#include "tests/tools/stage/StageTestSupport.h"
#include "tools/stage/StageCommand.h"

namespace stage {
namespace {

namespace fs = std::filesystem;
using lockstep::FixedPoint;
using sim::AITileDirection;
using sim::authoring::AssetIdOfName;

// Each name picks a scene, a map and a golden map, so a stage added here needs all three files.
const char* const Stages[] = {"sample", "onslaught", "tutorial"};

using test::ReadText;
using StageContent = test::ContentCopy;

TEST_F(StageContent, TheBakeRunsTheSceneComponentsBakesAndLogsTheirCount) {
  // The capture has to exist before the command runs. The comparison below is with the full list
  // of lines, so any further log line would fail the test as well.
  lockstep::LogCapture log;
  ASSERT_EQ(Run({"bake", Scene("sample").string()}), Ok) << err_.str();
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) lines.push_back(line.Text);
  EXPECT_EQ(lines, std::vector<std::string>{"Baked 0 scene components"}) << "the stage scenes hold no bakable component";
}

TEST_F(StageContent, EachStageBakesToItsCheckedInMapAndSceneByteForByte) {
  for (const std::string stage : Stages) {
    // With the old map gone, the comparison below can only pass on a file that this bake has
    // written.
    fs::remove(Map(stage));
    ASSERT_EQ(Run({"bake", Scene(stage).string()}), Ok) << stage << ": " << err_.str();
    EXPECT_EQ(err_.str(), "") << stage;
    EXPECT_EQ(ReadText(Map(stage)), ReadText(fs::path(BATTLE_CONTENT_DIR) / "stages" / (stage + ".map.json"))) << stage;
    EXPECT_EQ(ReadText(Scene(stage)), ReadText(fs::path(BATTLE_CONTENT_DIR) / "scenes/stages" / (stage + ".scene.json")))
        << stage << ": the checked-in scene holds its baked prototypes";

    // Snapping nodes that already stand on the grid has to leave the scene's text unchanged, not
    // just its positions.
    ASSERT_EQ(Run({"snap", Scene(stage).string()}), Ok) << stage << ": " << err_.str();
    EXPECT_NE(out_.str().find("snapped 0 path node(s)"), std::string::npos) << out_.str();
    EXPECT_EQ(ReadText(Scene(stage)), ReadText(fs::path(BATTLE_CONTENT_DIR) / "scenes/stages" / (stage + ".scene.json")))
        << stage << ": the nodes already stand on the grid";
  }
}

// The scene object of a document by name, searched depth first.
nlohmann::json* FindObject(nlohmann::json& objects, const std::string& name) {
  // An object is compared before its children and the first match wins, so a later object of the
  // same name is never reached. The pointer leads into the document itself: edits through it
  // change the document, and it is lost once an array that holds the object grows.
  for (auto& object : objects) {
    if (object.value("name", "") == name) return &object;
    // Asked first because operator[] on a json that is not const would add an empty "children"
    // entry to the document.
    if (object.contains("children")) {
      if (auto* found = FindObject(object["children"], name)) return found;
    }
  }
  return nullptr;
}
nlohmann::json& ComponentOf(nlohmann::json& object, const std::string& type) {
  for (auto& component : object["components"]) {
    if (component["type"] == type) return component;
  }
  // Throws where FindObject returns null, so callers can use the result directly as a reference.
  throw std::runtime_error("no " + type);
}
// The authored position of a baked map's entity, by its hierarchy path.
nlohmann::json PositionIn(const nlohmann::json& map, const std::string& path) {
  for (const auto& entity : map["assets"][0]["entities"]) {
    if (entity["comment"] != path) continue;
    for (const auto& component : entity["components"]) {
      if (component.contains("VeyTransform")) return component["VeyTransform"]["Position"];
    }
  }
  // This becomes a JSON null, so an unknown path fails the caller's comparison instead of
  // throwing.
  return nullptr;
}

TEST_F(StageContent, ABakeThatStopsWritesNothing) {
  const auto scene = Scene("sample");
  const std::string map = ReadText(Map("sample"));
  // A tile size of 0 stops the grid bake after it has written the tile centres.
  auto document = nlohmann::json::parse(ReadText(scene));
  // Fixed-point values are written as text in the scene, so the size is the string "0" and not a
  // number.
  ComponentOf(*FindObject(document["roots"], "Grid"), "EntityComponentGridManager")["Prototype"]["TileSize"] = "0";
  const std::string broken = document.dump(2);
  // The stream is a temporary and closes at the end of this statement, so the whole text is on
  // disk before the command reads it.
  std::ofstream(scene, std::ios::binary | std::ios::trunc) << broken;

  EXPECT_EQ(Run({"bake", scene.string()}), Failed);
  EXPECT_NE(err_.str().find("TileSize must be above 0"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("nothing is written"), std::string::npos) << err_.str();
  // Compared with the broken text and not with the original: the tile centres that the grid bake
  // had already set in memory must not reach the file.
  EXPECT_EQ(ReadText(scene), broken);
  EXPECT_EQ(ReadText(Map("sample")), map);
  EXPECT_EQ(Run({"snap", scene.string()}), Failed) << "snapping needs a usable grid too";
  EXPECT_EQ(ReadText(scene), broken);
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST_F(StageContent, SnappingMovesNodesOntoHalfTilesUnlessTheyAskNotTo) {
  const auto scene = Scene("sample");
  auto document = nlohmann::json::parse(ReadText(scene));
  auto& node1 = *FindObject(document["roots"], "Node1");  // at (-0.5, 2)
  // In steps of 0.5, -0.4 is 0.8 steps below zero and rounds to -0.5, and 2.2 is 4.4 steps and
  // rounds to 2. Node3 goes the same way from (-0.6, -1.1) to (-0.5, -1). With Node2 opting out,
  // the command reports 2 nodes.
  node1["rect"]["position"] = {-0.4, 2.2, 0};
  auto& node2 = *FindObject(document["roots"], "Node2");  // at (-0.5, 0.5)
  node2["rect"]["position"] = {-0.5, 0.6, 0};
  ComponentOf(node2, "EntityComponentPathNode")["dontSnapToGrid"] = true;
  FindObject(document["roots"], "Node3")->operator[]("active") = false;  // inactive nodes snap too
  FindObject(document["roots"], "Node3")->operator[]("rect")["position"] = {-0.6, -1.1, 0};
  std::ofstream(scene, std::ios::binary | std::ios::trunc) << document.dump(2);

  ASSERT_EQ(Run({"snap", scene.string()}), Ok) << err_.str();
  EXPECT_NE(out_.str().find("snapped 2 path node(s)"), std::string::npos) << out_.str();
  auto snapped = nlohmann::json::parse(ReadText(scene));
  EXPECT_EQ(FindObject(snapped["roots"], "Node1")->at("rect")["position"], nlohmann::json({-0.5, 2.0, 0.0}));
  EXPECT_EQ(FindObject(snapped["roots"], "Node3")->at("rect")["position"], nlohmann::json({-0.5, -1.0, 0.0}));
  // Compared with a tolerance because 0.6, unlike the half steps above, has no exact binary form.
  EXPECT_NEAR(FindObject(snapped["roots"], "Node2")->at("rect")["position"][1].get<double>(), 0.6, 1e-6) << "left alone";

  ASSERT_EQ(Run({"bake", scene.string()}), Ok) << err_.str();
  const auto map = nlohmann::json::parse(ReadText(Map("sample")));
  // The snapped position reaches the map through the scene file that the bake reads. The map holds
  // it as fixed-point text, so the expected values are strings.
  EXPECT_EQ(PositionIn(map, "Stage/Paths/Main/Node1"), nlohmann::json({"-0.5", "2", "0"}));
}

// ---------------------------------------------------------------- the golden maps

const sim::MapAsset& MapOf(const sim::authoring::ContentLoadResult& content, const std::string& stage) {
  // The asset is found by a name built from the stage, so the same call works on the baked and on
  // the golden content. The reference leads into that content, which has to outlive it.
  const auto* map = content.Assets.Get<sim::MapAsset>(AssetIdOfName("stages/" + stage + "/map"));
  if (map == nullptr) throw std::runtime_error("no map of " + stage);
  return *map;
}

// Goes through the entities in order and returns the first prototype of the asked type, or null
// when the map has none. The entity index is written only on a hit, so a caller's variable keeps
// its old value otherwise.
template <typename P>
const P* Find(const sim::MapAsset& map, std::size_t* entity = nullptr) {
  for (std::size_t e = 0; e < map.Entities.size(); ++e) {
    for (const auto& prototype : map.Entities[e]) {
      if (const auto* found = dynamic_cast<const P*>(prototype.get())) {
        if (entity != nullptr) *entity = e;
        return found;
      }
    }
  }
  return nullptr;
}

// Entity by entity, component name to its written form.
std::vector<nlohmann::json> Written(const sim::MapAsset& map, const sim::authoring::ContentLoadResult& content) {
  // References are written by name, which lets maps from two separate loads be compared as text
  // values.
  const auto names = sim::authoring::AuthoringAssetsOf(content.Assets).Name;
  std::vector<nlohmann::json> out;
  for (const auto& entity : map.Entities) {
    nlohmann::json components = nlohmann::json::object();
    for (const auto& prototype : entity) {
      sim::authoring::JsonWriter writer(names);
      // Each prototype adds its component under the component's name. The place in the result is
      // the entity's slot, so two maps compare equal only when their entities stand in the same
      // order.
      components.update(sim::authoring::WriteComponentPrototype(*prototype, writer));
    }
    out.push_back(std::move(components));
  }
  return out;
}

TEST(GoldenMaps, TheBakeMatchesTodaysMapsButForTheUnreachedTilesAndTheNewBotData) {
  const auto baked = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(baked.Ok()) << baked.Errors.front();
  for (const std::string stage : Stages) {
    auto documents = sim::authoring::ReadContentDocuments(BATTLE_CONTENT_DIR, fs::path(BATTLE_CONTENT_DIR) / "stages" / (stage + ".map.json"));
    ASSERT_TRUE(documents);
    // The golden map joins documents from the same content directory, so both maps are loaded
    // beside the same other assets and a difference has to come from the map itself.
    documents->emplace_back("golden.json", ReadText(fs::path(BATTLE_TEST_GOLDEN_DIR) / (stage + ".map.json")));
    const auto golden = sim::authoring::LoadContentDocuments(*documents);
    ASSERT_TRUE(golden.Ok()) << golden.Errors.front();
    const sim::MapAsset& today = MapOf(golden, stage);
    const sim::MapAsset& now = MapOf(baked, stage);
    EXPECT_EQ(now.UserAsset, today.UserAsset) << stage;

    // Today's tiles 2, 8, 14 and 20 (rows 0 to 3 under the path) were marked; no look-up reaches
    // them, since positions fold onto rows 4 to 7.
    auto expected = Written(today, golden);
    ASSERT_FALSE(expected.empty());
    for (const int tile : {2, 8, 14, 20}) {
      // The golden value is checked before it is replaced. If a golden map no longer held these
      // marks, the test would fail here instead of hiding the change.
      EXPECT_EQ(expected[0]["GridManager"]["TileTypes"][tile], "Path") << stage << " tile " << tile;
      expected[0]["GridManager"]["TileTypes"][tile] = "Passable";
      expected[0]["GridManager"]["TilePaths"][tile] = nlohmann::json::array();
    }
    // The bot's data is the bake's own: compared below, value by value.
    auto actual = Written(now, baked);
    for (auto* entities : {&expected, &actual}) {
      for (auto& components : *entities) {
        // The guard is needed because operator[] would add a missing manager as null, and erasing
        // a key from null throws. Erasing the missing AIHolderManager below does nothing.
        if (components.contains("AITileManager")) components["AITileManager"].erase("TileData");
        components.erase("AIHolderManager");
      }
    }
    // Stages without bot data today get both managers on the grid object: no entity is added.
    if (!expected[0].contains("AITileManager") && Find<sim::AITileManager_Prototype>(today) == nullptr) {
      // Copied after the erase above, so the manager taken over here has no TileData either.
      expected[0]["AITileManager"] = actual[0]["AITileManager"];
    }
    ASSERT_EQ(actual.size(), expected.size()) << stage << ": the entities keep their slots";
    for (std::size_t e = 0; e < actual.size(); ++e) EXPECT_EQ(actual[e], expected[e]) << stage << " entity " << e + 1;

    // The bot's tiles: every march point away from a tile's centre, in order of first visit.
    const auto* tiles = Find<sim::AITileManager_Prototype>(now);
    ASSERT_NE(tiles, nullptr) << stage;
    // With six columns these tiles are column 2 of rows 7, 6, 5 and 4. Points in positive y fold
    // onto these rows but lie above their real centres, so they give Up. Down needs a point that
    // really lies below a centre, and only tiles 32 and 26 get one.
    const std::vector<std::pair<std::uint16_t, AITileDirection>> pinned{{44, AITileDirection::Up},
                                                                        {38, AITileDirection::Up},
                                                                        {32, AITileDirection::Up | AITileDirection::Down},
                                                                        {26, AITileDirection::Up | AITileDirection::Down}};
    ASSERT_EQ(tiles->TileData.size(), pinned.size()) << stage;
    for (std::size_t i = 0; i < pinned.size(); ++i) {
      EXPECT_EQ(tiles->TileData[i].Key, pinned[i].first) << stage << " entry " << i;
      EXPECT_EQ(static_cast<AITileDirection>(tiles->TileData[i].Value), pinned[i].second) << stage << " entry " << i;
    }
    const auto* holders = Find<sim::AIHolderManager_Prototype>(now);
    ASSERT_NE(holders, nullptr) << stage;
    ASSERT_EQ(holders->UtilityByHolder.size(), 2u) << stage;
    const auto& h0 = holders->UtilityByHolder[0];
    // Three path tiles of column 2 touch this holder, in rows 4, 5 and 6. Each is crossed by one
    // path, so each counts as 1 in the coverage further down.
    EXPECT_EQ(h0.AdjacentTiles, (std::vector<std::uint16_t>{26, 32, 38})) << stage;
    EXPECT_EQ(h0.Coverage, FixedPoint::OneValue()) << stage;
    EXPECT_EQ(h0.PathWeight, std::vector<FixedPoint>{FixedPoint::OneValue()}) << stage;
    EXPECT_EQ(h0.DistanceToExit, FixedPoint::OneValue()) << stage;
    const auto& h1 = holders->UtilityByHolder[1];
    EXPECT_TRUE(h1.AdjacentTiles.empty()) << stage;
    EXPECT_EQ(h1.Coverage, FixedPoint::Zero()) << stage;
    EXPECT_EQ(h1.PathWeight, std::vector<FixedPoint>{FixedPoint::Zero()}) << stage;
    // Unlike coverage, the distance does not depend on touching a path tile. Two equal distances
    // are both the largest one and so both become 1.
    EXPECT_EQ(h1.DistanceToExit, FixedPoint::OneValue()) << stage << ": both holders stand as far from the exit";
    ASSERT_EQ(holders->CoverageByHolder.size(), 2u);
    ASSERT_EQ(holders->CoverageByHolder[0].CoverageByGridTile.size(), 3u);
    for (const auto& entry : holders->CoverageByHolder[0].CoverageByGridTile) EXPECT_EQ(entry.Value, FixedPoint::OneValue());
    EXPECT_TRUE(holders->CoverageByHolder[1].CoverageByGridTile.empty());
  }
}

// ---------------------------------------------------------------- the baked maps play as today's

struct Played {
  int Status;
  std::string Out;
};
// Runs the battle tool inside the test process. The error text is collected but not returned, so a
// caller sees a failure only through Status and what was printed to out.
Played Battle(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  battle::CommandLineEnvironment environment;
  // The commands below name no content directory, so they fall back on this one.
  environment.DefaultContentDir = BATTLE_CONTENT_DIR;
  const int status = battle::RunCommandLine(args, environment, out, err);
  return {status, out.str()};
}

std::string WithoutChecksum(const std::string& report) {
  // Cuts everything from the checksum to the end of the report, so the text compared has to come
  // before it. A report without a checksum is returned whole.
  const auto at = report.find("checksum  ");
  return at == std::string::npos ? report : report.substr(0, at);
}

TEST(BakedMaps, EveryStagePlaysTodaysMatchAndVerifies) {
  struct Case {
    const char* stage;
    // The start of the report up to the checksum, spaces and line ends included. The ticks played
    // run 10 past the tick on which the match ended, as with 5043 and 5033.
    const char* report;
  } cases[] = {
      {"sample",
       "stage     sample, seed 1\nwinner    player 0\nplayer 0  7 lives, 534 gold\nplayer 1  5 lives, 547 gold\n"
       "kills     player 0: 0 killed, 13 escaped; player 1: 0 killed, 15 escaped\nwaves     3 of 3\n"
       "ticks     5043 (ended on tick 5033)\n"},
      {"onslaught",
       "stage     onslaught, seed 1, onslaught\nwinner    draw\nplayer 0  1 lives, 150 gold\nplayer 1  1 lives, 150 gold\n"
       "kills     player 0: 0 killed, 19 escaped; player 1: 0 killed, 19 escaped\nwaves     3 of 3\n"
       "ticks     4159 (ended on tick 4149)\n"},
      {"tutorial",
       "stage     tutorial, seed 1\nwinner    draw\nplayer 0  6 lives, 189 gold\nplayer 1  6 lives, 189 gold\n"
       "kills     player 0: 0 killed, 14 escaped; player 1: 0 killed, 14 escaped\nwaves     3 of 3\n"
       "ticks     4224 (ended on tick 4214)\n"},
  };
  for (const auto& c : cases) {
    const Played play = Battle({"play", "--stage", c.stage});
    EXPECT_EQ(play.Status, battle::ExitOk) << c.stage;
    EXPECT_EQ(WithoutChecksum(play.Out), c.report) << c.stage;
    const Played verify = Battle({"verify", "--stage", c.stage});
    EXPECT_EQ(verify.Status, battle::ExitOk) << c.stage << ": " << verify.Out;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the report begins with the expected text. The checksum and the agreement line may follow it.
    EXPECT_EQ(verify.Out.rfind(c.report, 0), 0u) << c.stage;
    EXPECT_NE(verify.Out.find("ticks agree: local, two peers, restored"), std::string::npos) << verify.Out;
  }
}

TEST(BakedMaps, TheSampleTowersScriptPlaysAsToday) {
  const Played play =
      Battle({"play", "--stage", "sample", "--script", (fs::path(BATTLE_CONTENT_DIR).parent_path() / "tools/battle/scripts/sample-towers.json").string()});
  EXPECT_EQ(WithoutChecksum(play.Out),
            "stage     sample, seed 1\nwinner    draw\nplayer 0  15 lives, 444 gold\nplayer 1  15 lives, 457 gold\n"
            "kills     player 0: 8 killed, 5 escaped; player 1: 8 killed, 5 escaped\nwaves     3 of 3\n"
            "ticks     5103 (ended on tick 5093)\n")
      << "the holders keep their entity slots";
}

}  // namespace
}  // namespace stage
