/*
 * Turns JSON text into a tick-ordered list of player commands, and builds the ready-up script used
 * for players who are not bots. A static table pairs each command name with a factory and its
 * field readers; parsing an entry looks the name up, makes the command and lets each JSON field
 * write itself into it. Problems do not throw but collect in a JsonReader, and helpers detect
 * failure by comparing its error count before and after a read. ParseScript gathers the errors of
 * all entries, so one run reports them together, and returns entries only when there are none.
 */
#include "simulation/script/Script.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "simulation/core/Commands.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/JsonReader.h"
#include "simulation/script/ScriptValues.h"

namespace battle {
namespace {

using nlohmann::json;
using sim::authoring::JsonReader;

}  // namespace

// A bare number is shorthand for version 1: 7 becomes {7, 1}. The object form needs both keys,
// since a handle with only one of them would silently keep the other's old value.
void ScriptValueReader::ReadEntity(const json& value, lockstep::EntityHandle& out) {
  if (value.is_number()) {
    lockstep::EntityHandle handle{0, 1};
    reader_.Read(value, handle.Index);
    out = handle;
    return;
  }
  if (!value.is_object() || !value.contains("index") || !value.contains("version")) {
    reader_.Error("expected an entity: {\"index\": i, \"version\": v} or an index");
    return;
  }
  // Walks the keys instead of fetching the two known ones, so that a misspelt or extra key is
  // reported too. The scope makes an error name the key it came from.
  for (auto it = value.begin(); it != value.end(); ++it) {
    const auto scope = reader_.Enter(it.key());
    if (it.key() == "index") {
      reader_.Read(*it, out.Index);
    } else if (it.key() == "version") {
      reader_.Read(*it, out.Version);
    } else {
      reader_.UnknownField(it.key());
    }
  }
}

// Leaves out unchanged on any error. Accepted are -1, which becomes None, and 0 up to one below
// the int32 maximum.
void ScriptValueReader::ReadPlayerIndex(const json& value, lockstep::PlayerIndex& out) {
  std::int32_t index = 0;
  // Read returns nothing, so a grown error count is the sign that it failed; without this check
  // index would still be 0 and pass as the first player.
  const std::size_t errors = reader_.Errors().size();
  reader_.Read(value, index);
  if (reader_.Errors().size() != errors) return;
  if (index < -1 || index == std::numeric_limits<std::int32_t>::max()) {
    reader_.Error("expected a player index, or -1 for none");
    return;
  }
  out = index < 0 ? lockstep::PlayerIndex::None : lockstep::PlayerIndex::FromIndex(index);
}

// Null gives the empty id without an error, while the failures also give the empty id but add one.
// A caller can therefore tell "none" from "wrong" only by the reader's errors.
lockstep::AssetId ScriptValueReader::ReadAsset(const json& value, std::string_view kind,
                                               bool (*accepts)(const lockstep::Asset&)) {
  if (value.is_null()) return lockstep::AssetId{};
  if (!value.is_string()) {
    reader_.Error("expected an asset name or null");
    return lockstep::AssetId{};
  }
  const auto name = value.get<std::string>();
  const lockstep::AssetId id = sim::authoring::AssetIdOfName(name);
  const lockstep::Asset* asset = assets_.Find(id);
  if (asset == nullptr) {
    reader_.Error("no asset named '" + name + "' in the content");
    return lockstep::AssetId{};
  }
  // An empty kind accepts any asset and also skips the accepts callback. Otherwise the kind is
  // tested first, and accepts runs only on an asset of the right kind.
  if (!kind.empty() && (!asset->IsKind(kind) || (accepts != nullptr && !accepts(*asset)))) {
    reader_.Error("'" + name + "' is a " + asset->Kind() + ", not a " + std::string(kind));
    return lockstep::AssetId{};
  }
  return id;
}

// The library reports bad text by throwing; the exception is caught here and becomes an error
// line. On failure out keeps its old value, because parse throws before the assignment.
bool ParseJsonText(std::string_view text, const std::string& fileName, json& out, std::vector<std::string>& errors) {
  try {
    out = json::parse(text);
    return true;
  } catch (const json::exception& error) {
    errors.push_back(fileName + ": not JSON: " + error.what());
    return false;
  }
}

namespace {

using FieldReader = ScriptValueReader;

// One settable field of a command. Read hides the field's type and the command's class, so that
// fields of different types can share one vector.
struct ScriptField {
  const char* Name;
  std::function<void(const json&, lockstep::PlayerCommand&, FieldReader&)> Read;
};

// The member pointer supplies both the class to cast to and the type that picks the branch in
// ScriptValueReader::Read. The cast is unchecked: the reader may be run only on a command of class
// C, which holds because ParseEntry takes Make and Fields from the same table row.
template <typename C, typename T>
ScriptField Field(const char* name, T C::*member) {
  return {name, [member](const json& value, lockstep::PlayerCommand& command, FieldReader& reader) {
            reader.Read(value, static_cast<C&>(command).*member);
          }};
}

// One row of the command table: the name used in scripts, a factory for an empty command and the
// fields a script may set on it.
struct ScriptCommand {
  std::string Name;
  std::function<std::unique_ptr<lockstep::PlayerCommand>()> Make;
  std::vector<ScriptField> Fields;
};

// Each call of the factory makes a fresh command, so entries never share one. Fields the script
// leaves out stay as make_unique<C>() initialised them.
template <typename C>
ScriptCommand Command(const char* name, std::vector<ScriptField> fields = {}) {
  return {name, [] { return std::make_unique<C>(); }, std::move(fields)};
}

// The game's commands in registration order, each with its fields in stream order.
const std::vector<ScriptCommand>& Commands() {
  using namespace sim;
  // Built on the first call and constant afterwards, so the row pointers handed out by FindCommand
  // stay valid. A new command needs a row here before scripts can name it, and a field left out of
  // its row is refused as unknown.
  static const std::vector<ScriptCommand> commands = {
      Command<PlayerReadyCommand>("PlayerReady"),
      Command<UseCardCommand>("UseCard",
                              {Field("CardIndex", &UseCardCommand::CardIndex), Field("Position", &UseCardCommand::Position)}),
      Command<UseMercenaryCardCommand>("UseMercenaryCard", {Field("CardIndex", &UseMercenaryCardCommand::CardIndex),
                                                            Field("Position", &UseMercenaryCardCommand::Position)}),
      Command<UseEmoteCommand>("UseEmote", {Field("EmoteIndex", &UseEmoteCommand::EmoteIndex)}),
      Command<BuyTowerCommand>("BuyTower", {Field("Holder", &BuyTowerCommand::Holder), Field("Tower", &BuyTowerCommand::Tower)}),
      Command<SellTowerCommand>("SellTower", {Field("Tower", &SellTowerCommand::Tower)}),
      Command<UpgradeTowerCommand>("UpgradeTower", {Field("Tower", &UpgradeTowerCommand::Tower)}),
      Command<BuyHolderCommand>("BuyHolder", {Field("Holder", &BuyHolderCommand::Holder)}),
      Command<UnlockTowerSkillCommand>("UnlockTowerSkill", {Field("Tower", &UnlockTowerSkillCommand::Tower),
                                                            Field("UnlockableSkillIndex", &UnlockTowerSkillCommand::UnlockableSkillIndex)}),
      Command<DragDraggableCommand>("DragDraggable", {Field("Entity", &DragDraggableCommand::Entity),
                                                      Field("WorldPosition", &DragDraggableCommand::WorldPosition),
                                                      Field("Tile", &DragDraggableCommand::Tile)}),
      Command<SelectWaveModifierCommand>("SelectWaveModifier", {Field("Player", &SelectWaveModifierCommand::Player),
                                                                Field("ModifierId", &SelectWaveModifierCommand::ModifierId)}),
      Command<TapCommand>("Tap", {Field("Entity", &TapCommand::Entity), Field("WorldPosition", &TapCommand::WorldPosition)}),
      Command<TutorialCommand>("Tutorial", {Field("Type", &TutorialCommand::Type), Field("Value", &TutorialCommand::Value),
                                            Field("Player", &TutorialCommand::Player), Field("Entity", &TutorialCommand::Entity),
                                            Field("AssetRef", &TutorialCommand::AssetRef),
                                            Field("Position", &TutorialCommand::Position)}),
      Command<TutorialBotAICommand>("TutorialBotAI", {Field("DisableUnitsAI", &TutorialBotAICommand::DisableUnitsAI)}),
  };
  return commands;
}

// Matches the exact name, case included, by a linear search; returns null for an unknown name,
// which ParseEntry reports.
const ScriptCommand* FindCommand(std::string_view name) {
  for (const auto& form : Commands()) {
    if (form.Name == name) return &form;
  }
  return nullptr;
}

// Joins the names for the unknown-command message, with a separator before each name but the
// first: "PlayerReady, UseCard, ...".
std::string KnownCommandList() {
  std::string list;
  for (const auto& name : ScriptCommandNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// Reads an integer field of the entry; false (with an error) when absent or not an integer.
bool ReadRequiredInteger(const json& entry, const char* key, JsonReader& reader, std::int64_t& out) {
  // The presence test must come before entry[key], because indexing a const json object with a
  // missing key is undefined.
  if (!entry.contains(key)) {
    reader.Error(std::string("missing \"") + key + "\"");
    return false;
  }
  const auto scope = reader.Enter(key);
  const std::size_t errors = reader.Errors().size();
  reader.Read(entry[key], out);
  return reader.Errors().size() == errors;
}

// One entry; false when it has errors (already reported).
bool ParseEntry(const json& entry, JsonReader& reader, const lockstep::AssetDatabase& assets, ScriptEntry& out) {
  // Later steps index by key, which needs an object. After this check parsing goes on past each
  // problem, so a bad tick does not hide a bad player or field.
  if (!entry.is_object()) {
    reader.Error("expected an object with \"tick\", \"player\" and \"command\"");
    return false;
  }
  const std::size_t errorsBefore = reader.Errors().size();
  std::int64_t tick = 0;
  // Read as 64 bits so that a number too large for int32 still arrives whole and is named in the
  // message: 3000000000 is reported as out of range instead of wrapping.
  if (ReadRequiredInteger(entry, "tick", reader, tick)) {
    // ReadRequiredInteger's own scope ended with its return, so the key is entered again to place
    // the range error under "tick".
    const auto scope = reader.Enter("tick");
    if (tick < 1 || tick > std::numeric_limits<std::int32_t>::max()) {
      reader.Error("tick " + std::to_string(tick) + " is out of range: ticks count from 1");
    }
  }
  std::int64_t player = 0;
  if (ReadRequiredInteger(entry, "player", reader, player) && player != 0 && player != 1) {
    const auto scope = reader.Enter("player");
    reader.Error("player " + std::to_string(player) + " is not 0 or 1");
  }
  const ScriptCommand* form = nullptr;
  if (!entry.contains("command")) {
    reader.Error("missing \"command\"");
  } else if (const auto scope = reader.Enter("command"); !entry["command"].is_string()) {
    reader.Error("expected a command name");
  } else if (form = FindCommand(entry["command"].get<std::string>()); form == nullptr) {
    reader.Error("unknown command '" + entry["command"].get<std::string>() + "' (commands: " + KnownCommandList() + ")");
  }
  // Without a known command there is no field list to check against, so the other keys are left
  // unexamined.
  if (form != nullptr) {
    out.Command = form->Make();
    out.CommandName = form->Name;
    FieldReader fields(reader, assets);
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      // These three belong to the entry itself; any other key must be a field of the command.
      if (it.key() == "tick" || it.key() == "player" || it.key() == "command") continue;
      const auto scope = reader.Enter(it.key());
      auto field = std::find_if(form->Fields.begin(), form->Fields.end(),
                                [&](const ScriptField& f) { return it.key() == f.Name; });
      if (field == form->Fields.end()) {
        reader.Error(form->Name + " has no field '" + it.key() + "'");
      } else {
        field->Read(*it, *out.Command, fields);
      }
    }
  }
  // An out-of-range tick may be cut down by this cast, but in that case an error was added above,
  // the function returns false and ParseScript drops the entry.
  out.Tick = static_cast<std::int32_t>(tick);
  out.Player = static_cast<std::int32_t>(player);
  // The library's default object keeps its keys sorted, so the text can differ from the file's
  // order: {"command":"PlayerReady","player":0,"tick":1}.
  out.Text = entry.dump();
  return reader.Errors().size() == errorsBefore;
}

}  // namespace

// Copied from the command table once, so the list cannot drift from what ParseEntry accepts.
const std::vector<std::string>& ScriptCommandNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const auto& form : Commands()) all.push_back(form.Name);
    return all;
  }();
  return names;
}

