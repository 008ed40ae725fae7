/*
 * Shows how far towers reach: it works out a range from the tower's settings and draws it as a
 * pooled, fading ring. Select and quick-menu events enter RangeFeedbackSystem, which reads the
 * simulation frame, picks a static range function and hands the result to ShowRange. ShowRange
 * keeps one ring per feedback type and asks the pool when that slot is empty. Hiding takes time:
 * the slot is emptied at once, the ring waits in hiding_ while it fades, and its callback returns
 * it to the pool. Awake must build the pool before a ring can appear.
 */
#include "client/match/RangeFeedback.h"

#include <algorithm>
#include <string>

#include "client/match/ClientEvents.h"
#include "client/match/EntityUtils.h"
#include "client/match/ViewLooks.h"
#include "client/shell/SceneObjectPool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Tween.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Constants.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/units/ConfigurationSettings.h"

namespace client {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Ring.

void RangeFeedback::UpdatePosition(engine::Vector2 position) { Owner()->SetPosition({position.x, position.y, 0}); }

void RangeFeedbackWithSprites::UpdateRange(float range, RangeColor color) {
  UpdateColor(color);
  // The artwork's radius is ArtworkRadius at scale 1, so a range of 3 gives 3 / 1.2 = 2.5. The y
  // scale is that number times the simulation's RangeMultiplier, which keeps the drawn ellipse in
  // step with the range test.
  rangeScale_ = range / ArtworkRadius;
  const float squash = sim::Constants::RangeMultiplier.ToFloat();
  Owner()->localScale = {rangeScale_, rangeScale_ * squash, rangeScale_};
}

void RangeFeedbackWithSprites::UpdateColor(RangeColor color) {
  const auto index = static_cast<std::size_t>(color);
  engine::SpriteRenderer* renderer = image.Get();
  // The sign is tested on the enum because index is unsigned: a negative colour would have wrapped
  // to a huge number.
  if (renderer == nullptr || static_cast<std::int32_t>(color) < 0 || index >= materialByColor.size()) return;
  renderer->sprite = materialByColor[index];
}

void RangeFeedbackWithSprites::Show(bool animate) {
  Owner()->SetActive(true);
  visible_ = true;
  if (animate) {
    CreateTween(0, 1, ShowAnimationTime);
  } else {
    // An instant show still goes through a tween, of zero length and constant alpha 1, so both
    // kinds of show finish in OnTweenCompleted.
    CreateTween(1, 1, 0);
  }
}

// A second call while the ring is already fading out, or hidden, does nothing: the first callback
// stays in place and the new one is dropped.
void RangeFeedbackWithSprites::Hide(HideCallback onHidden) {
  if (!visible_) return;
  CreateTween(1, 0, HideAnimationTime);
  onHideCompleted_ = std::move(onHidden);
  visible_ = false;
}

// Drops any pending fade and its callback, so a reused ring carries nothing over from its last
// use. With visible_ true, a later Hide is not skipped by its early return.
void RangeFeedbackWithSprites::OnPooled() {
  CancelFade();
  visible_ = true;
}

void RangeFeedbackWithSprites::CancelFade() {
  // The callback goes first, so from here on this ring can no longer reach the system that asked
  // for the hide.
  onHideCompleted_ = nullptr;
  if (tweenId_ != -1) engine::Engine::Get().Tweens().Kill(tweenId_);
  tweenId_ = -1;
}

void RangeFeedbackWithSprites::CreateTween(float from, float to, float time) {
  auto& tweens = engine::Engine::Get().Tweens();
  // One tween at a time may write the alpha. A show that interrupts a hide must also stop that
  // hide's completion from acting on the ring.
  if (tweenId_ != -1) tweens.Kill(tweenId_);
  // Both lambdas hold a bare this, so the tween must not outlive the ring; OnDestroy kills it
  // through CancelFade.
  engine::Tween& tween = tweens.To(from, to, time, [this](float alpha) { SetAlpha(alpha); });
  tween.SetEase(engine::Ease::OutQuad).OnComplete([this] { OnTweenCompleted(); });
  tweenId_ = tween.Id();
  SetAlpha(0);
}

// Runs after shows and hides alike and tells them apart by visible_, which Hide has already
// cleared. After a show there is nothing left to do but mark the tween as finished.
void RangeFeedbackWithSprites::OnTweenCompleted() {
  tweenId_ = -1;
  if (visible_) return;
  Owner()->SetActive(false);
  // Moved to a local before the call because the callback puts the ring back in the pool, where it
  // may be reset. The member can then be cleared without destroying the function that is running.
  HideCallback callback = std::move(onHideCompleted_);
  onHideCompleted_ = nullptr;
  if (callback) callback(this);
}

void RangeFeedbackWithSprites::SetAlpha(float alpha) {
  if (engine::SpriteRenderer* renderer = image.Get()) renderer->color.a = alpha;
}

// Returns a reference to one shared reader, created empty on first use. The quick menu installs
// its reader by assigning through this reference, and callers test it before use.
QuickMenuOfferReader& ReadQuickMenuOffer() {
  static QuickMenuOfferReader reader;
  return reader;
}

// Ranges from the tower settings.

namespace {

const sim::ConfigurationValue* TreeOf(const lockstep::AssetDatabase& assets, const sim::AssetRefConfigurationSettings& reference) {
  if (!reference.IsValid()) return nullptr;
  const auto* settings = assets.Get<sim::ConfigurationSettings>(reference);
  return settings != nullptr ? &settings->Value : nullptr;
}

// The configuration of upgrade entry `index` (the last one when there are fewer); the base
// configuration when the settings have no upgrade entries.
const sim::AssetRefConfigurationSettings& UpgradeConfiguration(const sim::TowerSettings& settings, std::int32_t index) {
  if (settings.UpgradeSettings.empty()) return settings.ConfigurationAsset;
  const auto last = static_cast<std::int32_t>(settings.UpgradeSettings.size()) - 1;
  // With three entries, index 5 gives entry 2 and index -1 gives entry 0. The result refers into
  // settings and lives as long as they do.
  return settings.UpgradeSettings[static_cast<std::size_t>(std::clamp(index, 0, last))].Configuration;
}

// Either mark is enough here; GetTowerLevel1Range asks for both before it turns to the soldier's
// settings.
bool IsBarrack(const sim::TowerSettings& settings) { return settings.IsTowerBarrack || settings.TowerType == sim::TowerType::Barrack; }

const sim::TowerSettings* TowerSettingsOf(const sim::Frame& frame, lockstep::AssetId id) {
  const auto* settings = frame.Assets().Get<sim::TowerSettings>(id);
  if (settings == nullptr) return nullptr;
  // The tower kinds the client knows have an engine-side asset.
  const auto& wrappers = ViewAssets::For(frame.Assets());
  return sim::authoring::TowerSettingsAssetExts::GetEngineAsset(settings, wrappers) != nullptr ? settings : nullptr;
}

// The node of `name` in the tree, when the name is set and the tree has it.
const sim::IConfiguration* NodeOf(const sim::ConfigurationValue& tree, const std::string& name) {
  const sim::IConfiguration* node = nullptr;
  if (name.empty() || !tree.TryGetValue(name, node)) return nullptr;
  return node;
}

// The basic attack: the last named ranged basic attack, else the last named basic attack.
const sim::IConfiguration* BasicAttackNode(const std::vector<sim::UnitBehavior_Ability_Prototype>& abilities,
                                           const sim::ConfigurationValue& tree) {
  const sim::UnitBehavior_Ability_Prototype* found = nullptr;
  // Scanning from the back makes the last match win. The test on found ends this loop at the first
  // hit and also skips the second loop entirely.
  for (auto it = abilities.rbegin(); it != abilities.rend() && found == nullptr; ++it) {
    if (static_cast<sim::EAbilityType>(it->Type) == sim::EAbilityType::BasicAttack &&
        static_cast<sim::EAbilityTargetType>(it->TargetType) == sim::EAbilityTargetType::Ranged && !it->Name.empty()) {
      found = &*it;
    }
  }
  for (auto it = abilities.rbegin(); it != abilities.rend() && found == nullptr; ++it) {
    if (static_cast<sim::EAbilityType>(it->Type) == sim::EAbilityType::BasicAttack && !it->Name.empty()) found = &*it;
  }
  // The choice is made on the ability list alone. If the chosen name is absent from the tree the
  // answer is null, and earlier abilities are not tried.
  return found != nullptr ? NodeOf(tree, found->Name) : nullptr;
}

// The last behaviour of that kind with a name.
template <typename Member>
const sim::IConfiguration* BehaviourNode(const std::vector<sim::UnitBehavior_Prototype>& behaviours, const char* tag, Member member,
                                         const sim::ConfigurationValue& tree) {
  for (auto it = behaviours.rbegin(); it != behaviours.rend(); ++it) {
    // The first named match from the back decides, even when the tree lacks its name. The member
    // pointer picks which part of the prototype holds that name, so one loop serves several
    // behaviour kinds.
    if (it->Tag == tag && !((*it).*member).Name.empty()) return NodeOf(tree, ((*it).*member).Name);
  }
  return nullptr;
}

const sim::IConfiguration* StoreProjectilesNode(const sim::UnitSettings& settings, const sim::ConfigurationValue& tree) {
  return BehaviourNode(settings.UnitBehaviors, "STOREPROJECTILES", &sim::UnitBehavior_Prototype::StoreProjectiles, tree);
}
const sim::IConfiguration* RayFollowNode(const sim::UnitSettings& settings, const sim::ConfigurationValue& tree) {
  return BehaviourNode(settings.UnitBehaviors, "RAYFOLLOW", &sim::UnitBehavior_Prototype::RayFollow, tree);
}

// A missing node and a missing "range" value both read as zero, which callers treat as having no
// range to show.
FixedPoint RangeAt(const sim::IConfiguration* node, std::int32_t level) {
  FixedPoint range = FixedPoint::Zero();
  if (node != nullptr && !node->TryGetValue("range", level, range)) range = FixedPoint::Zero();
  return range;
}

void LogBasicAttackNotFound(const sim::TowerSettings& settings) {
  // Barracks may have no attack of their own, so a failed search is reported as an error for other
  // towers alone.
  if (!IsBarrack(settings)) engine::Logger::LogError("Basic attack not found");
}

struct BuiltTower {
  const sim::Unit* Unit = nullptr;
  const sim::TowerSettings* Settings = nullptr;
};

// Gives two nulls when the entity lacks a Tower or a Unit. Unit can be set while Settings is null,
// so callers check the one they use.
BuiltTower BuiltTowerOf(const sim::Frame& frame, EntityHandle entity) {
  const auto& store = frame.Entities();
  const auto* tower = store.TryGet<sim::Tower>(entity);
  const auto* unit = store.TryGet<sim::Unit>(entity);
  if (tower == nullptr || unit == nullptr) return {};
  return {unit, TowerSettingsOf(frame, tower->TowerSettings.Id)};
}

}  // namespace

FixedPoint RangeFeedbackSystem::GetTowerRange(const sim::Frame& frame, EntityHandle entity, std::int32_t level) {
  const BuiltTower built = BuiltTowerOf(frame, entity);
  if (built.Settings == nullptr) return FixedPoint::Zero();
  const sim::TowerSettings& settings = *built.Settings;
  // Level 1 and below use the base configuration; upgrade entries start at level 2, so level 2
  // reads entry 0 and level 4 reads entry 2.
  const sim::AssetRefConfigurationSettings& configuration = level > 1 ? UpgradeConfiguration(settings, level - 2) : settings.ConfigurationAsset;
  const sim::ConfigurationValue* tree = TreeOf(frame.Assets(), configuration);
  if (tree == nullptr) return FixedPoint::Zero();
  // A barrack's own range is returned as it stands, without GetUnitFinalRange. It comes after the
  // tree check, so a barrack without a configuration answers 0.
  if (IsBarrack(settings) && settings.TowerBarrack.Range > FixedPoint::Zero()) return settings.TowerBarrack.Range;
  const sim::IConfiguration* node = BasicAttackNode(settings.Abilities, *tree);
  // The order matters: an attack wins over stored projectiles, and those win over a followed ray.
  // Each later search runs when the one before found no node, not when it found a range of zero.
  if (node == nullptr) node = StoreProjectilesNode(settings, *tree);
  if (node == nullptr) node = RayFollowNode(settings, *tree);
  if (node == nullptr) {
    LogBasicAttackNotFound(settings);
    return FixedPoint::Zero();
  }
  return sim::Unit::GetUnitFinalRange(frame, entity, RangeAt(node, level));
}

FixedPoint RangeFeedbackSystem::GetUpgradeRange(const sim::Frame& frame, EntityHandle entity) {
  const BuiltTower built = BuiltTowerOf(frame, entity);
  if (built.Unit == nullptr) return FixedPoint::Zero();
  // The unit's current modifiers are applied to the next level's base range, so the ring shows
  // what the upgrade would give this very tower.
  const std::int32_t next = built.Unit->UpgradeLevel + 1;
  const FixedPoint range = GetTowerRange(frame, entity, next);
  if (range != FixedPoint::Zero() || built.Settings == nullptr) return range;
  const sim::TowerSettings& settings = *built.Settings;
  // At UpgradeLevel 2 this reads entry 1, the same as GetTowerRange did for level 3. At
  // UpgradeLevel 0 the two differ: GetTowerRange used the base configuration for level 1, while
  // index -1 is clamped here to entry 0.
  const sim::ConfigurationValue* tree = TreeOf(frame.Assets(), UpgradeConfiguration(settings, built.Unit->UpgradeLevel - 1));
  if (tree == nullptr) return FixedPoint::Zero();
  const sim::IConfiguration* node = StoreProjectilesNode(settings, *tree);
  if (node == nullptr) node = RayFollowNode(settings, *tree);
  if (node == nullptr) {
    LogBasicAttackNotFound(settings);
    return FixedPoint::Zero();
  }
  return sim::Unit::GetUnitFinalRange(frame, entity, RangeAt(node, next));
}

// Works from settings alone, for a tower that is not built yet, and reads the value for level 1.
FixedPoint RangeFeedbackSystem::GetTowerLevel1Range(const sim::Frame& frame, lockstep::AssetId towerSettings) {
  const sim::TowerSettings* settings = TowerSettingsOf(frame, towerSettings);
  if (settings == nullptr) return FixedPoint::Zero();
  const sim::ConfigurationValue* tree = TreeOf(frame.Assets(), settings->ConfigurationAsset);
  if (tree == nullptr) return FixedPoint::Zero();
  const std::vector<sim::UnitBehavior_Ability_Prototype>* abilities = &settings->Abilities;
  const FixedPoint barrackRange = settings->TowerBarrack.Range;
  if (IsBarrack(*settings) && barrackRange > FixedPoint::Zero()) return barrackRange;
  if (settings->IsTowerBarrack && settings->TowerType == sim::TowerType::Barrack) {
    const auto* soldier = frame.Assets().Get<sim::UnitSettings>(settings->TowerBarrack.Unit);
    if (soldier != nullptr) {
      abilities = &soldier->Abilities;
      // Abilities and tree change together, since the soldier's ability names are looked up in the
      // soldier's configuration. That tree may be null, which is why the searches below test it
      // again.
      tree = TreeOf(frame.Assets(), soldier->ConfigurationAsset);
    }
  }
  const sim::IConfiguration* node = tree != nullptr ? BasicAttackNode(*abilities, *tree) : nullptr;
  if (node == nullptr && tree != nullptr) node = StoreProjectilesNode(*settings, *tree);
  if (node == nullptr && tree != nullptr) node = RayFollowNode(*settings, *tree);
  // A barrack with a positive range has returned above, so a positive value here belongs to a
  // tower that IsBarrack rejects. A negative one becomes zero.
  if (node == nullptr) return std::max(barrackRange, FixedPoint::Zero());
  return RangeAt(node, 1);
}

// System.

RangeFeedbackSystem::RangeFeedbackSystem() { hiding_.reserve(4); }
RangeFeedbackSystem::~RangeFeedbackSystem() = default;

void RangeFeedbackSystem::Awake() {
  const engine::SceneObject* ring = rangeTemplate.Get();
  // Without a template there is no pool, and ShowRange then returns without showing anything.
  if (ring == nullptr) return;
  feedbackPool_ = std::make_unique<SceneObjectPool>(ring, std::max(feedbackPoolSize, 0),
                                                    SceneObjectPool::IgnoreTemplatePoolable | SceneObjectPool::AddPoolableBehaviour);
}

void RangeFeedbackSystem::OnEnable() {
  ClientEvents* events = ClientEvents::Instance();
  events->EventSelect.Connect(Signal<EntityHandle>::Bind(this, &RangeFeedbackSystem::OnSelectEvent));
  events->EventUnselect.Connect(Signal<EntityHandle>::Bind(this, &RangeFeedbackSystem::OnUnselectEvent));
  events->EventUnselectAll.Connect(Signal<>::Bind(this, &RangeFeedbackSystem::HideRange));
  events->EventQuickMenuActionSelect.Connect(Signal<QuickMenu*, QuickMenuAction*>::Bind(this, &RangeFeedbackSystem::OnQuickMenuActionSelect));
  events_ = events;
}

void RangeFeedbackSystem::OnDisable() {
  // The reference is read again because the event hub may be gone by now. Each binding must name
  // the same object and method as in OnEnable to match its connection.
  if (ClientEvents* events = events_.Get()) {
    events->EventSelect.Disconnect(Signal<EntityHandle>::Bind(this, &RangeFeedbackSystem::OnSelectEvent));
    events->EventUnselect.Disconnect(Signal<EntityHandle>::Bind(this, &RangeFeedbackSystem::OnUnselectEvent));
    events->EventUnselectAll.Disconnect(Signal<>::Bind(this, &RangeFeedbackSystem::HideRange));
    events->EventQuickMenuActionSelect.Disconnect(
        Signal<QuickMenu*, QuickMenuAction*>::Bind(this, &RangeFeedbackSystem::OnQuickMenuActionSelect));
  }
  events_ = nullptr;
}

void RangeFeedbackSystem::OnDestroy() {
  // A fade ending later would hand its ring to the destroyed pool.
  for (RangeFeedback* ring : {currentLevelRange_, upgradeRange_, towerPreviewRange_}) {
    // The slots are raw pointers, so each is tested for life before use; the entries in hiding_
    // are references that answer null by themselves.
    if (ring != nullptr && engine::IsAlive(ring)) ring->CancelFade();
  }
  for (const engine::Ref<RangeFeedback>& ring : hiding_) {
    if (RangeFeedback* alive = ring.Get()) alive->CancelFade();
  }
  hiding_.clear();
  currentLevelRange_ = upgradeRange_ = towerPreviewRange_ = nullptr;
  currentEntity_ = EntityHandle::None;
  if (feedbackPool_) feedbackPool_->Destroy();
  feedbackPool_.reset();
}

RangeFeedback** RangeFeedbackSystem::SlotOf(FeedbackType type) {
  switch (type) {
    case FeedbackType::towerPreview:
      return &towerPreviewRange_;
    case FeedbackType::upgrade:
      return &upgradeRange_;
    case FeedbackType::CurrentLevel:
      return &currentLevelRange_;
  }
  return nullptr;
}

void RangeFeedbackSystem::ShowRange(FeedbackType type, EntityHandle entity, engine::Vector2 position, FixedPoint range, RangeColor color) {
  RangeFeedback** slot = SlotOf(type);
  if (slot == nullptr) {
    // A type without a slot draws nothing but still records the entity.
    currentEntity_ = entity;
    return;
  }
  if (*slot == nullptr) {
    if (!feedbackPool_) return;
    engine::SceneObject* object = feedbackPool_->Get();
    RangeFeedback* ring = object->GetComponentInChildren<RangeFeedback>(true);
    if (ring == nullptr) {
      // An object without a ring goes straight back, and both the slot and currentEntity_ stay as
      // they were.
      feedbackPool_->Put(object);
      return;
    }
    *slot = ring;
    ring->Show(true);
  } else if (type == FeedbackType::towerPreview) {
    (*slot)->Show(true);
  }
  (*slot)->UpdatePosition(position);
  (*slot)->UpdateRange(range.ToFloat(), color);
  // Remembered so that OnUnselectEvent can tell whether the rings on screen belong to the entity
  // being unselected.
  currentEntity_ = entity;
}

void RangeFeedbackSystem::HideSlot(RangeFeedback*& slot) {
  if (slot == nullptr) return;
  RangeFeedback* ring = slot;
  // Emptied before the fade starts, so a ShowRange during the fade takes another ring instead of
  // moving the one going away.
  slot = nullptr;
  hiding_.emplace_back(ring);
  ring->Hide([this](RangeFeedback* hidden) { OnRangeHideCompleted(hidden); });
}

void RangeFeedbackSystem::HideRange() {
  HideSlot(currentLevelRange_);
  HideSlot(upgradeRange_);
  HideSlot(towerPreviewRange_);
  currentEntity_ = EntityHandle::None;
}

void RangeFeedbackSystem::OnRangeHideCompleted(RangeFeedback* ring) {
  std::erase_if(hiding_, [ring](const engine::Ref<RangeFeedback>& kept) { return kept.Raw() == ring; });
  if (feedbackPool_) feedbackPool_->Put(ring->Owner());
}

void RangeFeedbackSystem::OnUnselectEvent(EntityHandle entity) {
  // An unselect that arrives after another entity has been selected must not hide the new entity's
  // rings.
  if (entity == currentEntity_) HideRange();
}

void RangeFeedbackSystem::OnSelectEvent(EntityHandle entity) {
  // Done before the lookups, so selecting something without a range still clears the previous
  // rings.
  if (entity != currentEntity_) HideRange();
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  const auto& store = frame->Entities();
  const auto* transform = store.TryGet<sim::VeyTransform>(entity);
  const auto* unit = store.TryGet<sim::Unit>(entity);
  if (transform == nullptr || unit == nullptr) return;
  const bool isTower = unit->UnitType == sim::EUnitType::Tower;
  // A unit that is not a tower stands for its barrack: the ring takes the barrack's MainRange and
  // position, and the barrack becomes the current entity.
  const EntityHandle owner = isTower ? entity : unit->TowerBarrack;
  if (!owner.IsValid() || !store.Exists(owner)) return;
  FixedPoint range = GetTowerRange(*frame, entity, unit->UpgradeLevel);
  lockstep::FixedVector3 position = transform->Position;
  if (!isTower) {
    if (const auto* ownerUnit = store.TryGet<sim::Unit>(owner)) {
      range = ownerUnit->MainRange;
      if (const auto* ownerTransform = store.TryGet<sim::VeyTransform>(owner)) position = ownerTransform->Position;
    }
  }
  // Raw is the underlying integer, so this rejects zero and negative ranges and lets the smallest
  // positive one through.
  if (range.Raw < 1) return;
  const engine::Vector3 client = EntityUtils::ToClientPosition({position.X.ToFloat(), position.Y.ToFloat(), 0});
  ShowRange(FeedbackType::CurrentLevel, owner, {client.x, client.y}, range, RangeColor::Green);
}

void RangeFeedbackSystem::OnQuickMenuActionSelect(QuickMenu* menu, QuickMenuAction* button) {
  const QuickMenuOfferReader& reader = ReadQuickMenuOffer();
  if (!reader) return;
  if (const std::optional<QuickMenuOffer> offer = reader(menu, button)) OnQuickMenuOffer(*offer);
}

void RangeFeedbackSystem::OnQuickMenuOffer(const QuickMenuOffer& offer) {
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  const auto& store = frame->Entities();
  const auto* transform = store.TryGet<sim::VeyTransform>(offer.Entity);
  if (transform == nullptr) return;
  const engine::Vector3 client = EntityUtils::ToClientPosition({transform->Position.X.ToFloat(), transform->Position.Y.ToFloat(), 0});
  const engine::Vector2 position{client.x, client.y};
  switch (offer.Type) {
    case QuickMenuOffer::Kind::Tower: {
      // Hidden before the range is known, so moving from one offer to another without a range
      // leaves no old preview behind.
      HideSlot(towerPreviewRange_);
      const FixedPoint range = GetTowerLevel1Range(*frame, offer.TowerAssetId);
      if (range <= FixedPoint::Zero()) return;
      ShowRange(FeedbackType::towerPreview, offer.Entity, position, range, RangeColor::Green);
      return;
    }
    case QuickMenuOffer::Kind::Upgrade:
      if (!store.Has<sim::Tower>(offer.Entity) || !store.Has<sim::Unit>(offer.Entity)) return;
      ShowRange(FeedbackType::upgrade, offer.Entity, position, GetUpgradeRange(*frame, offer.Entity), RangeColor::Green);
      return;
    case QuickMenuOffer::Kind::Other:
      return;
  }
}

}  // namespace client
