#include "client/match/DamageFeedback.h"

#include <algorithm>

#include "client/match/Animators.h"
#include "client/match/ClientEvents.h"
#include "client/match/ContentPreloader.h"
#include "client/match/Entity.h"
#include "client/match/EntityUtils.h"
#include "client/match/HealthBars.h"
#include "client/shell/SceneObjectPool.h"
#include "client/shell/Signals.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/authoring/engine/EngineAssets.h"

namespace client {

using lockstep::EntityHandle;

namespace {

// The height of the health bar attach point (its y folded into z); 0 without attach points.
float HealthBarHeight(const sim::Frame& frame, EntityHandle entity) {
  const auto* points = frame.Entities().TryGet<sim::AttachPoints>(entity);
  return points != nullptr ? points->GetOffset(sim::EAttachPoint::HealthBar).Z.ToFloat() : 0;
}

bool ExistsIn(const sim::Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

}  // namespace

// Pop.

void PopFeedback::Show(EntityHandle entity, engine::Vector3 position, const std::string& sprite,
                       std::function<void(EntityHandle)> onCompleted) {
  _entity = entity;
  engine::Random& random = engine::Engine::Get().GetRandom();
  if (engine::SpriteRenderer* renderer = spriteRender.Get()) {
    renderer->sprite = sprite;
    renderer->Owner()->localRotation = engine::Quaternion::EulerZ(static_cast<float>(random.Range(-21, 21)));
  }
  Owner()->SetPosition(position);
  if (engine::Animator* shown = animator.Get()) shown->Play(ShowState, 0);
  _onCompleted = std::move(onCompleted);
}

void PopFeedback::OnCompleted() {
  auto callback = std::move(_onCompleted);
  _onCompleted = nullptr;
  if (callback) callback(_entity);
}

PopSystem::PopSystem() = default;

PopSystem::~PopSystem() {
  if (subscribed_) lockstep::EventDispatcher::Default().Unsubscribe(this);
}

void PopSystem::Awake() {
  if (const engine::SceneObject* pop = popTemplate.Get()) {
    _feedbackPool = std::make_unique<SceneObjectPool>(pop, std::max(feedbackPoolSize, 0),
                                                      SceneObjectPool::IgnoreTemplatePoolable | SceneObjectPool::AddPoolableBehaviour);
  }
  lockstep::EventDispatcher::Default().Subscribe<sim::EventOnDamageApplied>(
      this, [this](const sim::EventOnDamageApplied& event) { TryShowingFeedback(event.target, event.popType); });
  subscribed_ = true;
}

void PopSystem::OnDestroy() {
  if (subscribed_) lockstep::EventDispatcher::Default().Unsubscribe(this);
  subscribed_ = false;
  _feedbacks.clear();
  if (_feedbackPool) _feedbackPool->Destroy();
  _feedbackPool.reset();
}

PopFeedback* PopSystem::FeedbackOf(EntityHandle entity) const {
  const auto it = _feedbacks.find(entity);
  return it != _feedbacks.end() ? it->second : nullptr;
}

void PopSystem::TryShowingFeedback(EntityHandle entity, sim::PopType popType) {
  if (_feedbacks.contains(entity)) return;
  if (popType != sim::PopType::Critical) {
    const float r = engine::Engine::Get().GetRandom().Value();
    const bool melee = popType == sim::PopType::Melee || popType == sim::PopType::MeleeBig;
    if (!((melee && r < PopMeleeProbability) || r < PopRangedProbability)) return;
  }
  ShowPop(entity, popType);
}

void PopSystem::ShowPop(EntityHandle entity, sim::PopType popType) {
  const sim::Frame* frame = Frame();
  if (frame == nullptr || !ExistsIn(*frame, entity)) return;
  const auto& store = frame->Entities();
  const auto* transform = store.TryGet<sim::VeyTransform>(entity);
  if (transform == nullptr || !store.Has<sim::AttachPoints>(entity)) return;
  const engine::Vector3 at = EntityUtils::ToClientPosition(EntityUtils::ToVector3(transform->Position));
  ShowPop(entity, {at.x, at.y + HealthBarHeight(*frame, entity) + 0.15f, at.y}, popType);
}

void PopSystem::ShowPop(EntityHandle entity, engine::Vector3 position, sim::PopType popType) {
  const auto kind = std::find_if(spritesByType.begin(), spritesByType.end(), [popType](const PopSpriteByType& s) { return s.type == popType; });
  if (kind == spritesByType.end() || kind->sprites.empty() || !_feedbackPool) return;
  const int pick = engine::Engine::Get().GetRandom().Range(0, static_cast<int>(kind->sprites.size()));
  const std::string& sprite = kind->sprites[static_cast<std::size_t>(pick)];
  if (sprite.empty()) return;
  engine::SceneObject* object = _feedbackPool->Get();
  auto* pop = object->GetComponentInChildren<PopFeedback>(true);
  if (pop == nullptr) {
    _feedbackPool->Put(object);
    return;
  }
  object->SetActive(true);
  pop->Show(entity, position, sprite, [this](EntityHandle done) { RemoveFeedback(done); });
  _feedbacks[entity] = pop;
}

void PopSystem::RemoveFeedback(EntityHandle entity) {
  const auto it = _feedbacks.find(entity);
  if (it == _feedbacks.end()) return;
  PopFeedback* pop = it->second;
  _feedbacks.erase(it);
  if (pop == nullptr || pop->IsDestroyed()) return;
  if (_feedbackPool) _feedbackPool->Put(PoolRootOf(pop->Owner()));
}

// Visual feedback.

void VisualFeedback::Show(const sim::Frame& frame, const sim::authoring::AnimationSettingsAsset& settings) {
  _animationSettingsAsset = &settings;
  Owner()->SetActive(true);
  startFrame = frame.Number();
  if (SwfAnimator* animator = _Animator.Get()) animator->Configure(frame, EntityHandle::None, settings);
  _visible = true;
  if (engine::VectorAnimationPlayer* clip = image.Get()) clip->tint.a = 1;
  if (settings.Type != sim::authoring::AnimationSettingsType::Swf) timeSinceAnimationStarted = 0;
}

void VisualFeedback::Play(const sim::Frame& frame) {
  SwfAnimator* animator = _Animator.Get();
  if (animator == nullptr) return;
  const float time = static_cast<float>(frame.Number() - startFrame) / static_cast<float>(frame.UpdateRate());
  animator->Play(AnimationName, time, false);
}

bool VisualFeedback::IsCompleted(const sim::Frame& frame) {
  if (_animationSettingsAsset == nullptr) return true;
  if (_animationSettingsAsset->Type == sim::authoring::AnimationSettingsType::Swf) {
    const SwfAnimator* animator = _Animator.Get();
    const float length = animator != nullptr ? animator->GetAnimationLength(AnimationName) : 0;
    return length <= static_cast<float>(frame.Number() - startFrame) / static_cast<float>(frame.UpdateRate());
  }
  timeSinceAnimationStarted += engine::Engine::Get().GetTime().DeltaTime();
  const auto* settings = _animationSettingsAsset->TypedAsset();
  const float duration = settings != nullptr ? settings->FxDuration.ToFloat() : 0;
  return timeSinceAnimationStarted >= duration;
}

void VisualFeedback::Hide() {
  if (!_visible) return;
  if (engine::VectorAnimationPlayer* clip = image.Get()) clip->tint.a = 0;
  _visible = false;
}

// Damage feedback.

std::unique_ptr<const sim::authoring::AnimationSettingsAsset> AnimationFromDocument(const nlohmann::json& document) {
  if (!document.is_object()) return nullptr;
  auto asset = std::make_unique<sim::authoring::AnimationSettingsAsset>();
  auto settings = std::make_shared<sim::AnimationSettings>();
  asset->Type = static_cast<sim::authoring::AnimationSettingsType>(document.value("Type", 1));
  asset->swfAsset = document.value("swfAsset", std::string{});
  asset->sortingLayer = document.value("sortingLayer", std::string{});
  asset->sortingLayerOrder = document.value("sortingLayerOrder", 0);
  settings->FxDuration = lockstep::FixedPoint::FromFloat(document.value("FxDuration", 0.0f));
  asset->Settings = std::move(settings);
  return asset;
}

namespace {

std::unique_ptr<SceneObjectPool> FeedbackPoolFrom(const engine::ContentOperation& load, int size, const std::string& who,
                                                  const std::string& address, engine::Ref<engine::SceneObject>& loadedTemplate) {
  if (load.status != engine::ContentOperation::Status::Succeeded || load.instance == nullptr) {
    engine::Logger::LogWarning(who + ": feedback template '" + address + "' not loaded: " + load.error);
    return nullptr;
  }
  engine::SceneObject* made = load.instance;
  made->SetActive(false);
  loadedTemplate = made;
  try {
    return std::make_unique<SceneObjectPool>(made, std::max(size, 0), SceneObjectPool::IgnoreTemplatePoolable | SceneObjectPool::AddPoolableBehaviour);
  } catch (const std::exception& error) {
    engine::Logger::LogError(who + ": " + error.what());
    return nullptr;
  }
}

}  // namespace

UnitFeedbackSystem::UnitFeedbackSystem() { _feedbacksToRemove.reserve(8); }

// The signal is process-wide and outlives scenes torn down without their hooks.
UnitFeedbackSystem::~UnitFeedbackSystem() {
  Signals::EntityDestroyed.Disconnect(Signal<Entity*>::Bind(this, &UnitFeedbackSystem::OnEntityDestroyed));
  if (_assetsLoaded) lockstep::EventDispatcher::Default().Unsubscribe(this);
}

void UnitFeedbackSystem::Awake() {
  if (ClientEvents* events = ClientEvents::Instance()) {
    events->EventAssetsLoaded.Connect(Signal<>::Bind(this, &UnitFeedbackSystem::OnGameAssetsLoaded));
    events_ = events;
  }
}

void UnitFeedbackSystem::OnGameAssetsLoaded() {
  if (_assetsLoaded || loading_.IsRunning()) return;
  loading_ = engine::Engine::Get().Routines().Start(this, Load());
}

engine::Routine UnitFeedbackSystem::Load() {
  const std::string who = SystemName();
  engine::ContentCatalog* catalog = ContentPreloader::Catalog();
  if (catalog != nullptr) {
    const std::string& address = TemplateAddress();
    const auto loadTemplate = catalog->InstantiateAsync(address, Owner());
    while (!loadTemplate->IsDone()) co_await engine::NextFrame{};
    _feedbackPool = FeedbackPoolFrom(*loadTemplate, feedbackPoolSize, who, address, feedbackTemplate_);
    catalog->Release(loadTemplate);
    for (const AnimationEntry& animation : Animations()) {
      const auto load = catalog->LoadAssetAsync(*animation.address);
      while (!load->IsDone()) co_await engine::NextFrame{};
      if (load->status == engine::ContentOperation::Status::Succeeded) {
        *animation.into = AnimationFromDocument(load->asset);
      } else {
        engine::Logger::LogWarning(who + ": animation '" + *animation.address + "' not loaded: " + load->error);
      }
      catalog->Release(load);
    }
  }
  Signals::EntityDestroyed.Connect(Signal<Entity*>::Bind(this, &UnitFeedbackSystem::OnEntityDestroyed));
  SubscribeEvents();
  _assetsLoaded = true;
}

void UnitFeedbackSystem::OnDestroy() {
  // A scene that ends mid-load takes the loading routine with it.
  engine::RoutineScheduler::Stop(loading_);
  loading_ = {};
  if (ClientEvents* events = events_.Get()) {
    events->EventAssetsLoaded.Disconnect(Signal<>::Bind(this, &UnitFeedbackSystem::OnGameAssetsLoaded));
  }
  events_ = nullptr;
  if (!_assetsLoaded) return;
  Signals::EntityDestroyed.Disconnect(Signal<Entity*>::Bind(this, &UnitFeedbackSystem::OnEntityDestroyed));
  lockstep::EventDispatcher::Default().Unsubscribe(this);
  _feedbacks.clear();
  if (_feedbackPool) _feedbackPool->Destroy();
  _feedbackPool.reset();
  _assetsLoaded = false;
}

VisualFeedback* UnitFeedbackSystem::FeedbackOf(EntityHandle entity) const {
  const auto it = _feedbacks.find(entity);
  return it != _feedbacks.end() ? it->second : nullptr;
}

bool UnitFeedbackSystem::CanShow(const sim::Frame* frame, EntityHandle entity) const {
  return _feedbackPool && frame != nullptr && !_feedbacks.contains(entity) && ExistsIn(*frame, entity);
}

VisualFeedback* UnitFeedbackSystem::TakeFeedback() {
  engine::SceneObject* object = _feedbackPool ? _feedbackPool->Get() : nullptr;
  if (object == nullptr) return nullptr;
  auto* feedback = object->GetComponentInChildren<VisualFeedback>(true);
  if (feedback == nullptr) {
    _feedbackPool->Put(object);
    return nullptr;
  }
  object->SetActive(true);
  return feedback;
}

bool UnitFeedbackSystem::Follow(const sim::Frame& frame, EntityHandle entity, VisualFeedback& feedback) {
  return ExistsIn(frame, entity) && !feedback.IsCompleted(frame);
}

void UnitFeedbackSystem::LateUpdate() {
  _feedbacksToRemove.clear();
  if (_feedbacks.empty()) return;
  const sim::Frame* frame = Frame();
  for (const auto& [entity, feedback] : _feedbacks) {
    if (frame == nullptr || feedback == nullptr || feedback->IsDestroyed() || !Follow(*frame, entity, *feedback)) {
      _feedbacksToRemove.push_back(entity);
    }
  }
  for (EntityHandle entity : _feedbacksToRemove) RemoveFeedback(entity);
}

void UnitFeedbackSystem::RemoveFeedback(EntityHandle entity) {
  const auto it = _feedbacks.find(entity);
  if (it == _feedbacks.end()) return;
  VisualFeedback* feedback = it->second;
  _feedbacks.erase(it);
  if (feedback == nullptr || feedback->IsDestroyed()) return;
  feedback->Hide();
  if (_feedbackPool) _feedbackPool->Put(PoolRootOf(feedback->Owner()));
}

void UnitFeedbackSystem::OnEntityDestroyed(Entity* view) {
  if (view != nullptr && _feedbacks.contains(view->BoundHandle())) RemoveFeedback(view->BoundHandle());
}

// Damage feedback.

DamageFeedbackSystem::~DamageFeedbackSystem() = default;

void DamageFeedbackSystem::SubscribeEvents() {
  lockstep::EventDispatcher::Default().Subscribe<sim::EventOnDamageResisted>(
      this, [this](const sim::EventOnDamageResisted& event) { TryShowingFeedback(event.targetEntity, event.damageType); });
}

void DamageFeedbackSystem::TryShowingFeedback(EntityHandle entity, sim::EDamageType damageType) {
  const sim::Frame* frame = Frame();
  if (!CanShow(frame, entity)) return;
  const sim::authoring::AnimationSettingsAsset* animation = nullptr;
  if (damageType == sim::EDamageType::Physical) animation = armorAnimation_.get();
  if (damageType == sim::EDamageType::Magic) animation = magicResistanceAnimation_.get();
  if (animation == nullptr) return;
  VisualFeedback* feedback = TakeFeedback();
  if (feedback == nullptr) return;
  feedback->Show(*frame, *animation);
  Map(entity, feedback);
}

bool DamageFeedbackSystem::Follow(const sim::Frame& frame, EntityHandle entity, VisualFeedback& feedback) {
  feedback.Play(frame);
  const auto* transform = ExistsIn(frame, entity) ? frame.Entities().TryGet<sim::VeyTransform>(entity) : nullptr;
  if (feedback.IsCompleted(frame) || transform == nullptr) return false;
  const engine::Vector3 at = EntityUtils::ToClientPosition(EntityUtils::ToVector3(transform->Position));
  feedback.Owner()->SetPosition({at.x, at.y - 0.001f, at.y});
  if (SwfAnimator* animator = feedback._Animator.Get()) animator->Owner()->localPosition = {0, HealthBarHeight(frame, entity), 0};
  return true;
}

}  // namespace client
