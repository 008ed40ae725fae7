/*
 * Keeps markers beside the local player's holders and towers whose next purchase its gold covers,
 * and a shader effect on the marked entity. LateUpdate walks the frame's units and RefreshFeedback
 * decides for each; the Wants methods also leave the placement in _offset, which
 * ShowUpgradeFeedback reads right after. Markers come from the pool and stay listed in
 * _feedbackDic while hidden, until the entity's view is destroyed, the local player changes or the
 * markers are switched off as a whole. Awake must have built the pool before a marker can be
 * placed.
 */
#include "client/match/BuyOrUpgradeFeedback.h"

#include <algorithm>
#include <limits>

#include "client/match/Animators.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/Entity.h"
#include "client/match/EntityBindings.h"
#include "client/match/EntityUtils.h"
#include "client/match/PlayerManager.h"
#include "client/match/VeyBehaviour.h"
#include "client/match/ViewLooks.h"
#include "client/shell/SceneObjectPool.h"
#include "client/shell/Signals.h"
#include "platform/engine/Logger.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Extensions.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/TowerMethods.h"

namespace client {

using lockstep::EntityHandle;

// Marker.

void BuyOrUpgradeFeedback::Show() {
  Owner()->SetActive(true);
  if (engine::VectorAnimationPlayer* clip = image.Get()) clip->tint.a = 1;
}

void BuyOrUpgradeFeedback::Hide() {
  if (engine::VectorAnimationPlayer* clip = image.Get()) clip->tint.a = 0;
}

bool BuyOrUpgradeFeedback::IsVisible() const {
  const engine::VectorAnimationPlayer* clip = image.Get();
  return clip != nullptr && clip->tint.a > 0;
}

// System.

namespace {

// These are shifts from the entity's client position: TowerOffset puts the marker of a tower drawn
// at (2, 1, 0) at (2, 0.825, -0.4).
constexpr engine::Vector3 TowerOffset{0, -0.175f, -0.4f};
constexpr engine::Vector3 CenteredTowerOffset{0, 0, -0.4f};
constexpr engine::Vector3 HolderOffset{0, -0.015f, -0.2f};

bool ShowsMarkers(sim::EGameplayState state) {
  return state == sim::EGameplayState::Match || state == sim::EGameplayState::WaveCountdown ||
         state == sim::EGameplayState::TutorialPhasePaused;
}

EntityComponentAnimator* AnimatorViewOf(EntityHandle entity) {
  Entities* views = Entities::Instance();
  auto* view = views != nullptr ? dynamic_cast<Entity*>(views->FindView(entity)) : nullptr;
  if (view == nullptr) return nullptr;
  for (engine::EntityComponent* part : view->Components()) {
    if (auto* animator = dynamic_cast<EntityComponentAnimator*>(part)) return animator;
  }
  return nullptr;
}

}  // namespace

BuyOrUpgradeFeedbackSystem::BuyOrUpgradeFeedbackSystem() {
  _feedbackDic.reserve(16);
  _basicTowerCosts.reserve(8);
}

// The signal is process-wide and outlives scenes torn down without their hooks.
BuyOrUpgradeFeedbackSystem::~BuyOrUpgradeFeedbackSystem() {
  Signals::EntityDestroyed.Disconnect(Signal<Entity*>::Bind(this, &BuyOrUpgradeFeedbackSystem::OnEntityDestroyed));
}

void BuyOrUpgradeFeedbackSystem::Awake() {
  if (const engine::SceneObject* marker = feedbackTemplate.Get()) {
    // A negative authored size counts as 0. Without a template there is no pool, and
    // ShowUpgradeFeedback places nothing.
    _feedbackPool = std::make_unique<SceneObjectPool>(marker, std::max(feedbackPoolSize, 0),
                                                      SceneObjectPool::IgnoreTemplatePoolable | SceneObjectPool::AddPoolableBehaviour);
  }
}

void BuyOrUpgradeFeedbackSystem::OnEnable() {
  Signals::EntityDestroyed.Connect(Signal<Entity*>::Bind(this, &BuyOrUpgradeFeedbackSystem::OnEntityDestroyed));
}

void BuyOrUpgradeFeedbackSystem::OnDisable() {
  Signals::EntityDestroyed.Disconnect(Signal<Entity*>::Bind(this, &BuyOrUpgradeFeedbackSystem::OnEntityDestroyed));
}

void BuyOrUpgradeFeedbackSystem::OnDestroy() {
  // The entries are raw pointers to markers on the pool's objects, so they go before the pool
  // does.
  _feedbackDic.clear();
  if (_feedbackPool) _feedbackPool->Destroy();
  _feedbackPool.reset();
}

void BuyOrUpgradeFeedbackSystem::SetDisabled(bool disabled) {
  _forceDisabled = disabled;
  if (disabled) DestroyAll();
}

BuyOrUpgradeFeedback* BuyOrUpgradeFeedbackSystem::FeedbackOf(EntityHandle entity) const {
  const auto it = std::find_if(_feedbackDic.begin(), _feedbackDic.end(), [entity](const FeedbackEntry& e) { return e.first == entity; });
  return it != _feedbackDic.end() ? it->second : nullptr;
}

lockstep::AssetId BuyOrUpgradeFeedbackSystem::ShaderId() const {
  return shaderFeedback.empty() ? lockstep::AssetId{} : sim::authoring::AssetIdOfName(shaderFeedback);
}

// Before the game has started, or without a gameplay state or frame, the markers are left as they
// stand. Otherwise the order is: drop all when markers are not allowed, start afresh for a new
// local player, refresh, then bring the clips into step.
void BuyOrUpgradeFeedbackSystem::LateUpdate() {
  if (!VeyBehaviour::HasGameStarted()) return;
  const sim::Gameplay* gameplay = VeyBehaviour::GetGameplay();
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (gameplay == nullptr || frame == nullptr) return;
  if (!ShowsMarkers(gameplay->State) || _forceDisabled) {
    DestroyAll();
    return;
  }
  // The listed markers belong to the former player's entities, which RefreshFeedback would skip by
  // owner and so not hide.
  if (Entities::LocalPlayer != _localPlayer) {
    ReturnAll();
    _localPlayer = Entities::LocalPlayer;
  }
  frame->Entities().ForEach<sim::Unit>([&](EntityHandle entity, const sim::Unit&) { RefreshFeedback(*frame, entity); });
  if (!_feedbackDic.empty()) SyncAnimations();
}

void BuyOrUpgradeFeedbackSystem::RefreshFeedback(const sim::Frame& frame, EntityHandle entity) {
  const auto& store = frame.Entities();
  // A dying entity keeps its marker until OnEntityDestroyed takes it.
  if (!entity.IsValid() || !store.Exists(entity) || store.IsDestroyPending(entity) || store.IsBeingDestroyed(entity)) return;
  const auto* transform = store.TryGet<sim::VeyTransform>(entity);
  const auto* unit = store.TryGet<sim::Unit>(entity);
  if (transform == nullptr || unit == nullptr) return;
  const lockstep::PlayerIndex local = lockstep::PlayerIndex::FromIndex(Entities::LocalPlayer);
  if (sim::EntityExtensions::Owner(entity, frame) != local) return;
  const bool isTower = unit->UnitType == sim::EUnitType::Tower;
  if (!isTower && unit->UnitType != sim::EUnitType::Holder) return;
  // GetPlayer throws for a player the frame lacks.
  if (!PlayerManager::ExistsPlayer(local)) return;
  const sim::Player* player = PlayerManager::GetPlayer(local);
  if (player == nullptr) return;
  const engine::Vector3 position = EntityUtils::ToVector3(transform->Position);

  bool wanted = false;
  // In other states wanted stays false, so a shown marker is hidden.
  if (unit->State == sim::UnitState::Idle || unit->State == sim::UnitState::RunningAbility) {
    if (isTower) {
      bool known = true;
      wanted = TowerWantsMarker(frame, entity, player->Gold, known);
      // Unknown means no verdict: the marker stays as it was instead of being hidden.
      if (!known) return;
    } else {
      wanted = HolderWantsMarker(frame, entity, player->Gold);
    }
  }

  BuyOrUpgradeFeedback* feedback = FeedbackOf(entity);
  if (wanted) {
    if (feedback != nullptr) {
      feedback->Show();
    } else {
      ShowUpgradeFeedback(entity, position);
      // Looked up again, because nothing is listed when there is no pool or the pooled object has
      // no marker component.
      feedback = FeedbackOf(entity);
    }
    if (feedback != nullptr && feedback->entityComponentAnimator != nullptr) {
      // Asked again on each refresh while the marker is wanted, so SetShader has to bear repeated
      // calls for the same entity and effect.
      feedback->entityComponentAnimator->SetShader(frame, entity, ShaderId(), true);
    }
  } else if (feedback != nullptr && feedback->IsVisible()) {
    HideFeedback(&frame, entity, *feedback);
  }
}

// Whether gold covers the tower's next purchase: its upgrade below the maximum level, its cheapest
// locked skill at that level. known turns false only when the entity has no Tower component.
bool BuyOrUpgradeFeedbackSystem::TowerWantsMarker(const sim::Frame& frame, EntityHandle entity, std::uint16_t gold, bool& known) {
  const auto& store = frame.Entities();
  const auto* tower = store.TryGet<sim::Tower>(entity);
  if (tower == nullptr) {
    engine::Logger::LogError("No tower component");
    known = false;
    return false;
  }
  const ClientEvents* events = ClientEvents::Instance();
  if (events->IsBlockedHolder(tower->Holder) || events->IsBlockedTower(entity)) return false;
  const auto* selectable = store.TryGet<sim::Selectable>(entity);
  if (selectable == nullptr || selectable->IsDisabled) return false;
  if (!tower->TowerSettings.IsValid()) return false;
  const auto* settings = frame.Assets().Get<sim::TowerSettings>(tower->TowerSettings);
  if (settings == nullptr) return false;

  const auto* engineSettings = sim::authoring::TowerSettingsAssetExts::GetEngineAsset(settings, ViewAssets::For(frame.Assets()));
  // Written before the price is checked, so it is in place whenever the answer is true. A tower
  // without an engine asset gets the centred offset.
  _offset = engineSettings == nullptr || engineSettings->centerBuyFeedback ? CenteredTowerOffset : TowerOffset;

  if (!sim::Tower::IsAtMaximumLevel(frame, entity)) return gold >= sim::Tower::GetUpgradeCost(frame, entity);
  // The cheapest skill not yet bought. A skill whose ability is not found cannot be bought.
  std::uint32_t cheapest = 0;
  // With no locked skill left, cheapest stays 0 and any amount of gold would do, so this flag is
  // what denies the marker. Locked skills at 300 and 200 leave 200: 250 gold is enough.
  bool anyLocked = false;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(settings->UnlockableSkillSettings.size()); ++i) {
    const sim::TowerSkillAbility ability = sim::Tower::GetUnlockableSkillByIndex(frame, entity, i);
    if (!ability.Found() || sim::Tower::GetUnlockableType(frame, ability) == sim::AbilityUnlockableType::Unlocked) continue;
    const std::uint32_t cost = sim::Tower::GetUnlockableSkillCost(frame, entity, i);
    anyLocked = true;
    if (cheapest == 0 || cost < cheapest) cheapest = cost;
  }
  return anyLocked && gold >= cheapest;
}

