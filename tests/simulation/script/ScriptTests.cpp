/*
 * Checks that a JSON list of timed player commands parses into entries ordered by tick, or is
 * refused with messages that name the entry and field at fault. Accepted commands are judged by
 * their bytes: Encode runs the parsed command and a hand-built one through factories set up alike,
 * so the command types need no comparison of their own. Asset names resolve against the small
 * database from Assets. Refused scripts are judged by how the message starts and by the absence of
 * entries.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/BitStream.h"
#include "simulation/core/Commands.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/script/Script.h"

namespace battle {
namespace {

using lockstep::FixedPoint;
using sim::authoring::AssetIdOfName;

// A tower and a unit, for asset references of the right and the wrong kind.
const lockstep::AssetDatabase& Assets() {
  // Loaded on the first call and kept for the rest of the run: the function returns a reference
  // into this object, which would dangle if it were an ordinary local.
  static const auto content = sim::authoring::LoadContentDocuments(
      {{"assets.json", R"({"assets": [{"kind": "TowerSettings", "name": "towers/archer"},
                                      {"kind": "UnitSettings", "name": "units/goblin"}]})"}});
  return content.Assets;
}

// Gives the bytes the wire would carry. Two commands match here when their type and written fields
// agree, since the leading byte tells the type.
std::vector<std::uint8_t> Encode(const lockstep::PlayerCommand& command) {
  lockstep::CommandFactory factory;
  sim::DeterministicCommandSetup::AddCommandFactoriesUser(factory, sim::RuntimeConfig{}, lockstep::AssetId{});
  auto stream = lockstep::BitStream::Writer();
  factory.WriteCommand(stream, command);
  return stream.TakeBytes();
}

// Builds an expected command in one expression for the table below. The caller names C, because it
// cannot be deduced from a lambda; once it is known, a generic lambda without captures converts to
// the function pointer.
template <typename C>
std::shared_ptr<lockstep::PlayerCommand> Make(void (*fill)(C&)) {
  // Fields the lambda leaves alone keep the values of a new command, which is also what the parser
  // must leave in fields an entry does not mention.
  auto command = std::make_shared<C>();
  fill(*command);
  return command;
}

struct GoodCase {
  const char* why;
  std::string entry;  // the fields after "tick" and "player"
  std::shared_ptr<lockstep::PlayerCommand> expected;
};

TEST(Script, EachEntryBecomesTheCommandItNamesWithItsFieldsAsTheWireCarriesThem) {
  const GoodCase cases[] = {
      {"a command without fields", R"("command": "PlayerReady")", std::make_shared<sim::PlayerReadyCommand>()},
      {"an unsigned byte", R"("command": "UseEmote", "EmoteIndex": 7)",
       Make<sim::UseEmoteCommand>([](auto& c) { c.EmoteIndex = 7; })},
      {"an absent field stays zero", R"("command": "UseEmote")", std::make_shared<sim::UseEmoteCommand>()},
      {"a vector as a list, decimals truncated as the content reads them",
       R"("command": "UseCard", "CardIndex": 2, "Position": [1.2, -2.5])", Make<sim::UseCardCommand>([](auto& c) {
         c.CardIndex = 2;
         // In units of 1/65536, 1.2 is 78643.2 and loses its fraction; -2.5 is exact.
         c.Position = {FixedPoint::FromRaw(78643), FixedPoint::FromRaw(-163840)};
       })},
      {"a vector by its fields, a decimal text", R"("command": "UseMercenaryCard", "Position": {"X": "0.75", "Y": 3})",
       Make<sim::UseMercenaryCardCommand>([](auto& c) { c.Position = {FixedPoint::FromRaw(49152), FixedPoint::FromInt(3)}; })},
      {"an entity by index and version, a tower by name",
       R"("command": "BuyTower", "Holder": {"index": 9, "version": 3}, "Tower": "towers/archer")",
       Make<sim::BuyTowerCommand>([](auto& c) {
         c.Holder = {9, 3};
         c.Tower.Id = AssetIdOfName("towers/archer");
       })},
      {"an entity by index is its first occupant", R"("command": "SellTower", "Tower": 12)",
       Make<sim::SellTowerCommand>([](auto& c) { c.Tower = {12, 1}; })},
      {"a null asset reference is none", R"("command": "BuyTower", "Tower": null)", std::make_shared<sim::BuyTowerCommand>()},
      {"a signed integer", R"("command": "UnlockTowerSkill", "Tower": 4, "UnlockableSkillIndex": -1)",
       Make<sim::UnlockTowerSkillCommand>([](auto& c) {
         // The bare index 4 in the JSON implies version 1, as in the SellTower case.
         c.Tower = {4, 1};
         c.UnlockableSkillIndex = -1;
       })},
      {"three fields in stream order", R"("command": "DragDraggable", "Tile": 70000, "WorldPosition": [0, 1], "Entity": 5)",
       Make<sim::DragDraggableCommand>([](auto& c) {
         // The JSON gives these three fields in the reverse order. The bytes must match all the
         // same, so the order of keys in a script has no effect on the stream.
         c.Entity = {5, 1};
         c.WorldPosition = {FixedPoint::FromInt(0), FixedPoint::FromInt(1)};
         // More than 65535: a tile squeezed through 16 bits would come out as 4464.
         c.Tile = 70000;
       })},
      {"a player index is stored plus one", R"("command": "SelectWaveModifier", "Player": 1, "ModifierId": 2)",
       Make<sim::SelectWaveModifierCommand>([](auto& c) {
         // The index 1 is stored as 2. That leaves a stored zero to mean no player, as the next
         // case shows.
         c.Player = lockstep::PlayerIndex::FromIndex(1);
         c.ModifierId = 2;
       })},
      {"player index -1 is none", R"("command": "SelectWaveModifier", "Player": -1)",
       std::make_shared<sim::SelectWaveModifierCommand>()},
      {"a tap", R"("command": "Tap", "Entity": {"index": 0, "version": 1}, "WorldPosition": [-3, 7])",
       Make<sim::TapCommand>([](auto& c) {
         c.Entity = {0, 1};
         c.WorldPosition = {FixedPoint::FromInt(-3), FixedPoint::FromInt(7)};
       })},
      {"an untyped asset reference takes any kind",
       R"("command": "Tutorial", "Type": 3, "Value": 2.5, "Player": -1, "AssetRef": "units/goblin", "Position": [1, 2])",
       Make<sim::TutorialCommand>([](auto& c) {
         c.Type = 3;
         c.Value = FixedPoint::FromRaw(163840);
         c.Player = -1;
         // BuyTower refuses this same unit, because its Tower field asks for a TowerSettings.
         c.AssetRef = AssetIdOfName("units/goblin");
         c.Position = {FixedPoint::FromInt(1), FixedPoint::FromInt(2)};
       })},
      {"a bool", R"("command": "TutorialBotAI", "DisableUnitsAI": true)",
       Make<sim::TutorialBotAICommand>([](auto& c) { c.DisableUnitsAI = true; })},
  };
  for (const auto& c : cases) {
    // The case's text follows the two common fields, so it starts with its own first key and no
    // comma.
    const std::string text = R"([{"tick": 5, "player": 1, )" + c.entry + "}]";
    const auto result = ParseScript(text, "s.json", Assets());
    // The streamed text is evaluated only when the assertion fails, so an accepted script does not
    // reach Errors.front() on an empty list.
    ASSERT_TRUE(result.Ok()) << c.why << ": " << result.Errors.front();
    ASSERT_EQ(result.Parsed.Entries.size(), 1u) << c.why;
    const auto& entry = result.Parsed.Entries[0];
    EXPECT_EQ(entry.Tick, 5) << c.why;
    EXPECT_EQ(entry.Player, 1) << c.why;
    EXPECT_EQ(Encode(*entry.Command), Encode(*c.expected)) << c.why;
  }
}

// Catches a name that maps to the wrong command type, which a successful parse alone would not
// show: the name goes in through the parser and has to come back out of the encoded bytes.
TEST(Script, EveryNameEncodesAsTheRegisteredCommandOfThatName) {
  lockstep::CommandFactory factory;
  sim::DeterministicCommandSetup::AddCommandFactoriesUser(factory, sim::RuntimeConfig{}, lockstep::AssetId{});
  ASSERT_EQ(ScriptCommandNames().size(), 14u);
  for (const auto& name : ScriptCommandNames()) {
    const auto result = ParseScript(R"([{"tick": 1, "player": 0, "command": ")" + name + "\"}]", "s.json", Assets());
    ASSERT_TRUE(result.Ok()) << name;
    const auto bytes = Encode(*result.Parsed.Entries[0].Command);
    ASSERT_FALSE(bytes.empty()) << name;
    // The first byte is the command's index in the factory, where names carry a suffix: Tap has to
    // come back as TapCommand.
    EXPECT_EQ(factory.NameAt(bytes[0]), name + "Command");
  }
}

TEST(Script, EntriesAreOrderedByTickAndKeepTheirFileOrderWithinATick) {
  const auto result = ParseScript(R"([{"tick": 30, "player": 0, "command": "UseEmote"},
                                      {"tick": 2, "player": 1, "command": "PlayerReady"},
                                      {"tick": 30, "player": 1, "command": "Tap"},
                                      {"tick": 2, "player": 0, "command": "PlayerReady"}])",
                                  "s.json", Assets());
  ASSERT_TRUE(result.Ok());
  std::vector<std::pair<std::int32_t, std::int32_t>> order;
  for (const auto& entry : result.Parsed.Entries) order.emplace_back(entry.Tick, entry.Player);
  // The file has ticks 30, 2, 30, 2. On tick 2 player 1 stays ahead of player 0 because the file
  // puts it first; a sort that also compared players would swap them.
  EXPECT_EQ(order, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}, {2, 0}, {30, 0}, {30, 1}}));
  EXPECT_EQ(ParseScript("[]", "s.json", Assets()).Parsed.Entries.size(), 0u) << "an empty script is a script";
}

struct BadCase {
  const char* why;
  std::string text;
  // The start of the expected message. The rest is left open, such as the JSON parser's own words
  // after "not JSON: " or the remaining command names.
  std::string message;
};

TEST(Script, ABadScriptIsRefusedWithTheEntryAndFieldAtFault) {
  // A valid entry that occupies tick 1 of player 0. The last case collides with it on purpose; the
  // others that need a valid tick use 3, so no clash adds a second message.
  const std::string good = R"({"tick": 1, "player": 0, "command": "PlayerReady"})";
  // Puts the entry under test at index 1, so a message that blamed the first entry, or counted
  // from one, would not match.
  auto second = [&](const std::string& entry) { return "[" + good + ", " + entry + "]"; };
  const BadCase cases[] = {
      {"text that is not JSON", "[{\"tick\": 1,", "s.json: not JSON: "},
      {"an object instead of a list", R"({"tick": 1})", "s.json: expected a list of commands"},
      {"an entry that is not an object", second("3"), "s.json: entry 1: $: expected an object"},
      {"no tick", second(R"({"player": 0, "command": "PlayerReady"})"), "s.json: entry 1: $: missing \"tick\""},
      {"no player", second(R"({"tick": 3, "command": "PlayerReady"})"), "s.json: entry 1: $: missing \"player\""},
      {"no command", second(R"({"tick": 3, "player": 0})"), "s.json: entry 1: $: missing \"command\""},
      {"a negative tick", second(R"({"tick": -5, "player": 0, "command": "PlayerReady"})"),
       "s.json: entry 1: $.tick: tick -5 is out of range: ticks count from 1"},
      {"tick 0, before the first", second(R"({"tick": 0, "player": 0, "command": "PlayerReady"})"),
       "s.json: entry 1: $.tick: tick 0 is out of range"},
      {"a tick beyond 32 bits", second(R"({"tick": 4294967296, "player": 0, "command": "PlayerReady"})"),
       "s.json: entry 1: $.tick: tick 4294967296 is out of range"},
      {"a fractional tick", second(R"({"tick": 1.5, "player": 0, "command": "PlayerReady"})"),
       "s.json: entry 1: $.tick: expected an integer"},
      {"a third player", second(R"({"tick": 3, "player": 2, "command": "PlayerReady"})"),
       "s.json: entry 1: $.player: player 2 is not 0 or 1"},
      {"a player by name", second(R"({"tick": 3, "player": "one", "command": "PlayerReady"})"),
       "s.json: entry 1: $.player: expected an integer"},
      {"a command that is not text", second(R"({"tick": 3, "player": 0, "command": 4})"),
       "s.json: entry 1: $.command: expected a command name"},
      {"an unknown command", second(R"({"tick": 3, "player": 0, "command": "Fly"})"),
       "s.json: entry 1: $.command: unknown command 'Fly' (commands: PlayerReady, UseCard,"},
      {"the framework's compound, which a script cannot express", second(R"({"tick": 3, "player": 0, "command": "Compound"})"),
       "s.json: entry 1: $.command: unknown command 'Compound'"},
      {"a field of another command", second(R"({"tick": 3, "player": 0, "command": "PlayerReady", "EmoteIndex": 1})"),
       "s.json: entry 1: $.EmoteIndex: PlayerReady has no field 'EmoteIndex'"},
      {"a field named in the wrong case", second(R"({"tick": 3, "player": 0, "command": "UseEmote", "emoteIndex": 1})"),
       "s.json: entry 1: $.emoteIndex: UseEmote has no field 'emoteIndex'"},
      {"a byte out of range", second(R"({"tick": 3, "player": 0, "command": "UseEmote", "EmoteIndex": 256})"),
       "s.json: entry 1: $.EmoteIndex: integer 256 out of range 0..255"},
      {"a number as text where an integer goes", second(R"({"tick": 3, "player": 0, "command": "UseEmote", "EmoteIndex": "2"})"),
       "s.json: entry 1: $.EmoteIndex: expected an integer"},
      {"a fixed-point number too large", second(R"({"tick": 3, "player": 0, "command": "Tutorial", "Value": 1e99})"),
       "s.json: entry 1: $.Value: not a fixed-point number"},
      {"a vector of one number", second(R"({"tick": 3, "player": 0, "command": "UseCard", "Position": [1]})"),
       "s.json: entry 1: $.Position: expected a vector of 2 numbers"},
      {"an entity without its version", second(R"({"tick": 3, "player": 0, "command": "Tap", "Entity": {"index": 1}})"),
       "s.json: entry 1: $.Entity: expected an entity"},
      {"an entity with a stray field",
       second(R"({"tick": 3, "player": 0, "command": "Tap", "Entity": {"index": 1, "version": 1, "slot": 2}})"),
       "s.json: entry 1: $.Entity.slot: unknown field 'slot'"},
      {"an asset the content lacks", second(R"({"tick": 3, "player": 0, "command": "BuyTower", "Tower": "towers/moat"})"),
       "s.json: entry 1: $.Tower: no asset named 'towers/moat' in the content"},
      {"an asset of another kind", second(R"({"tick": 3, "player": 0, "command": "BuyTower", "Tower": "units/goblin"})"),
       "s.json: entry 1: $.Tower: 'units/goblin' is a UnitSettings, not a TowerSettings"},
      {"a player index below none", second(R"({"tick": 3, "player": 0, "command": "SelectWaveModifier", "Player": -2})"),
       "s.json: entry 1: $.Player: expected a player index, or -1 for none"},
      {"a second command of one player on one tick", second(R"({"tick": 1, "player": 0, "command": "UseEmote"})"),
       "s.json: entry 1: $: player 0 already has a command on tick 1 (entry 0)"},
  };
  for (const auto& c : cases) {
    const auto result = ParseScript(c.text, "s.json", Assets());
    ASSERT_FALSE(result.Ok()) << c.why;
    // One bad entry refuses the whole script, the good entry in front of it included.
    EXPECT_TRUE(result.Parsed.Entries.empty()) << c.why << ": a refused script plays nothing";
    // A single fault yields a single message: a tick of -5 may not be reported as missing as well.
    ASSERT_EQ(result.Errors.size(), 1u) << c.why << ": " << result.Errors.front();
    // With position 0, rfind can match only at the very start, so this is a prefix test.
    EXPECT_EQ(result.Errors.front().rfind(c.message, 0), 0u) << c.why << ": got " << result.Errors.front();
  }
}

// Parsing goes on after a fault, both within an entry and on to the next ones.
TEST(Script, EveryProblemOfAScriptIsReported) {
  const auto result = ParseScript(R"([{"tick": -1, "player": 3, "command": "UseEmote", "EmoteIndex": 999, "Nope": 1},
                                      {"tick": 1, "player": 0, "command": "PlayerReady"},
                                      {"command": "Fly"}])",
                                  "s.json", Assets());
  // Entry 0 gives four: the tick, the player, EmoteIndex 999 and the unknown field Nope. Entry 2
  // gives three: no tick, no player and the unknown command Fly.
  EXPECT_EQ(result.Errors.size(), 7u);
  for (const auto& error : result.Errors) {
    EXPECT_TRUE(error.rfind("s.json: entry 0: ", 0) == 0 || error.rfind("s.json: entry 2: ", 0) == 0) << error;
  }
}

TEST(Script, TheDefaultScriptMakesBothPlayersReadyOnTheFirstTick) {
  const Script script = DefaultScript();
  ASSERT_EQ(script.Entries.size(), 2u);
  // The entries come in player order, so the index doubles as the player number.
  for (std::int32_t player = 0; player < 2; ++player) {
    const auto& entry = script.Entries[static_cast<std::size_t>(player)];
    EXPECT_EQ(entry.Tick, 1);
    EXPECT_EQ(entry.Player, player);
    EXPECT_NE(dynamic_cast<const sim::PlayerReadyCommand*>(entry.Command.get()), nullptr);
  }
}

}  // namespace
}  // namespace battle
