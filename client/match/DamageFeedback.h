#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/match/HealthBars.h"
#include "client/match/VeyBehaviour.h"
#include "client/shell/ListPool.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/lockstep/EntityHandle.h"
#include "simulation/match/GeneratedRecords.h"

namespace sim::authoring {
class AnimationSettingsAsset;
}

namespace client {

class ClientEvents;
class Entity;
class SceneObjectPool;
class SwfAnimator;

// The sprites a pop of one kind picks from.
struct PopSpriteByType {
  sim::PopType type = sim::PopType::None;
  std::vector<std::string> sprites;
};

// One pop: a sprite turned a little at random, shown by the animator's "Show" state, whose end
// event ("OnCompleted") hands the pop back.
class PopFeedback : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  static constexpr const char* ShowState = "Show";

  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::SpriteRenderer> spriteRender;

  void Show(lockstep::EntityHandle entity, engine::Vector3 position, const std::string& sprite,
            std::function<void(lockstep::EntityHandle)> onCompleted);
  // The end of "Show": tells the callback once.
  void OnCompleted();
  void OnAnimationEvent(const std::string& function) override {
    if (function == "OnCompleted") OnCompleted();
  }
  [[nodiscard]] lockstep::EntityHandle FollowedEntity() const { return _entity; }

 private:
  std::function<void(lockstep::EntityHandle)> _onCompleted;
  lockstep::EntityHandle _entity;
};

// Hit pops over damaged units, thinned out with the engine's random generator (so the two
// clients may differ): a critical hit always pops, a melee one at 0.2, any other at 0.1. One pop
// per unit at a time; a pop ends only with its animation, where it started.
class PopSystem : public VeyBehaviour {
 public:
  static constexpr float PopMeleeProbability = 0.2f;
  static constexpr float PopRangedProbability = 0.1f;

  int feedbackPoolSize = 10;
  engine::Ref<engine::SceneObject> popTemplate;
  std::vector<PopSpriteByType> spritesByType;

  PopSystem();
  ~PopSystem() override;

  void TryShowingFeedback(lockstep::EntityHandle entity, sim::PopType popType);
  void ShowPop(lockstep::EntityHandle entity, sim::PopType popType);
  void ShowPop(lockstep::EntityHandle entity, engine::Vector3 position, sim::PopType popType);
  void RemoveFeedback(lockstep::EntityHandle entity);
  void HideUpgradeFeedback(lockstep::EntityHandle entity) { RemoveFeedback(entity); }