// Whether gold covers a tower of the deck on a free holder. An occupied holder is refused here;
// its tower is judged on its own entity.
bool BuyOrUpgradeFeedbackSystem::HolderWantsMarker(const sim::Frame& frame, EntityHandle entity, std::uint16_t gold) {
  const auto* holder = frame.Entities().TryGet<sim::TowerHolder>(entity);
  if (ClientEvents::Instance()->IsBlockedHolder(entity) || (holder != nullptr && holder->IsOccupied(frame))) return false;
  const lockstep::PlayerIndex local = lockstep::PlayerIndex::FromIndex(Entities::LocalPlayer);
  const sim::Player* player = sim::Player::Instance(frame, local);
  if (player == nullptr || local.Index() < 0 || local.Index() >= sim::Frame::PlayerCount) return false;
  const sim::RuntimePlayer& data = frame.GetPlayerData(local.Index());
  _basicTowerCosts.clear();
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(data.Towers.size()); ++i) {
    // Empty deck slots are skipped, but i stays the slot's index, which GetTowerBuildCost takes.
    if (!data.Towers[static_cast<std::size_t>(i)].Settings.IsValid()) continue;
    _basicTowerCosts.push_back(player->GetTowerBuildCost(frame, i));
  }
  _offset = HolderOffset;
  // Costs of 70 and 100 against 80 gold answer true; with no usable slot the list is empty and the
  // answer is false.
  return std::any_of(_basicTowerCosts.begin(), _basicTowerCosts.end(), [gold](std::uint32_t cost) { return cost <= gold; });
}

