// MatchManager: the room properties each client writes on joining, the one configuration both
// clients play, and the pre-battle call.

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "client/backend/Analytics.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/MatchDataManager.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/Match.h"
#include "client/session/MatchManager.h"
#include "client/session/Matchmaking.h"
#include "client/session/MatchmakingConstants.h"
#include "client/session/Network.h"
#include "client/session/RoomConfiguration.h"
#include "client/session/StagesManager.h"
#include "client/shell/ActionExtensions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"

namespace client {

namespace {

using Keys = MatchmakingConstants;

// The budget counts steps, not measured time: 15.0 / 0.5 gives at most 30 looks at the room, each
// miss followed by a half-second wait.
constexpr float OpponentIdWaitSeconds = 15.0f;
constexpr float OpponentIdStepSeconds = 0.5f;

realtime::Value IdValue(lockstep::AssetId id) { return realtime::Value(static_cast<std::int64_t>(id.Value)); }

// An invalid terrain leaves the key absent, so it cannot overwrite a terrain already in the room
// with an unusable id.
void PutTerrain(realtime::Properties& properties, sim::AssetRefTerrainSettings terrain) {
  if (terrain.IsValid()) properties[Keys::PROP_TERRAIN] = IdValue(terrain.Id);
}

// Matches the word anywhere and in any case: "Map_TUTORIAL_2" lowers to "map_tutorial_2" and
// counts. The unsigned char parameter matters, because std::tolower is undefined for negative char
// values.
bool IsTutorialScene(const std::string& sceneName) {
  std::string lower = sceneName;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("tutorial") != std::string::npos;
}

// An event not listed gives an empty name, which PreBattle then posts as the detail of an "EVENT"
// match.
const char* EventTypeName(sim::EInGameEvent type) {
  switch (type) {
    case sim::EInGameEvent::ONSLAUGHT:
      return "ONSLAUGHT";
    case sim::EInGameEvent::COINFARM:
      return "COINFARM";
    default:
      return "";
  }
}

// Null both when there is no gameplay info and when it holds no configuration, so callers need a
// single check. The returned shared pointer keeps the configuration alive even if the info is
// replaced meanwhile.
std::shared_ptr<sim::RuntimeConfig> CurrentConfig() {
  const auto& info = GameplayInfo::Current();
  return info ? info->StartParams.RuntimeConfig : nullptr;
}

}  // namespace

StagesManager* MatchManager::Stages() const { return provider_ != nullptr ? provider_->GetService<StagesManager>() : nullptr; }

sim::AssetRefTerrainSettings MatchManager::CurrentArenaTerrain() const {
  const StagesManager* stages = Stages();
  const Arena* arena = stages != nullptr ? stages->GetCurrentArena() : nullptr;
  return arena != nullptr ? arena->terrain : sim::AssetRefTerrainSettings{};
}

// A failed send is only logged: callers get no result and the match flow carries on without the
// properties.
void MatchManager::SendRoomProperties(const realtime::Properties& properties) {
  auto* network = provider_ != nullptr ? provider_->GetService<Services::Network>() : nullptr;
  realtime::Client* client = network != nullptr ? network->Client() : nullptr;
  if (client == nullptr || !client->SetRoomProperties(properties)) {
    backend::AnalyticsBridge::LogError("Match start: room properties not sent");
  }
}

void MatchManager::SubscribeUpdateConfig(Services::Match& match) {
  auto* matchmaking = provider_ != nullptr ? provider_->GetService<Services::Matchmaking>() : nullptr;
  const auto current = matchmaking != nullptr ? matchmaking->CurrentMatch() : nullptr;
  // Connecting twice to the same match must not fold the configuration twice. Locking a weak
  // pointer, instead of comparing a stored raw address, keeps a new match that reuses a destroyed
  // one's address from passing as already subscribed.
  if (const auto held = updateConfigMatch_.lock(); held && held.get() == &match) return;
  // Raised only on the client that starts the match; a new master at the start folds as well.
  match.UpdateConfig.Add([this](Services::Match& started, Services::MatchConfig& config) { OnUpdateConfig(started, config); });
  if (current.get() == &match) updateConfigMatch_ = current;
}

// Only the leader draws the stage and the randomizers, so the room gets one draw and not one per
// client. The handler is attached before the properties go out, so it is in place when the start
// asks for the configuration.
void MatchManager::OnMatchConnected(Services::Match& match) {
  SubscribeUpdateConfig(match);
  realtime::Properties properties;
  if (match.IsLeader()) {
    const StagesManager* stages = Stages();
    const Stage* stage = stages != nullptr ? stages->GetCurrentArenaRandomStage(stagesTemp_) : nullptr;
    if (stage != nullptr) properties[Keys::PROP_MAP_GUID] = IdValue(stage->map);
    else backend::AnalyticsBridge::LogError("Match start: no stage to draw for the room");
    properties[Keys::MASTER_USER_ID] = GetUserId();
    PutTerrain(properties, CurrentArenaTerrain());
    StagesManager::AddStageRandomizers(properties);
  } else {
    properties[Keys::NON_MASTER_USER_ID] = GetUserId();
    PutTerrain(properties, CurrentArenaTerrain());
  }
  SendRoomProperties(properties);
}

void MatchManager::OnMatchEventConnected(Services::Match& match) {
  SubscribeUpdateConfig(match);
  const auto& info = GameplayInfo::Current();
  const sim::EInGameEvent eventType = info ? info->GameMatchSetting.eventType : sim::EInGameEvent::NONE;
  realtime::Properties properties;
  if (match.IsLeader()) {
    const auto config = CurrentConfig();
    // The event's stage counts as fixed only when both the scene name and a valid map are set.
    // With either missing, a stage is drawn for the event type, which is NONE when there is no
    // gameplay info.
    if (info && !info->SceneName.empty() && config && config->Map.IsValid()) {
      properties[Keys::PROP_MAP_GUID] = IdValue(config->Map);
    } else {
      const StagesManager* stages = Stages();
      const Stage* stage = stages != nullptr ? stages->GetRandomStageByGameEvent(eventType, stagesTemp_) : nullptr;
      if (stage != nullptr) properties[Keys::PROP_MAP_GUID] = IdValue(stage->map);
      else backend::AnalyticsBridge::LogError("Match start: no stage to draw for the event room");
    }
    properties[Keys::MASTER_USER_ID] = GetUserId();
    StagesManager::AddStageRandomizers(properties);
  } else {
    properties[Keys::NON_MASTER_USER_ID] = GetUserId();
  }
  // Event matches take the terrain from the event type, not from the current arena, and both roles
  // write it.
  PutTerrain(properties, GameEventUtils::GetTerrainByEvent(eventType));
  SendRoomProperties(properties);
}

void MatchManager::OnDebugMatchConnected(Services::Match& match) {
  SubscribeUpdateConfig(match);
  const bool master = match.IsLeader();
  const auto config = CurrentConfig();
  // One table: a master that drew a stage sends "MapGUID" at once and again with the rest.
  realtime::Properties properties;
  // A master whose configuration already names a map sends no "MapGUID"; OnUpdateConfig starts
  // from that same configuration, so the map is still carried into the room's.
  if (master && !(config && config->Map.IsValid())) {
    const StagesManager* stages = Stages();
    const MapAssetList* list = nullptr;
    // The debug list, when set, replaces the full list entirely; the two are not merged.
    if (stages != nullptr) list = stages->DebugAllMaps ? stages->DebugAllMaps.get() : stages->AllMaps.get();
    const Stage* pick = nullptr;
    if (list != nullptr && !list->stages.empty()) {
      const int count = static_cast<int>(list->stages.size());
      const int first = engine::Engine::Get().GetRandom().Range(0, count);
      // One cycle at most: a list of tutorial stages only has no pick.
      for (int step = 0; step < count && pick == nullptr; ++step) {
        // Walks on from a random start and wraps around. With 4 stages, first = 3 and tutorials at
        // 3 and 0, it looks at 3, 0 and then picks 1.
        const Stage& stage = list->stages[static_cast<std::size_t>((first + step) % count)];
        if (!IsTutorialScene(stage.sceneName)) pick = &stage;
      }
    }
    if (pick != nullptr) {
      properties[Keys::PROP_MAP_GUID] = IdValue(pick->map);
      SendRoomProperties(properties);
    } else {
      backend::AnalyticsBridge::LogError("Match start: the debug stage list has no stage that is not a tutorial");
    }
  }
  if (master) {
    properties[Keys::MASTER_USER_ID] = GetUserId();
    StagesManager::AddStageRandomizers(properties);
  } else {
    properties[Keys::NON_MASTER_USER_ID] = GetUserId();
  }
  SendRoomProperties(properties);
}

void MatchManager::OnUpdateConfig(Services::Match& match, Services::MatchConfig& config) {
  const realtime::Room* room = match.Room();
  if (room == nullptr) return;
  // The master plays its own configuration, whatever the room's creator data says.
  sim::RuntimeConfig folded;
  // Works on a copy, so folding leaves GameplayInfo's configuration as it was; that one is
  // replaced later, by SetGameplayInfoFromRoomProperties. With neither source present, the fold
  // starts from a default configuration.
  if (const auto own = CurrentConfig()) folded = *own;
  else if (config.RuntimeConfig) folded = *config.RuntimeConfig;
  RoomConfiguration::Fold(room->CustomProperties, CurrentArenaTerrain(), folded);
  config.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(folded);
}

// Every check comes before the first write, so a refusal leaves the scene name, match id and
// configuration untouched and the caller can still fall back to another start.
bool MatchManager::SetGameplayInfoFromRoomProperties(Services::Match& match) {
  const auto refuse = [](const std::string& why) {
    backend::AnalyticsBridge::LogError("Match start: room configuration refused: " + why);
    return false;
  };
  const auto& info = GameplayInfo::Current();
  const realtime::Room* room = match.Room();
  if (!info || room == nullptr) return refuse("no room");
  // The match read the room's "MatchConfig" bytes with RuntimeConfig::TryRead; bytes that do not
  // hold exactly one configuration leave it none.
  if (!match.Config || !match.Config->RuntimeConfig) return refuse("no configuration");
  const sim::RuntimeConfig& received = *match.Config->RuntimeConfig;

  const StagesManager* stages = Stages();
  RoomConfiguration::Expectations expected;
  expected.stages = stages != nullptr ? stages->AllMaps.get() : nullptr;
  expected.gameplaySettings = stages != nullptr ? stages->GetAssetRefGameplaySettings() : sim::AssetRefGameplaySettings{};
  expected.assets = SimulationAssets::Get();
  // Event type and creep level are expected to agree with what this client asked for; without an
  // own configuration the defaults of Expectations stand.
  if (const auto own = info->StartParams.RuntimeConfig) {
    expected.eventType = static_cast<sim::EInGameEvent>(own->InGameEventType);
    expected.creepLevel = own->CreepLevel;
  }
  // Refusal returns null for a playable configuration, otherwise the reason that gets logged.
  if (const char* why = RoomConfiguration::Refusal(received, room->CustomProperties, expected)) return refuse(why);

  // Stores a separate copy, so later changes to the match's configuration object do not reach
  // GameplayInfo.
  info->StartParams.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(received);
  // Dereferences without a check, so it must stay after Refusal and relies on it to turn down a
  // missing stage list or an unknown map.
  info->SceneName = expected.stages->GetStage(received.Map)->sceneName;
  info->MatchId = room->Name;
  return true;
}

// Polls the room for the id the other client wrote on connecting. The result is left in
// preBattleOpponentId_, which stays empty on a null match, an unusable id or a time-out.
engine::Routine MatchManager::SetOpponentUserId(std::shared_ptr<Services::Match> match) {
  // Cleared first, so an id from an earlier match can neither be reported again nor end the loop
  // before its first look.
  preBattleOpponentId_.clear();
  if (!match) {
    backend::AnalyticsBridge::LogError("Match loading: match null");
    co_return;
  }
  // Each side reads the key the other one writes: the leader waits for the non-master id and the
  // other client for the master's.
  const char* key = match->IsLeader() ? Keys::NON_MASTER_USER_ID : Keys::MASTER_USER_ID;
  engine::WaitForSeconds step(OpponentIdStepSeconds);
  for (float remaining = OpponentIdWaitSeconds; preBattleOpponentId_.empty() && remaining > 0; remaining -= OpponentIdStepSeconds) {
    // Fetched anew on each step because the routine suspends in between; a null room counts as a
    // miss and the wait goes on.
    const realtime::Room* room = match->Room();
    if (const realtime::Value* value = room != nullptr ? realtime::Find(room->CustomProperties, key) : nullptr) {
      // A peer's text: used only as a plain id; anything else ends the wait with no id.
      if (value->IsText() && RoomConfiguration::IsPeerUserId(value->AsText())) {
        preBattleOpponentId_ = value->AsText();
      } else {
        backend::AnalyticsBridge::LogError("Match loading: invalid opponentID");
      }
      co_return;
    }
    co_await &step;
  }
}

engine::Routine MatchManager::PreBattle(std::string matchId, std::function<void(const backend::PreBattleData&)> onSuccess) {
  // Done before any early exit, so a bot match that posts nothing does not leave the previous
  // match's data behind.
  backend::MatchDataManager::Instance()->ClearPreBattleData();
  // Held by value, since the routine suspends below and the current info may be replaced before it
  // resumes.
  const auto info = GameplayInfo::Current();
  const auto config = CurrentConfig();
  const bool versusBot = config && config->PlayVersusBot;
  // Ends without calling onSuccess, so a caller has to continue on the routine's end and not on
  // the callback. A bot match without a valid player deck still goes on to post, with "bot" as the
  // opponent.
  if (versusBot && info && info->PlayerDeck.IsValid()) co_return;

  std::string opponent = "bot";
  if (!versusBot) {
    auto* matchmaking = provider_ != nullptr ? provider_->GetService<Services::Matchmaking>() : nullptr;
    std::shared_ptr<Services::Match> current = matchmaking != nullptr ? matchmaking->CurrentMatch() : nullptr;
    // Named outside the co_await: GCC 12 destroys the temporary of a conditional expression
    // inside a co_await twice.
    engine::Routine wait = SetOpponentUserId(std::move(current));
    co_await std::move(wait);
    opponent = preBattleOpponentId_;
    // An empty id is logged but does not stop the call; it is posted as it is.
    if (opponent.empty()) backend::AnalyticsBridge::LogError("Match loading: empty opponentID");
  }

  const StagesManager* stages = Stages();
  const std::string arena = stages != nullptr ? stages->GetCurrentArenaId() : std::string();
  const GameMatchSetting setting = info ? info->GameMatchSetting : GameMatchSetting{};
  const bool isEvent = setting.eventType != sim::EInGameEvent::NONE;
  // An ONSLAUGHT event is posted as "EVENT" with detail "ONSLAUGHT"; a match without an event as
  // "TROPHYROAD" with an empty detail.
  const std::string matchType = isEvent ? "EVENT" : "TROPHYROAD";
  const std::string matchTypeDetail = isEvent ? EventTypeName(setting.eventType) : "";

  auto* cards = backend::CardsDataManager::Instance();
  std::optional<backend::DeckData> deck = cards->GetDeck(cards->GetSelectedDeckSlot());
  // Falls back to slot 0 when the selected slot has no deck, and selects that slot only if it
  // holds one, so the selection never moves to another empty slot.
  if (!deck) {
    deck = cards->GetDeck(0);
    if (deck) cards->SetSelectedDeckSlot(0);
  }
  if (!deck) backend::AnalyticsBridge::LogError("NULL deck on start match");
  // A missing deck or a deck without card ids becomes an empty list, and the post still happens.
  std::vector<std::string> deckIds = deck && deck->referenceCardIds ? *deck->referenceCardIds : std::vector<std::string>{};

  // The call captures its arguments by value because it can run again on a retry, after the first
  // attempt has returned. The routine then stays alive until the task is done, so its end also
  // marks the end of the retries.
  auto task = backend::DataManagerUtils::InvokeWithRetry(
      [matchId, opponent, arena, matchType, matchTypeDetail, eventId = setting.eventId, deckIds] {
        return backend::MatchDataManager::Instance()->PostPreBattleByUserID(matchId, opponent, arena, matchType,
                                                                            matchTypeDetail, eventId, deckIds);
      },
      [onSuccess = std::move(onSuccess)](const backend::PrebattleResult& result) {
        // A result without pre-battle data skips the callback, so onSuccess can rely on receiving
        // real data.
        if (result.preBattleData) Services::ActionExtensions::SafeInvoke(onSuccess, *result.preBattleData);
      },
      nullptr, -1, true, true);
  while (!task.IsDone()) co_await nullptr;
}

}  // namespace client