ScriptParseResult ParseScript(std::string_view text, const std::string& fileName, const lockstep::AssetDatabase& assets) {
  ScriptParseResult result;
  json document;
  if (!ParseJsonText(text, fileName, document, result.Errors)) return result;
  if (!document.is_array()) {
    result.Errors.push_back(fileName + ": expected a list of commands: [{\"tick\": 1, \"player\": 0, \"command\": \"PlayerReady\"}, ...]");
    return result;
  }
  // The first entry of each (tick, player), for refusing a second command on the same tick.
  std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> taken;
  for (std::size_t i = 0; i < document.size(); ++i) {
    // A new reader for each entry puts the entry's number, counted from 0, in front of its errors
    // and starts its error count afresh.
    JsonReader reader(fileName + ": entry " + std::to_string(i), nullptr);
    ScriptEntry entry;
    if (ParseEntry(document[i], reader, assets, entry)) {
      // try_emplace keeps the earlier index when the pair is taken. If entries 0 and 2 are both
      // player 1 on tick 5, the error is filed under entry 2 and names entry 0. Entries that
      // failed to parse claim no tick.
      const auto [at, added] = taken.try_emplace({entry.Tick, entry.Player}, i);
      if (!added) {
        reader.Error("player " + std::to_string(entry.Player) + " already has a command on tick " + std::to_string(entry.Tick) +
                     " (entry " + std::to_string(at->second) + "); a tick carries one command per player");
      } else {
        result.Parsed.Entries.push_back(std::move(entry));
      }
    }
    result.Errors.insert(result.Errors.end(), reader.Errors().begin(), reader.Errors().end());
  }
  // One error anywhere empties the script, so a match cannot start on just the valid part of a
  // file.
  if (!result.Ok()) {
    result.Parsed.Entries.clear();
    return result;
  }
  // Stability keeps file order within a tick: ticks 5, 1, 5 become 1, then the first 5, then the
  // second.
  std::stable_sort(result.Parsed.Entries.begin(), result.Parsed.Entries.end(),
                   [](const ScriptEntry& a, const ScriptEntry& b) { return a.Tick < b.Tick; });
  return result;
}