void BuyOrUpgradeFeedbackSystem::ShowUpgradeFeedback(EntityHandle entity, engine::Vector3 position) {
  if (!_feedbackPool) return;
  engine::SceneObject* object = _feedbackPool->Get();
  auto* feedback = object->GetComponentInChildren<BuyOrUpgradeFeedback>(true);
  if (feedback == nullptr) {
    _feedbackPool->Put(object);
    return;
  }
  feedback->Show();
  // The offset is added after the conversion, so it is a shift in client space, not in the
  // simulation's.
  const engine::Vector3 client = EntityUtils::ToClientPosition(position);
  feedback->SetPosition(client.x + _offset.x, client.y + _offset.y, client.z + _offset.z);
  if (FeedbackOf(entity) == nullptr) {
    // OnPooled clears this pointer, so that a reused marker does not point at the earlier entity's
    // view.
    feedback->entityComponentAnimator = AnimatorViewOf(entity);
    _feedbackDic.emplace_back(entity, feedback);
  }
}

void BuyOrUpgradeFeedbackSystem::HideFeedback(const sim::Frame* frame, EntityHandle entity, BuyOrUpgradeFeedback& feedback) {
  // RemoveShader goes with the change from visible to hidden, so a hidden marker does not ask for
  // it again.
  if (!feedback.IsVisible()) return;
  if (frame != nullptr && feedback.entityComponentAnimator != nullptr) {
    feedback.entityComponentAnimator->RemoveShader(*frame, entity, ShaderId(), true);
  }
  feedback.Hide();
}

