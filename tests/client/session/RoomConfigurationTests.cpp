/*
 * Tests the room configuration code that stands between a peer's data and a match: the check on
 * user ids, the fold of room properties into a configuration, and the refusal of a received
 * configuration. The fixture prepares a configuration, room properties and expectations that agree
 * with one another. The fold and refusal tests start from copies of that configuration and disturb
 * selected fields, so a wrong result points at the fields that were changed. The unchanged set is
 * itself the first row of the refusal table and has to pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/session/Arenas.h"
#include "client/session/RoomConfiguration.h"
#include "simulation/authoring/ContentLoader.h"

namespace session_tests {
namespace {

namespace Room = client::RoomConfiguration;
using lockstep::AssetId;
using sim::authoring::AssetIdOfName;

// Stage and randomizer ids go into the room properties as signed 64-bit integers, so the tests
// convert them here before storing or comparing.
std::int64_t Raw(AssetId id) { return static_cast<std::int64_t>(id.Value); }

// Two listed stages, the authored content's terrain and randomizers, and the master's honest
// configuration on stage A with the room that goes with it.
class RoomConfigurationTest : public ::testing::Test {
 protected:
  // The content is loaded on first use and then shared by the tests of this binary, so a failed
  // load is reported only in the test that triggered it. The reference stays valid until the
  // program ends, which lets the expectations keep a pointer to it.
  static const lockstep::AssetDatabase& Assets() {
    static const lockstep::AssetDatabase assets = [] {
      auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
      EXPECT_TRUE(content.Ok());
      return std::move(content.Assets);
    }();
    return assets;
  }

  RoomConfigurationTest() {
    for (const auto& [id, map] : {std::pair{"a", StageA}, std::pair{"b", StageB}}) {
      client::Stage stage;
      stage.id = id;
      stage.map = map;
      stage.sceneName = std::string("stages/") + id;
      stages.stages.push_back(stage);
    }
    // Expectations hold pointers, not copies: a copied Expectations still reads this fixture's
    // stage list, which lives as long as the running test.
    expected.stages = &stages;
    expected.gameplaySettings = Gameplay;
    expected.assets = &Assets();
    honest.Seed = -12345;
    honest.Map = StageA;
    honest.GameplaySettings = Gameplay;
    honest.TerrainSettings = Meadow;
    honest.MercenaryPowersDisabled = true;
    honest.StageNegativeRandomizerId = GoldRush;
    honest.StagePositiveRandomizerId = ExtraWave;
    // These three entries must match the map and randomizers set on the configuration above.
    // Terrain has no room key, which is why Fold takes it as a separate argument.
    room = {{"MapGUID", Raw(StageA)}, {"StageRandNeg", Raw(GoldRush)}, {"StageRandPos", Raw(ExtraWave)}};
  }

  const AssetId StageA{0x5151000000000001ull};
  const AssetId StageB{0x5151000000000002ull};
  const sim::AssetRefGameplaySettings Gameplay{AssetIdOfName("settings/gameplay")};
  const sim::AssetRefTerrainSettings Meadow{AssetIdOfName("terrains/meadow")};
  const AssetId GoldRush = AssetIdOfName("randomizers/gold-rush");
  const AssetId ExtraWave = AssetIdOfName("randomizers/extra-wave");

  client::MapAssetList stages;
  Room::Expectations expected;
  sim::RuntimeConfig honest;
  realtime::Properties room;
};

TEST_F(RoomConfigurationTest, OnlyPlainIdsOfOneToSixtyFourCharactersAreTakenFromAPeer) {
  struct Row {
    std::string id;
    bool accepted;
  };
  // The lengths 64 and 65 pin both sides of the limit. The explicit length 4 keeps the null
  // character inside the text; without it the string would end at "bo", a valid id. The last
  // literal is split because a hex escape would otherwise take the following b as another digit.
  const Row rows[] = {
      {"alice", true},
      {"Z9_-a0", true},
      {std::string(64, 'u'), true},
      {"", false},
      {std::string(65, 'u'), false},
      {std::string(200, 'u'), false},
      {"<b>bob</b>", false},
      {"bob smith", false},
      {"bob'--", false},
      {"../bob", false},
      {"bob\n", false},
      {std::string("bo\0b", 4), false},
      {"b\xc3\xb6" "b", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(Room::IsPeerUserId(row.id), row.accepted);
  }
}

TEST_F(RoomConfigurationTest, TheMasterFoldsTheRoomsStageAndRandomizersAndItsTerrainIntoItsOwn) {
  // The copy starts with no map, no terrain and the two randomizers swapped, so it can equal the
  // honest configuration only if Fold overwrites all four and leaves the rest alone.
  sim::RuntimeConfig own = honest;
  own.Map = AssetId::None;
  own.StageNegativeRandomizerId = ExtraWave;
  own.StagePositiveRandomizerId = GoldRush;
  own.TerrainSettings = {};
  Room::Fold(room, Meadow, own);
  EXPECT_EQ(own, honest) << "map, randomizers and terrain replaced; seed, settings and mercenary flag kept";

  // Absent randomizer keys mean none; an absent stage keeps the configuration's map.
  sim::RuntimeConfig bare = honest;
  // The copy begins with valid randomizers and a valid terrain, so the checks below show that Fold
  // clears them instead of merely leaving them unset.
  Room::Fold({}, {}, bare);
  EXPECT_EQ(bare.Map, StageA);
  EXPECT_FALSE(bare.StageNegativeRandomizerId.IsValid());
  EXPECT_FALSE(bare.StagePositiveRandomizerId.IsValid());
  EXPECT_FALSE(bare.TerrainSettings.IsValid());
  EXPECT_EQ(bare.Seed, honest.Seed);

  // A mistyped stage key names no map.
  sim::RuntimeConfig mistyped = honest;
  // A stage key that is present but holds text clears the map, unlike the absent key above, which
  // leaves StageA in place.
  Room::Fold({{"MapGUID", "stages/a"}}, Meadow, mistyped);
  EXPECT_FALSE(mistyped.Map.IsValid());
}

TEST_F(RoomConfigurationTest, AReceivedConfigurationIsPlayedOnlyWhenEveryPeerChosenFieldIsOneThisClientKnows) {
  struct Row {
    const char* name;
    std::function<void(sim::RuntimeConfig&, realtime::Properties&, Room::Expectations&)> change;
    bool accepted;
  };
  // Rows that target one check keep the other inputs in agreement. The unlisted map 77 is written
  // to both configuration and room, so a mismatch between them cannot be the cause of the refusal.
  // Likewise, GoldRush as terrain and Meadow as randomizer are ids of authored content used in the
  // wrong role, which a test for mere existence would let through.
  const Row rows[] = {
      {"the honest configuration", [](auto&, auto&, auto&) {}, true},
      {"no terrain and no randomizers",
       [](sim::RuntimeConfig& c, realtime::Properties& r, auto&) {
         c.TerrainSettings = {};
         c.StageNegativeRandomizerId = c.StagePositiveRandomizerId = AssetId::None;
         r.erase("StageRandNeg");
         r.erase("StageRandPos");
       },
       true},
      {"no stage key: the configuration's map decides", [](auto&, realtime::Properties& r, auto&) { r.erase("MapGUID"); }, true},
      {"an event match of the event asked for",
       [](sim::RuntimeConfig& c, auto&, Room::Expectations& e) {
         // Event and creep level are set on both sides, since a value found only in the
         // configuration is refused, as the later event and creep level rows show.
         c.InGameEventType = static_cast<std::uint8_t>(sim::EInGameEvent::ONSLAUGHT);
         e.eventType = sim::EInGameEvent::ONSLAUGHT;
         c.CreepLevel = e.creepLevel = 3;
       },
       true},
      {"a map not in the list", [](sim::RuntimeConfig& c, realtime::Properties& r, auto&) { c.Map = AssetId{77}, r["MapGUID"] = 77; }, false},
      {"no map", [](sim::RuntimeConfig& c, realtime::Properties& r, auto&) { c.Map = AssetId::None, r.erase("MapGUID"); }, false},
      {"a room stage that is not the configuration's",
       [this](auto&, realtime::Properties& r, auto&) { r["MapGUID"] = Raw(StageB); }, false},
      {"a room stage not in the list", [](auto&, realtime::Properties& r, auto&) { r["MapGUID"] = 77; }, false},
      {"a room stage as text", [](auto&, realtime::Properties& r, auto&) { r["MapGUID"] = "stages/a"; }, false},
      {"other gameplay settings", [](sim::RuntimeConfig& c, auto&, auto&) { c.GameplaySettings = {AssetIdOfName("terrains/meadow")}; }, false},
      {"the bot flag", [](sim::RuntimeConfig& c, auto&, auto&) { c.PlayVersusBot = true; }, false},
      {"bot against bot", [](sim::RuntimeConfig& c, auto&, auto&) { c.BotVsBot = true; }, false},
      {"an unknown terrain", [](sim::RuntimeConfig& c, auto&, auto&) { c.TerrainSettings = {AssetId{991}}; }, false},
      {"a randomizer as terrain", [this](sim::RuntimeConfig& c, auto&, auto&) { c.TerrainSettings = {GoldRush}; }, false},
      {"an unknown negative randomizer", [](sim::RuntimeConfig& c, auto&, auto&) { c.StageNegativeRandomizerId = AssetId{992}; }, false},
      {"a terrain as positive randomizer",
       [this](sim::RuntimeConfig& c, auto&, auto&) { c.StagePositiveRandomizerId = Meadow.Id; }, false},
      {"an in-game event out of range", [](sim::RuntimeConfig& c, auto&, auto&) { c.InGameEventType = 9; }, false},
      {"an event in a player match",
       [](sim::RuntimeConfig& c, auto&, auto&) { c.InGameEventType = static_cast<std::uint8_t>(sim::EInGameEvent::COINFARM); }, false},
      {"another creep level", [](sim::RuntimeConfig& c, auto&, auto&) { c.CreepLevel = 200; }, false},
      {"no stage list to check against", [](auto&, auto&, Room::Expectations& e) { e.stages = nullptr; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Fresh copies for each row keep one row's edits, such as the nulled stage list, from reaching
    // the next.
    sim::RuntimeConfig config = honest;
    realtime::Properties properties = room;
    Room::Expectations expectations = expected;
    row.change(config, properties, expectations);
    const char* refusal = Room::Refusal(config, properties, expectations);
    // Refusal returns null to accept and a reason otherwise; the conditional keeps a null pointer
    // from being streamed as text.
    EXPECT_EQ(refusal == nullptr, row.accepted) << (refusal != nullptr ? refusal : "accepted");
  }
}

}  // namespace
}  // namespace session_tests
