/*
 * Turns simulation sound events into audio. Play requests are queued by OnPlaySfx and handled in
 * LateUpdate, which first loads the match's sound groups and then passes each request to Play,
 * where bus, field half and gameplay state decide whether it is heard. Tower sounds and stop
 * requests act at once, without the queue. Looping plays attached to a view are kept in
 * loopableSfxList with their entity, so that removing the entity's visual effect can end them.
 */
#include "client/match/SfxSystem.h"

#include <algorithm>
#include <type_traits>

#include "client/backend/Analytics.h"
#include "client/match/Entities.h"
#include "client/match/Entity.h"
#include "client/match/PlayerManager.h"
#include "client/match/ViewLooks.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Extensions.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/units/EntityExtensions.h"

namespace client::Audio {

namespace {

// Compared with a group's bus in Play: the first lifts the limits on sounds from the opponent's
// half, the second confines a sound to the local half.
constexpr const char* GlobalBus = "Global";
constexpr const char* LocalBus = "Local";

// The opponent's wave creeps are all dead (or ignored for the wave's end), as the wave manager
// judges it.
bool AllWaveCreepsAreDead(const sim::Frame& frame, lockstep::PlayerIndex player) {
  const auto manager = VeyBehaviour::GetWaveManager();
  // Without a wave manager this is false, so creeps marked IgnoreToEndWave do not count as keeping
  // the wave alive.
  const bool considerAll = manager.has_value() && manager->ConsiderAllCreepsToEndWave;
  bool dead = true;
  frame.Entities().ForEach<sim::WaveCreep>([&](lockstep::EntityHandle entity, const sim::WaveCreep& creep) {
    // Once a living creep is found, the remaining calls return at once. A player with no wave
    // creeps gives true.
    if (!dead || sim::EntityExtensions::Owner(entity, frame) != player) return;
    if ((considerAll || !creep.IgnoreToEndWave) && sim::EntityExtensions::IsAlive(entity, frame)) dead = false;
  });
  return dead;
}

// Null when there is no view registry, no view for the entity, or a view that is not an Entity.
// Callers then play by position or have nothing to stop.
engine::SceneObject* ViewObjectOf(lockstep::EntityHandle entity) {
  Entities* views = Entities::Instance();
  auto* view = views != nullptr ? dynamic_cast<Entity*>(views->FindView(entity)) : nullptr;
  return view != nullptr ? view->Owner() : nullptr;
}

// Goes from a simulation asset id to its engine-side wrapper. Null covers both an unknown id and a
// wrapper of another type.
template <typename Wrapper>
const Wrapper* EngineAssetOf(const sim::Frame& frame, lockstep::AssetId id) {
  const lockstep::Asset* asset = frame.Assets().Find(id);
  return asset != nullptr ? dynamic_cast<const Wrapper*>(ViewAssets::For(frame.Assets()).FindAsset(*asset)) : nullptr;
}

}  // namespace

std::function<bool()>& SfxSystem::CanLoadColiseumSounds() {
  // Created on the first call and shared from then on; returning a reference lets another system
  // install its own query.
  static std::function<bool()> query;
  return query;
}

bool SfxSystem::IsLocalSound(float /*x*/, float y) {
  // A sound at exactly y = 0 is local to neither player.
  return (y > 0 && Entities::LocalPlayer == 1) || (y < 0 && Entities::LocalPlayer == 0);
}

void SfxSystem::Awake() {
  auto& events = lockstep::EventDispatcher::Default();
  events.Subscribe<sim::EventOnPlaySfx>(this, [this](const sim::EventOnPlaySfx& event) { OnPlaySfx(event.Sfx); });
  events.Subscribe<sim::EventOnRemoveSfx>(this, [this](const sim::EventOnRemoveSfx& event) { OnRemoveSfx(event.Sfx); });
  events.Subscribe<sim::EventTowerBuilt>(this, [this](const sim::EventTowerBuilt& event) { OnTowerAction(event.player, "Tower_Build"); });
  events.Subscribe<sim::EventTowerUpgraded>(this, [this](const sim::EventTowerUpgraded& event) { OnTowerAction(event.player, "Tower_Upgrade"); });
  events.Subscribe<sim::EventTowerSold>(this, [this](const sim::EventTowerSold& event) { OnTowerAction(event.player, "Tower_Sell"); });
  events.Subscribe<sim::EventOnVisualEffectRemoved>(this, [this](const sim::EventOnVisualEffectRemoved& event) {
    OnVisualEffectRemoved(event.entity);
  });
  subscribed_ = true;
}

void SfxSystem::OnDestroy() {
  // The destructor calls OnDestroy too, so the flag keeps a second call from unsubscribing again.
  if (subscribed_) lockstep::EventDispatcher::Default().Unsubscribe(this);
  subscribed_ = false;
}

void SfxSystem::OnPlaySfx(const sim::SfxInfo& sfx) {
  // Requests made while muted are dropped, not held until sound returns.
  if (UtilsAudio::IsMuted()) return;
  pendingSfxList.push_back(sfx);
}

void SfxSystem::OnRemoveSfx(const sim::SfxInfo& sfx) {
  if (engine::SceneObject* object = ViewObjectOf(sfx.Entity)) UtilsAudio::StopSoundOnTransform(sfx.Prefix.ToString(), *object);
}

void SfxSystem::OnTowerAction(lockstep::PlayerIndex player, const char* sound) {
  if (UtilsAudio::IsMuted() || player.Index() != Entities::LocalPlayer) return;
  UtilsAudio::PlaySound(sound);
}

void SfxSystem::OnVisualEffectRemoved(lockstep::EntityHandle entity) {
  engine::AudioMixer* mixer = SoundManager::Mixer();
  std::erase_if(loopableSfxList, [&](const CustomSfxData& data) {
    // One entity may have several loops, so every match still playing is stopped. Without a mixer
    // the entries are just removed.
    if (data.entity != entity || !data.play.IsPlaying()) return false;
    if (mixer != nullptr) mixer->Stop(data.play);
    return true;
  });
}

void SfxSystem::LateUpdate() {
  const sim::Frame* frame = Frame();
  if (!HasGameStarted() || frame == nullptr) return;
  // Loading is tried again each frame until it succeeds. Requests wait in the queue meanwhile and
  // first play on the frame after the load.
  if (!init) {
    init = LoadSoundGroups(*frame);
    return;
  }
  for (const sim::SfxInfo& sfx : pendingSfxList) Play(*frame, sfx);
  pendingSfxList.clear();
}

void SfxSystem::Play(const sim::Frame& frame, const sim::SfxInfo& sfx) {
  engine::AudioMixer* mixer = SoundManager::Mixer();
  // The request is lost in this case, since LateUpdate clears the queue after the loop.
  if (mixer == nullptr) return;
  // Positions are fixed point with 16 fractional bits: a raw value of -98304 becomes -1.5, which
  // as y is on local player 0's half.
  const float x = static_cast<float>(sfx.Postition.X.Raw) / 65536.0f;
  const float y = static_cast<float>(sfx.Postition.Y.Raw) / 65536.0f;
  const bool local = IsLocalSound(x, y);
  const std::string name = sfx.Prefix.ToString();
  const engine::AudioMixer::Group* group = mixer->FindGroup(name);
  const bool hasBus = group != nullptr && !group->bus.empty();
  const bool global = hasBus && group->bus == GlobalBus;
  // A group's bus decides when it has one. Without a bus this equals local, so the localOnly test
  // below cannot reject the sound.
  const bool localOnly = hasBus ? group->bus == LocalBus : local;
  // The creep scan runs only for sounds that are not local, because local ones short-circuit it.
  const bool opponentQuiet = local || AllWaveCreepsAreDead(frame, PlayerRefExtensions::Opponent(Entities::LocalPlayer));
  const sim::Gameplay* gameplay = GetGameplay();
  // A missing gameplay record counts as waiting for players, which silences the request below.
  const sim::EGameplayState state = gameplay != nullptr ? gameplay->State : sim::EGameplayState::WaitingForPlayers;
  // Take local player 0 and a sound at y = 3, so local is false. With no bus it passes here only
  // once the opponent's wave creeps are dead; on the Global bus it passes regardless; on the Local
  // bus the next test rejects it even then.
  if ((!global && !opponentQuiet) || state == sim::EGameplayState::Warmup) return;
  if ((localOnly && !local) || state == sim::EGameplayState::WaitingForPlayers) return;
  if (engine::SceneObject* object = ViewObjectOf(sfx.Entity)) {
    // Playing on the view's object ties the sound to the entity, and lets OnRemoveSfx stop it
    // later by the same name and object.
    engine::SoundPlay play = UtilsAudio::PlaySoundOnTransform(name, *object, 0);
    if (sfx.isLoop) loopableSfxList.push_back({std::move(play), sfx.Entity});
    return;
  }
  // With no view object to attach to, the sound is placed at the request's own coordinates.
  UtilsAudio::PlaySound(name, engine::Vector2{x, y});
}

void SfxSystem::AddTemplates(const std::vector<std::string>& templates) {
  for (const std::string& name : templates) {
    // Cards may share a group, and a failed load runs again from the start, so each name is
    // instantiated only once.
    if (std::find(dynamicsGroupsAdded.begin(), dynamicsGroupsAdded.end(), name) != dynamicsGroupsAdded.end()) continue;
    SoundGroupTemplates::Global().Instantiate(name, _debugParent);
    dynamicsGroupsAdded.push_back(name);
  }
}

// Returning false makes LateUpdate call this again next frame. Groups added by an unfinished
// attempt stay, and AddTemplates skips them on the next one.
bool SfxSystem::LoadSoundGroups(const sim::Frame& frame) {
  const sim::RuntimePlayer* players[2] = {nullptr, nullptr};
  for (std::int32_t p = 0; p < 2; ++p) {
    try {
      // An out_of_range exception means that player's data is not there yet. Both players are
      // fetched before any group is added, so no deck loads alone.
      players[p] = &frame.GetPlayerData(p);
    } catch (const std::out_of_range&) {
      return false;
    }
  }
  // The templates of every card with a valid id; a card without its settings asset is reported.
  const auto addCards = [&](const auto& cards, const auto* wrapperKind, const char* missing) {
    using Wrapper = std::remove_cv_t<std::remove_pointer_t<decltype(wrapperKind)>>;
    for (const auto& card : cards) {
      // A card slot without a valid id is skipped silently; only a valid id whose asset cannot be
      // found is reported.
      if (!card.Settings.IsValid()) continue;
      if (const auto* settings = EngineAssetOf<Wrapper>(frame, card.Settings.Id)) {
        AddTemplates(settings->DynamicSoundGroups);
      } else {
        backend::AnalyticsBridge::LogError(missing);
      }
    }
  };
  for (const sim::RuntimePlayer* data : players) {
    if (data->Hero.Settings.IsValid()) {
      if (const auto* hero = EngineAssetOf<sim::authoring::UnitSettingsAsset>(frame, data->Hero.Settings.Id)) AddTemplates(hero->DynamicSoundGroups);
    }
    // The null pointers only carry the asset type into the lambda, which uses their type and never
    // reads through them.
    addCards(data->Towers, static_cast<const sim::authoring::UnitSettingsAsset*>(nullptr), "LoadTowersDynamicGroups null settings");
    addCards(data->Powers, static_cast<const sim::authoring::PowerSettingsAsset*>(nullptr), "LoadPowersDynamicGroups null settings");
  }
  bool loaded = false;
  if (const sim::StageSettings* stage = sim::rules::StageSettingsOf(frame)) {
    if (const auto* terrain = EngineAssetOf<sim::authoring::TerrainSettingsAsset>(frame, stage->Terrain.Id)) AddTemplates(terrain->DynamicSoundGroups);
    // Only the stage settings decide success: missing card, hero or terrain assets do not cause
    // another attempt.
    loaded = true;
  }
  const auto& coliseum = CanLoadColiseumSounds();
  // An empty query means yes. It must be tested before the call, because calling an empty
  // std::function throws.
  if (!coliseum || coliseum()) {
    const sim::GameplaySettings* settings = sim::rules::GameplaySettingsOf(frame);
    if (settings != nullptr && settings->Coliseum.IsValid()) {
      if (const auto* terrain = EngineAssetOf<sim::authoring::TerrainSettingsAsset>(frame, settings->Coliseum.Id)) AddTemplates(terrain->DynamicSoundGroups);
    }
  }
  return loaded;
}

}  // namespace client::Audio
