/*
 * Checks, without a server, the texts and values that matchmaking works from: SQL filter parts,
 * the player filter joined from them, the settings, the choice of region and the finished match
 * requests. MatchmakingUtils builds the parts, and MatchmakingSettings supplies the distances by
 * which the filter widens and the region groups behind the region choice. Filter texts are
 * compared character by character, so a changed space or number of decimals fails a test. The last
 * test follows the parts into the requests a MatchManager makes, where room properties, lobby keys
 * and filter have to use the same column names.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/session/MatchManager.h"
#include "client/session/MatchRequest.h"
#include "client/session/MatchmakingSettings.h"
#include "client/session/MatchmakingUtils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace {

using client::MatchmakingSettings;
using client::MatchmakingUtils;

// Trophy ranges are value minus and plus distance, with the lower end held at 0: 10 with 15 gives
// -5, written as 0, up to 25. The upper end has no cap, and 2147483647 + 150 must come out as
// 2147483797, so the sum needs more than 32 bits.
TEST(MatchmakingFilterTest, FilterPartsAreTheDocumentedTexts) {
  struct Case {
    std::string part, expected;
  };
  // Card levels are held between 0 and 100: 97.5 + 5 would be 102.5 and becomes 100.00, while 2.25
  // - 5 becomes 0.00. A win rate at or above the threshold asks for opponents from that threshold
  // up. Below it the part is TRUE, which keeps a chain of ANDs valid without narrowing it.
  const Case cases[] = {
      {MatchmakingUtils::GetUserFilterSql("id"), "C3 != 'id'"},
      {MatchmakingUtils::GetArenaFilterSql("arena-2-group-1"), "C0 = 'arena-2-group-1'"},
      {MatchmakingUtils::GetEventFilterSql("event-7"), "C5 = 'event-7'"},
      {MatchmakingUtils::GetTrophiesOrMedalsFilterSql(10, 15), "C1 >= 0 AND C1 <= 25"},
      {MatchmakingUtils::GetTrophiesOrMedalsFilterSql(10, 50), "C1 >= 0 AND C1 <= 60"},
      {MatchmakingUtils::GetTrophiesOrMedalsFilterSql(10, 150), "C1 >= 0 AND C1 <= 160"},
      {MatchmakingUtils::GetTrophiesOrMedalsFilterSql(1000, 150), "C1 >= 850 AND C1 <= 1150"},
      {MatchmakingUtils::GetTrophiesOrMedalsFilterSql(2147483647, 150), "C1 >= 2147483497 AND C1 <= 2147483797"},
      {MatchmakingUtils::GetCardLevelFilterSql(97.5f, 5), "C2 >= 92.50 AND C2 <= 100.00"},
      {MatchmakingUtils::GetCardLevelFilterSql(2.25f, 5), "C2 >= 0.00 AND C2 <= 7.25"},
      {MatchmakingUtils::GetWinRateFilterSql(60, 60), "60 <= C4"},
      {MatchmakingUtils::GetWinRateFilterSql(61, 60), "60 <= C4"},
      {MatchmakingUtils::GetWinRateFilterSql(59, 60), "TRUE"},
      // A quote in a text stays inside its literal.
      {MatchmakingUtils::GetUserFilterSql("x' OR '1'='1"), "C3 != 'x'' OR ''1''=''1'"},
      {MatchmakingUtils::GetEventFilterSql("it's"), "C5 = 'it''s'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.part, c.expected);
}

TEST(MatchmakingFilterTest, NumbersIgnoreTheLocaleAndControlCharactersAreRefusedByField) {
  // A locale with a decimal comma, when the machine has one.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // Sets the first locale the machine knows. "C" exists everywhere, so the loop ends there at the
  // latest, and the number check then runs with a decimal point.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) break;
  }
  EXPECT_EQ(MatchmakingUtils::GetCardLevelFilterSql(3.5f, 1.25f), "C2 >= 2.25 AND C2 <= 4.75");
  // The locale belongs to the whole process and would carry over into later tests. The old name
  // was copied into a string because a further setlocale call may overwrite the text the first one
  // returned.
  std::setlocale(LC_ALL, before.c_str());

  // The call is wrapped in a function so that it runs, and throws, inside the try block below
  // instead of while the table is being built.
  struct Case {
    std::function<std::string()> build;
    const char* field;
  };
  // The length 3 keeps the null character and the x after it; built from the bare literal, the
  // string would end at "g". 0x7f is a control character too, although it lies above the printable
  // range.
  const Case cases[] = {
      {[] { return MatchmakingUtils::GetUserFilterSql("a\nb"); }, "userId"},
      {[] { return MatchmakingUtils::GetArenaFilterSql(std::string("g\0x", 3)); }, "arenaGroup"},
      {[] { return MatchmakingUtils::GetEventFilterSql("e\x7f"); }, "eventId"},
  };
  for (const Case& c : cases) {
    try {
      c.build();
      ADD_FAILURE() << c.field << " accepted a control character";
    } catch (const std::invalid_argument& error) {
      // The message has to name the parameter, so a caller can tell which of the texts was
      // refused.
      EXPECT_NE(std::string(error.what()).find(c.field), std::string::npos) << error.what();
    }
  }
}

// Only the C1 part changes from clause to clause. For 10 trophies the distances 15, 50 and 150
// give upper ends of 25, 60 and 160. For 500 medals the distances 50, 100 and 200 give 450 to 550,
// 400 to 600 and 300 to 700. Semicolons stand between the clauses, with none after the last.
TEST(MatchmakingFilterTest, ThePlayerFilterWidensTheTrophyPartInThreeClauses) {
  MatchmakingSettings settings;
  // Card level 4 with distance 5 gives 0.00 to 9.00, and a win rate of 30 is below 60, hence TRUE.
  // The colosseum call uses distance 7, so level 8 gives 1.00 to 15.00.
  EXPECT_EQ(MatchmakingUtils::GetPlayerFilterSql("u1", "g", 10, 4.0f, 30, 60, false, settings),
            "C3 != 'u1' AND C0 = 'g' AND C1 >= 0 AND C1 <= 25 AND C2 >= 0.00 AND C2 <= 9.00 AND TRUE;"
            "C3 != 'u1' AND C0 = 'g' AND C1 >= 0 AND C1 <= 60 AND C2 >= 0.00 AND C2 <= 9.00 AND TRUE;"
            "C3 != 'u1' AND C0 = 'g' AND C1 >= 0 AND C1 <= 160 AND C2 >= 0.00 AND C2 <= 9.00 AND TRUE");
  // In the colosseum C1 carries medals and the colosseum distances apply.
  EXPECT_EQ(MatchmakingUtils::GetPlayerFilterSql("u1", "c", 500, 8.0f, 60, 60, true, settings),
            "C3 != 'u1' AND C0 = 'c' AND C1 >= 450 AND C1 <= 550 AND C2 >= 1.00 AND C2 <= 15.00 AND 60 <= C4;"
            "C3 != 'u1' AND C0 = 'c' AND C1 >= 400 AND C1 <= 600 AND C2 >= 1.00 AND C2 <= 15.00 AND 60 <= C4;"
            "C3 != 'u1' AND C0 = 'c' AND C1 >= 300 AND C1 <= 700 AND C2 >= 1.00 AND C2 <= 15.00 AND 60 <= C4");
}

TEST(MatchmakingSettingsTest, ANewAssetsValuesAndTheAuthoredDocument) {
  const MatchmakingSettings fresh;
  // Nine fields are compared as one list, so a field moved here must move in the expected list as
  // well.
  EXPECT_EQ(std::vector<int>({fresh.filterTrophiesDistance1, fresh.filterTrophiesDistance2, fresh.filterTrophiesDistance3,
                              fresh.botTimeout, fresh.forceBotMinDelay, fresh.forceBotMaxDelay,
                              fresh.filterColiseumMedalsDistance1, fresh.filterColiseumMedalsDistance2,
                              fresh.filterColiseumMedalsDistance3}),
            std::vector<int>({15, 50, 150, 5, 1, 3, 50, 100, 200}));
  EXPECT_EQ(fresh.filterCardLevelDistance1, 5.0f);
  EXPECT_EQ(fresh.filterColiseumCardLevelDistance1, 7.0f);

  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "settings/MatchmakingSettings.asset");
  const MatchmakingSettings authored = MatchmakingSettings::Read(std::string(std::istreambuf_iterator<char>(file), {}));
  // The authored document is checked for relations and not exact numbers, so its values can be
  // tuned without changing this test.
  EXPECT_GE(authored.forceBotMaxDelay, authored.forceBotMinDelay);
  EXPECT_GT(authored.botTimeout, 0);
  EXPECT_FALSE(authored.regionGroups.empty());

  const MatchmakingSettings partial = MatchmakingSettings::Read(R"({"botTimeout": 9, "regionGroups": [["eu", "uk"]]})");
  EXPECT_EQ(partial.botTimeout, 9);
  EXPECT_EQ(partial.filterTrophiesDistance1, 15) << "an absent field keeps a new asset's value";
  EXPECT_EQ(partial.regionGroups, (std::vector<client::MatchmakingRegionGroup>{{"eu", "uk"}}));
  // A value of the wrong type throws and does not fall back to the default, unlike an absent
  // field.
  EXPECT_ANY_THROW((void)MatchmakingSettings::Read(R"({"botTimeout": "soon"})"));
}

TEST(MatchmakingSettingsTest, RegionGroupsSplitAtSemicolonsAndCommasDroppingEmptyParts) {
  struct Case {
    const char* text;
    std::vector<client::MatchmakingRegionGroup> groups;
  };
  // Empty parts are dropped at each split on its own. In ",;" the part "," is not empty, so it
  // stays as a group, but splitting it at the comma leaves nothing: one group without regions.
  // ";;" has just empty parts and gives no group.
  const Case cases[] = {
      {"", {}},
      {";;", {}},
      {"eu", {{"eu"}}},
      {"eu,us;asia", {{"eu", "us"}, {"asia"}}},
      {",eu,,us,;;jp", {{"eu", "us"}, {"jp"}}},
      {",;", {{}}},
      {"eu, uk", {{"eu", " uk"}}},  // spaces are kept
  };
  MatchmakingSettings settings;
  for (const Case& c : cases) {
    // The stale group shows that parsing replaces the old list, even when the text yields no
    // groups.
    settings.regionGroups = {{"stale"}};
    settings.ParseRegionGroups(c.text);
    EXPECT_EQ(settings.regionGroups, c.groups) << c.text;
  }
}

TEST(MatchmakingSettingsTest, TheRequestRegionIsTheMainRegionWhenTheServiceListsItAsAWholeCode) {
  MatchmakingSettings settings;
  // The leading ",;" puts a group without regions first, so the search has to pass over a group
  // that has no main region.
  settings.ParseRegionGroups(",;eu,uk;us,usw");
  struct Case {
    const char* best;
    const char* all;
    const char* main;
    const char* request;
  };
  // The first code of a group is its main region: "usw" belongs to "us,usw", so the main region is
  // "us", and it is requested if the service lists it. The list may be separated by semicolons or
  // commas.
  const Case cases[] = {
      {"usw", "eu;us;usw", "us", "us"},
      {"uk", "eu;us", "eu", "eu"},
      {"jp", "eu;jp", "jp", "jp"},   // no group lists it: itself
      {"jp", "eu;us", "jp", ""},     // not listed by the service: no region
      {"usw", "eu;usw", "us", ""},   // "usw" is not "us"
      {"usw", "eu,us", "us", "us"},
      {"eu", "", "eu", ""},
      {"", "eu;us", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.best) + " in " + c.all);
    EXPECT_EQ(settings.GetMainRegion(c.best), c.main);
    EXPECT_EQ(MatchmakingUtils::GetRequestRegion(c.best, c.all, settings), c.request);
  }
  settings.regionGroups.clear();
  EXPECT_EQ(settings.GetMainRegion("usw"), "usw");
}

TEST(MatchRoomRequestTest, TheBaseRequestAndTheEventRequestCarryTheirRoomAndLobbyProperties) {
  // Declared before the engine that is built on it, so it is destroyed after it.
  engine::ManualClock clock;
  engine::Engine engine(clock);
  auto* matches = engine.CreateObject("MatchManager")->AddComponent<client::MatchManager>();
  auto config = std::make_shared<sim::RuntimeConfig>();

  const auto base = matches->CreateMatchRequest(config, 12);
  EXPECT_EQ(base->Type, Services::EMatchRequestType::JoinOrCreateRandom);
  EXPECT_TRUE(base->IsOpen && base->IsVisible && base->AutoStart);
  EXPECT_EQ(base->MinStartPlayers, 2);
  EXPECT_EQ(base->ExpectedPlayers, 2);
  EXPECT_EQ(base->Timeout, 12);
  EXPECT_EQ(base->Plugin, MatchmakingUtils::RoomPlugin());
  EXPECT_FALSE(base->Plugin.empty());
  // Compares pointers: the request shares the caller's configuration and does not copy it.
  EXPECT_EQ(base->Config->RuntimeConfig, config);
  EXPECT_TRUE(base->Region.empty());
  EXPECT_TRUE(base->IsValid());

  client::GameMatchSetting setting;
  setting.eventId = "ev'1";
  client::MatchRunner::StartParameters parameters;
  parameters.RuntimeConfig = config;
  const MatchmakingSettings settings;
  const auto open = matches->GetRoomPropertiesForEventMatch(setting, "u1", parameters, settings.botTimeout, settings);
  // The 5 is the botTimeout of new settings, passed in above.
  EXPECT_EQ(open->Timeout, 5);
  EXPECT_EQ(open->RoomProperties, (realtime::Properties{{"C3", "u1"}, {"C5", "ev'1"}})) << "no stage without a map";
  EXPECT_EQ(open->RoomPropertiesForLobby, (std::vector<std::string>{"C3", "C5"}));
  EXPECT_EQ(open->TypedLobby, (realtime::TypedLobby{"LobbyGameEvent", realtime::LobbyType::SqlLobby}));
  // The quote is doubled in the filter alone; the room property above holds the plain text, and
  // the two match once the SQL literal is read.
  EXPECT_EQ(open->SQLLobbyFilter, "C3 != 'u1' AND C5 = 'ev''1'");

  config->Map = lockstep::AssetId{0x8000000000000001ull};
  const auto fixed = matches->GetRoomPropertiesForEventMatch(setting, "u1", parameters, 5, settings);
  // The id has its top bit set, so as a signed 64-bit value it is negative, -9223372036854775807.
  // The bits are unchanged, and casting back gives the same id.
  EXPECT_EQ(fixed->RoomProperties.at("Stage"), realtime::Value(static_cast<std::int64_t>(0x8000000000000001ull)));
  EXPECT_EQ(fixed->RoomPropertiesForLobby, (std::vector<std::string>{"C3", "C5"})) << "the stage is not published";
}

}  // namespace