  [[nodiscard]] PopFeedback* FeedbackOf(lockstep::EntityHandle entity) const;
  [[nodiscard]] std::size_t FeedbackCount() const { return _feedbacks.size(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<SceneObjectPool> _feedbackPool;
  std::map<lockstep::EntityHandle, PopFeedback*> _feedbacks;
  bool subscribed_ = false;
};

// A pooled one-shot animation over a unit, configured from an animation settings asset. A Swf
// animation runs on predicted frame time (a rollback moves it back); any other kind on engine
// frame time added while it is polled.
class VisualFeedback : public PooledView {
 public:
  static constexpr const char* AnimationName = "Idle1_1";

  engine::Ref<SwfAnimator> _Animator;
  engine::Ref<engine::VectorAnimationPlayer> image;

  void Show(const sim::Frame& frame, const sim::authoring::AnimationSettingsAsset& settings);
  void Play(const sim::Frame& frame);
  [[nodiscard]] bool IsCompleted(const sim::Frame& frame);
  void Hide();
  void SetPosition(engine::Vector3 position) { Owner()->SetPosition(position); }
  void StartTimeCounter() { timeSinceAnimationStarted = 0; }
  [[nodiscard]] bool Visible() const { return _visible; }
  [[nodiscard]] const sim::authoring::AnimationSettingsAsset* Settings() const { return _animationSettingsAsset; }

  void OnPooled() override { _visible = true; }

  std::int32_t startFrame = 0;
  float timeSinceAnimationStarted = 0;

 private:
  const sim::authoring::AnimationSettingsAsset* _animationSettingsAsset = nullptr;
  bool _visible = false;
};

// Pooled one-shot feedback views by unit. Their template and animations are content-catalogue
// entries, loaded once the match content is (ClientEvents::EventAssetsLoaded); a failed load
// drops that feedback. A feedback ends when its animation completes, its unit leaves the
// predicted frame or its view is destroyed.
class UnitFeedbackSystem : public VeyBehaviour {
 public:
  int feedbackPoolSize = 10;

  UnitFeedbackSystem();
  ~UnitFeedbackSystem() override;

  void OnGameAssetsLoaded();
  void RemoveFeedback(lockstep::EntityHandle entity);
  void OnEntityDestroyed(Entity* view);

  [[nodiscard]] bool AssetsLoaded() const { return _assetsLoaded; }
  [[nodiscard]] bool Loading() const { return loading_.IsRunning(); }
  [[nodiscard]] VisualFeedback* FeedbackOf(lockstep::EntityHandle entity) const;
  [[nodiscard]] std::size_t FeedbackCount() const { return _feedbacks.size(); }

 protected:
  struct AnimationEntry {
    const std::string* address;
    std::unique_ptr<const sim::authoring::AnimationSettingsAsset>* into;
  };

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  [[nodiscard]] virtual const char* SystemName() const = 0;
  [[nodiscard]] virtual const std::string& TemplateAddress() const = 0;
  [[nodiscard]] virtual std::vector<AnimationEntry> Animations() = 0;
  // Once loaded: the simulation event that shows feedback.
  virtual void SubscribeEvents() = 0;
  // Each frame, for a feedback still shown: false when it is done.
  virtual bool Follow(const sim::Frame& frame, lockstep::EntityHandle entity, VisualFeedback& feedback);

  [[nodiscard]] bool CanShow(const sim::Frame* frame, lockstep::EntityHandle entity) const;
  // A pooled view with its VisualFeedback, active; none when the pool has none.
  [[nodiscard]] VisualFeedback* TakeFeedback();
  void Map(lockstep::EntityHandle entity, VisualFeedback* feedback) { _feedbacks[entity] = feedback; }

 private:
  engine::Routine Load();

  engine::Ref<engine::SceneObject> feedbackTemplate_;
  std::unique_ptr<SceneObjectPool> _feedbackPool;
  std::map<lockstep::EntityHandle, VisualFeedback*> _feedbacks;
  std::vector<lockstep::EntityHandle> _feedbacksToRemove;
  engine::Ref<ClientEvents> events_;
  engine::RoutineHandle loading_;
  bool _assetsLoaded = false;
};

// An armour or magic-resistance animation on a unit whose resistance reduced a hit, following
// the unit while it plays.
class DamageFeedbackSystem : public UnitFeedbackSystem {
 public:
  // Catalogue addresses: a prefab document, and two animation documents
  // ({"Type": 1, "swfAsset": clip, "FxDuration": seconds}).
  std::string feedbackTemplateRef;
  std::string armorAnimationRef;
  std::string magicResistanceAnimationRef;

  ~DamageFeedbackSystem() override;

  void TryShowingFeedback(lockstep::EntityHandle entity, sim::EDamageType damageType);
  void HideUpgradeFeedback(lockstep::EntityHandle entity) { RemoveFeedback(entity); }

  [[nodiscard]] const sim::authoring::AnimationSettingsAsset* ArmorAnimation() const { return armorAnimation_.get(); }
  [[nodiscard]] const sim::authoring::AnimationSettingsAsset* MagicResistanceAnimation() const { return magicResistanceAnimation_.get(); }

 protected:
  [[nodiscard]] const char* SystemName() const override { return "DamageFeedbackSystem"; }
  [[nodiscard]] const std::string& TemplateAddress() const override { return feedbackTemplateRef; }
  [[nodiscard]] std::vector<AnimationEntry> Animations() override {
    return {{&armorAnimationRef, &armorAnimation_}, {&magicResistanceAnimationRef, &magicResistanceAnimation_}};
  }
  void SubscribeEvents() override;
  bool Follow(const sim::Frame& frame, lockstep::EntityHandle entity, VisualFeedback& feedback) override;

 private:
  std::unique_ptr<const sim::authoring::AnimationSettingsAsset> armorAnimation_;
  std::unique_ptr<const sim::authoring::AnimationSettingsAsset> magicResistanceAnimation_;
};

// An animation settings asset read from its catalogue document; none for a document that is no
// object.
[[nodiscard]] std::unique_ptr<const sim::authoring::AnimationSettingsAsset> AnimationFromDocument(const nlohmann::json& document);
}  // namespace client