// Gives the clips of later markers the current frame of the first one, so that they animate in
// step. With the first at frame 12, the others jump to 12.
void BuyOrUpgradeFeedbackSystem::SyncAnimations() {
  const engine::VectorAnimationPlayer* reference = nullptr;
  for (const auto& [entity, feedback] : _feedbackDic) {
    if (!feedback->IsVisible()) return;
    engine::VectorAnimationPlayer* clip = feedback->image.Get();
    if (clip == nullptr) continue;
    if (reference == nullptr) {
      reference = clip;
    } else {
      clip->SetCurrentFrame(reference->CurrentFrame());
    }
  }
}

// Hides before returning, as hiding is what takes the shader off the entity, which may stay in
// play. Without a frame the marker still goes, but the shader call is skipped.
void BuyOrUpgradeFeedbackSystem::DestroyAll() {
  const sim::Frame* frame = VeyBehaviour::Frame();
  for (const auto& [entity, feedback] : _feedbackDic) {
    HideFeedback(frame, entity, *feedback);
    if (_feedbackPool) _feedbackPool->Put(feedback->Owner());
  }
  _feedbackDic.clear();
}

void BuyOrUpgradeFeedbackSystem::ReturnAll() {
  for (const auto& [entity, feedback] : _feedbackDic) {
    if (_feedbackPool) _feedbackPool->Put(feedback->Owner());
  }
  _feedbackDic.clear();
}

void BuyOrUpgradeFeedbackSystem::OnEntityDestroyed(Entity* view) {
  if (view == nullptr) return;
  const EntityHandle entity = view->BoundHandle();
  // The entry's animator pointer leads into this view, so the entry must go with it; views without
  // a marker are ignored.
  const auto it = std::find_if(_feedbackDic.begin(), _feedbackDic.end(), [entity](const FeedbackEntry& e) { return e.first == entity; });
  if (it == _feedbackDic.end()) return;
  if (_feedbackPool) _feedbackPool->Put(it->second->Owner());
  _feedbackDic.erase(it);
}

}  // namespace client