// The result has two entries, one or none, depending on how many players are bots.
Script DefaultScript(const std::array<bool, 2>& bots) {
  Script script;
  for (std::int32_t player = 0; player < 2; ++player) {
    if (bots[static_cast<std::size_t>(player)]) continue;
    ScriptEntry entry;
    entry.Tick = 1;
    entry.Player = player;
    entry.CommandName = "PlayerReady";
    entry.Command = std::make_unique<sim::PlayerReadyCommand>();
    // Has the same form as the Text of a parsed entry, so both kinds read alike in the log.
    entry.Text = json{{"tick", 1}, {"player", player}, {"command", "PlayerReady"}}.dump();
    script.Entries.push_back(std::move(entry));
  }
  return script;
}

std::vector<std::string> BotCommandProblems(const Script& script, const std::array<bool, 2>& bots,
                                            const std::string& fileName) {
  std::vector<std::string> problems;
  for (const ScriptEntry& entry : script.Entries) {
    // The range test comes first, so that bots is indexed only with 0 or 1 even for a script that
    // ParseScript did not build.
    if (entry.Player < 0 || entry.Player > 1 || !bots[static_cast<std::size_t>(entry.Player)]) continue;
    problems.push_back(fileName + ": " + entry.Text + ": player " + std::to_string(entry.Player) +
                       " is a bot and takes no commands");
  }
  return problems;
}

}  // namespace battle
