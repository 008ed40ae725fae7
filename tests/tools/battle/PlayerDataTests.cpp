/*
 * Turns JSON text into the two optional players of a match and checks what comes out: the fields
 * read, the exact errors for unfitting data, and the note a report carries when the simulation
 * itself refuses a player. The tests parse against one shared content database, so the asset names
 * in the JSON are looked up there. The last test goes further and plays the parsed players in a
 * short local match, then reads its notes and checksums.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/authoring/ContentLoader.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/PlayerData.h"
#include "tools/battle/Report.h"

namespace battle {
namespace {

using sim::authoring::AssetIdOfName;

// The static is loaded on the first call and lives until the process ends, so the returned
// reference stays valid in every test. The check runs on each call and does not stop the caller:
// after a failed load, every test that asks for the content reports it.
const lockstep::AssetDatabase& SampleContent() {
  static const auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  EXPECT_TRUE(content.Ok()) << content.Errors.front();
  return content.Assets;
}

TEST(PlayerData, EachPlayersDataIsReadByNameWithNullKeepingTheDefault) {
  const auto parsed = ParsePlayerData(R"([null, {"PlayerName": "Bob", "CurrentArenaIndex": 3, "BoosterLevel": 2,
      "Hero": {"Settings": "units/footman", "Level": 4},
      "Towers": [{"Settings": "towers/archer", "Level": 2}, {"Settings": null, "Level": 0}],
      "Powers": [{"Settings": "powers/fireball", "Level": 1}]}])",
                                      "players.json", SampleContent());
  ASSERT_TRUE(parsed.Ok()) << parsed.Errors.front();
  // The null entry still takes its place in the list: slot 0 is empty and Bob, second in the text,
  // is player 1.
  EXPECT_FALSE(parsed.Players[0].has_value());
  // Must stop the test when the slot is empty, because the next line dereferences the optional.
  ASSERT_TRUE(parsed.Players[1].has_value());
  const sim::RuntimePlayer& bob = *parsed.Players[1];
  EXPECT_EQ(bob.PlayerName.ToString(), "Bob");
  EXPECT_EQ(bob.CurrentArenaIndex, 3);
  EXPECT_EQ(bob.BoosterLevel, 2);
  EXPECT_EQ(bob.Hero.Settings.Id, AssetIdOfName("units/footman"));
  EXPECT_EQ(bob.Hero.Level, 4);
  ASSERT_EQ(bob.Towers.size(), 2u);
  EXPECT_EQ(bob.Towers[0].Settings.Id, AssetIdOfName("towers/archer"));
  // A null Settings leaves an invalid reference but keeps the card, so the list still has two
  // towers and the positions do not shift.
  EXPECT_FALSE(bob.Towers[1].Settings.IsValid());
  ASSERT_EQ(bob.Powers.size(), 1u);
  EXPECT_EQ(bob.Powers[0].Level, 1);
  // The bytes the session carries read back as the same player.
  const auto read = sim::RuntimePlayer::FromByteArray(PlayerDataBytes(bob));
  EXPECT_EQ(read.PlayerName.ToString(), "Bob");
  EXPECT_EQ(read.Towers.size(), 2u);
}

TEST(PlayerData, ContentThatDoesNotExistAndDataAPeerWouldHaveRefusedAreErrors) {
  struct Case {
    const char* Text;
    // Whole messages in the order they are reported. An empty list marks text that is not JSON at
    // all, where only the start of the message is compared.
    std::vector<std::string> Errors;
  };
  // Several cases sit just past a limit: level 256 against 255, four power cards against three.
  // Where one text holds two mistakes, both must be reported, and the order counts: Deck comes
  // before Emotes although the text has them the other way round.
  const Case cases[] = {
      {"{", {}},
      {"[]", {"p.json: expected a list of one or two players' data: [{\"PlayerName\": \"Ann\", ...}, null]"}},
      {"[null, null, null]", {"p.json: expected a list of one or two players' data: [{\"PlayerName\": \"Ann\", ...}, null]"}},
      {R"([{"Towers": [{"Settings": "towers/cannon", "Level": 1}]}])",
       {"p.json: player 0: $.Towers[0].Settings: no asset named 'towers/cannon' in the content"}},
      {R"([null, {"Powers": [{"Settings": "towers/archer"}]}])",
       {"p.json: player 1: $.Powers[0].Settings: 'towers/archer' is a TowerSettings, not a PowerSettings"}},
      {R"([{"Hero": {"Settings": "towers/mortar"}}, {"Hero": {"Settings": "powers/fireball"}}])",
       {"p.json: player 0: $.Hero.Settings: 'towers/mortar' is a TowerSettings, not a UnitSettings",
        "p.json: player 1: $.Hero.Settings: 'powers/fireball' is a PowerSettings, not a UnitSettings"}},
      {R"([{"Hero": {"Settings": "units/footman", "Level": 256}}])",
       {"p.json: player 0: $.Hero.Level: integer 256 out of range 0..255"}},
      {R"([{"PlayerName": "a name far too long for it"}])",
       {"p.json: player 0: $.PlayerName: the name takes at most 22 bytes of UTF-8, not 26"}},
      {R"([{"Emotes": [], "Deck": 1}])",
       {"p.json: player 0: $.Deck: unknown field 'Deck'",
        "p.json: player 0: $.Emotes: emotes do not travel with a player's data (its stream form has none)"}},
      {R"([{"Powers": [{}, {}, {}, {}]}])",
       {"p.json: player 0: $: refused as a peer's data would be: RuntimePlayer refused: 4 power cards, at most 3"}},
  };
  for (const Case& c : cases) {
    const auto parsed = ParsePlayerData(c.Text, "p.json", SampleContent());
    EXPECT_FALSE(parsed.Ok()) << c.Text;
    // Both slots must be empty after an error, so a caller never finds a player in a refused
    // result.
    EXPECT_FALSE(parsed.Players[0].has_value() || parsed.Players[1].has_value()) << c.Text;
    if (c.Errors.empty()) {
      ASSERT_EQ(parsed.Errors.size(), 1u) << c.Text;
      // Searching backwards from position 0 can only match at the very start, so this is a prefix
      // test. The rest of the message is left open.
      EXPECT_EQ(parsed.Errors[0].rfind("p.json: not JSON: ", 0), 0u) << parsed.Errors[0];
      continue;
    }
    EXPECT_EQ(parsed.Errors, c.Errors) << c.Text;
  }
}

// Data that passes on arrival can still be refused by the player set-up: the match goes on with the
// player's cards dropped, and the report says so.
TEST(PlayerData, TheReportNotesDataTheSimulationRefused) {
  // Level 9 lies within the 0..255 the parser takes but above the 8 the player set-up allows, so
  // parsing succeeds and the refusal comes on tick 1 of the match.
  const auto parsed = ParsePlayerData(R"([{"Towers": [{"Settings": "towers/archer", "Level": 2}]},
                                          {"Towers": [{"Settings": "towers/archer", "Level": 9}]}])",
                                      "p.json", SampleContent());
  ASSERT_TRUE(parsed.Ok()) << parsed.Errors.front();
  StageSetup setup;
  ASSERT_EQ(ResolveStage(SampleContent(), "sample", 1, setup), "");
  const LocalRun run = PlayLocal(setup, SampleContent(), MatchInputs(DefaultScript(), parsed.Players), 20);
  EXPECT_EQ(PlayerDataNotes(run),
            "note      the simulation refused player 1's data on tick 1: RuntimePlayer of player 1 refused, its cards are "
            "dropped: tower card 0 has level 9, at most 8\n");
  // The same stage and script without player data gives the baseline: no notes, and a last
  // checksum that can differ only through the data.
  const LocalRun plain = PlayLocal(setup, SampleContent(), MatchInputs(DefaultScript()), 20);
  EXPECT_EQ(PlayerDataNotes(plain), "");
  EXPECT_NE(run.Checksums.back(), plain.Checksums.back()) << "player 0's tower card reached the match";
}

}  // namespace
}  // namespace battle
