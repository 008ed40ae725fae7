/*
 * Turns a JSON list of players into RuntimePlayer values that have already survived the same
 * serialise-and-read round trip a peer's data goes through. ParsePlayerData walks the list and
 * gives each non-null entry its own JsonReader, which ReadPlayer, ReadCards and ReadCard share to
 * collect errors along the current JSON path. Only an entry that read without errors goes on to
 * RefusalOnArrival, and a single error anywhere empties the whole result.
 */
#include "tools/battle/PlayerData.h"

#include <exception>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Log.h"
#include "simulation/authoring/JsonReader.h"
#include "simulation/rules/PlayerDataValidation.h"
#include "simulation/script/ScriptValues.h"

namespace battle {
namespace {

using nlohmann::json;
using sim::authoring::JsonReader;

// Room for the most cards a player's data can carry.
constexpr std::size_t PlayerDataCapacity = 4096;

// Fields whose keys are absent keep what the card already holds. The scope from Enter must live
// until the end of the iteration, so that errors raised while reading the value carry its key in
// their path.
template <typename Card>
void ReadCard(const json& value, Card& card, JsonReader& reader, ScriptValueReader& values) {
  if (!reader.ExpectObject(value)) return;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const auto scope = reader.Enter(it.key());
    if (it.key() == "Settings") {
      if constexpr (std::is_same_v<Card, sim::HeroCardInfo>) {
        // A tower's settings are unit settings too, yet no hero's.
        card.Settings.Id =
            values.ReadAsset(*it, sim::AssetRefUnitSettings::AssetKind, sim::PlayerDataValidation::IsHeroSettings);
      } else {
        values.Read(*it, card.Settings);
      }
    } else if (it.key() == "Level") {
      values.Read(*it, card.Level);
    } else {
      reader.UnknownField(it.key());
    }
  }
}

template <typename Card>
void ReadCards(const json& value, std::vector<Card>& cards, JsonReader& reader, ScriptValueReader& values) {
  if (!value.is_array()) {
    reader.Error("expected a list of cards: [{\"Settings\": \"name\", \"Level\": 1}, ...]");
    return;
  }
  // Sized before reading, so a card with errors still keeps its place and the later ones keep
  // their index.
  cards.assign(value.size(), Card{});
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto scope = reader.EnterIndex(i);
    ReadCard(value[i], cards[i], reader, values);
  }
}

// Overwrites only the fields named in the object; the caller passes a player already filled with
// defaults.
void ReadPlayer(const json& value, sim::RuntimePlayer& player, JsonReader& reader, ScriptValueReader& values) {
  if (!reader.ExpectObject(value)) return;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const auto scope = reader.Enter(it.key());
    const std::string& key = it.key();
    if (key == "PlayerName") {
      std::string name;
      reader.Read(*it, name);
      // The limit counts bytes, not characters: a name of 24 two-byte letters measures 48. A name
      // that is too long becomes an ordinary reader error, and reading goes on with the next key.
      try {
        player.PlayerName = sim::Utf8String24::FromString(name);
      } catch (const std::invalid_argument&) {
        reader.Error("the name takes at most " + std::to_string(sim::Utf8String24::MaxByteCount) + " bytes of UTF-8, not " +
                     std::to_string(name.size()));
      }
    } else if (key == "Hero") {
      ReadCard(*it, player.Hero, reader, values);
    } else if (key == "Towers") {
      ReadCards(*it, player.Towers, reader, values);
    } else if (key == "Powers") {
      ReadCards(*it, player.Powers, reader, values);
    } else if (key == "CurrentArenaIndex") {
      values.Read(*it, player.CurrentArenaIndex);
    } else if (key == "BoosterLevel") {
      values.Read(*it, player.BoosterLevel);
    } else if (key == "Emotes") {
      reader.Error("emotes do not travel with a player's data (its stream form has none)");
    } else {
      reader.UnknownField(key);
    }
  }
}

// The check a peer's data gets on arrival, with its log line as the reason.
std::string RefusalOnArrival(const sim::RuntimePlayer& player) {
  // Returns an empty string when the data is accepted. Data that cannot even be written is refused
  // with the stream's own message.
  std::vector<std::uint8_t> bytes;
  try {
    bytes = PlayerDataBytes(player);
  } catch (const lockstep::BitStreamError& error) {
    return error.what();
  }
  // Must exist before TryRead, whose log lines are the only source of the reason; the decoded
  // player itself is dropped.
  lockstep::LogCapture log;
  sim::RuntimePlayer read;
  if (sim::RuntimePlayer::TryRead(bytes, read)) return {};
  return log.Lines().empty() ? std::string("refused") : log.Lines().front().Text;
}

}  // namespace

std::vector<std::uint8_t> PlayerDataBytes(const sim::RuntimePlayer& player) {
  return sim::RuntimePlayer::ToByteArray(player, PlayerDataCapacity);
}

sim::RuntimePlayer DefaultPlayerData(std::int32_t player) {
  sim::RuntimePlayer data;
  data.PlayerName = sim::Utf8String24::FromString("player " + std::to_string(player));
  return data;
}

PlayerDataParseResult ParsePlayerData(std::string_view text, const std::string& fileName, const lockstep::AssetDatabase& assets) {
  PlayerDataParseResult result;
  json document;
  if (!ParseJsonText(text, fileName, document, result.Errors)) return result;
  // The upper bound also protects the indexing of Players, which has two slots.
  if (!document.is_array() || document.empty() || document.size() > 2) {
    result.Errors.push_back(fileName + ": expected a list of one or two players' data: [{\"PlayerName\": \"Ann\", ...}, null]");
    return result;
  }
  for (std::size_t i = 0; i < document.size(); ++i) {
    // The slot stays empty, as does slot 1 for a list of one; MatchInputs fills empty slots with
    // the default player.
    if (document[i].is_null()) continue;
    const auto index = static_cast<std::int32_t>(i);
    JsonReader reader(fileName + ": player " + std::to_string(i), nullptr);
    ScriptValueReader values(reader, assets);
    // Starting from the default means an entry without PlayerName is still called, say, "player
    // 1".
    sim::RuntimePlayer player = DefaultPlayerData(index);
    ReadPlayer(document[i], player, reader, values);
    // A refusal is added to the same reader, so the second Failed test below also keeps refused
    // data out of the result.
    if (!reader.Failed()) {
      if (const std::string why = RefusalOnArrival(player); !why.empty()) reader.Error("refused as a peer's data would be: " + why);
    }
    result.Errors.insert(result.Errors.end(), reader.Errors().begin(), reader.Errors().end());
    if (!reader.Failed()) result.Players[i] = std::move(player);
  }
  // All or nothing: if player 0 reads well but player 1 has an unknown field, player 0's data is
  // dropped too.
  if (!result.Ok()) result.Players = {};
  return result;
}

}  // namespace battle
