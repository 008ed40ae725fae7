/*
 * Draws health bars and spawn progress bars over the entities of the current simulation frame. In
 * LateUpdate a bar system first gives back the bars whose entity no longer qualifies, then walks
 * the frame's components, takes a pooled bar for an entity that has none yet, and hands it
 * position, value and visibility. The bar sizes and places its sprites and leaves showing and
 * hiding to its ProgressBarVisibility, which runs the alpha fades as engine tweens. A bar that
 * returns to the pool is reset through OnPooled, so the next entity does not inherit its fade or
 * fill sprite.
 */
#include "client/match/HealthBars.h"

#include <algorithm>

#include "client/match/Entity.h"
#include "client/match/EntityUtils.h"
#include "client/shell/SceneObjectPool.h"
#include "client/shell/Signals.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"
#include "simulation/match/GeneratedRecords.h"

namespace client {

using lockstep::EntityHandle;

// Visibility.

bool ProgressBarVisibility::Fading() const {
  // An id of -1 means that no fade was started, or that the last one was killed or ran to its end
  // while hiding; a finished fade-in keeps its id, so the tween list is asked as well.
  return _alphaTweenId != -1 && engine::Engine::Get().Tweens().IsActive(_alphaTweenId);
}

// The fade callbacks capture this, so OnDestroy must come through here before the component goes.
// Without a current engine there is no tween list to reach, and just the id is dropped.
void ProgressBarVisibility::KillFade() {
  if (_alphaTweenId != -1 && engine::Engine::Current() != nullptr) engine::Engine::Get().Tweens().Kill(_alphaTweenId);
  _alphaTweenId = -1;
}

void ProgressBarVisibility::SetSpritesEnabled(bool enabled) {
  for (const auto& sprite : sprites) {
    if (engine::SpriteRenderer* renderer = sprite.Get()) renderer->SetEnabled(enabled);
  }
}

void ProgressBarVisibility::SetAlpha(float alpha) {
  for (const auto& sprite : sprites) {
    if (engine::SpriteRenderer* renderer = sprite.Get()) renderer->color.a = alpha;
  }
}

// Called again on each update of the bar. Because an unchanged state returns early, a running fade
// is not restarted, and ignoreHideDelay has an effect just on the call that turns the bar from
// shown to hidden.
void ProgressBarVisibility::UpdateVisibility(bool visible, bool ignoreHideDelay) {
  _visible = visible;
  _ignoreHideDelay = ignoreHideDelay;
  if (visible == _shown) return;
  _shown = visible;
  KillFade();
  auto& tweens = engine::Engine::Get().Tweens();
  if (visible) {
    // Alpha goes to 0 before the sprites are enabled, otherwise they could appear at the alpha the
    // last fade left behind.
    SetAlpha(0);
    SetSpritesEnabled(true);
    _alphaTweenId = tweens.To(0, 1, showAnimationDuration, [this](float a) { SetAlpha(a); }).SetEase(engine::Ease::InQuad).Id();
  } else {
    SetAlpha(1);
    // With the default values a bar stays opaque for 0.5, fades for 0.25, and has its sprites
    // disabled at 0.75. The sprites stay enabled until then, so the bar keeps following its entity
    // while it fades.
    _alphaTweenId = tweens.To(1, 0, hideAnimationDuration, [this](float a) { SetAlpha(a); })
                        .SetEase(engine::Ease::InQuad)
                        .SetDelay(ignoreHideDelay ? 0 : hideDelay)
                        .OnComplete([this] {
                          SetSpritesEnabled(false);
                          _alphaTweenId = -1;
                        })
                        .Id();
  }
}

void ProgressBarVisibility::ForceHide() {
  KillFade();
  _visible = false;
  // Clearing _shown along with _visible lets the next request to show start a new fade-in instead
  // of being taken as no change.
  _shown = false;
  SetSpritesEnabled(false);
}

void ProgressBarVisibility::Reset() {
  ForceHide();
  _ignoreHideDelay = false;
}

// Health bar.

engine::Vector2 HealthBarScale(sim::EHealthBarSize size) {
  switch (size) {
    case sim::EHealthBarSize::MediumBig: return {3, 1};
    case sim::EHealthBarSize::Big: return {3, 1.5f};
    default: return {1.5f, 1};
  }
}

// Keeps the sizes and the offset as authored. ApplyScale multiplies from these and not from the
// current sizes, so changing the scale several times does not compound.
void HealthBar::Awake() {
  if (healthSprite.Get() != nullptr) _healthSize = healthSprite->size;
  if (bgSprite.Get() != nullptr) {
    _bgSize = bgSprite->size;
    _innerOffset = bgSprite->Owner()->localPosition;
  }
  if (borderSprite.Get() != nullptr) _borderSize = borderSprite->size;
}

engine::SpriteRenderer* HealthBar::FillSprite() const {
  if (_fill != nullptr) return _fill;
  return spriteCommon.Get() != nullptr ? spriteCommon.Get() : healthSprite.Get();
}

// The lower of the two values picks the sprite: magic 20 and armour 10 select spriteMagic, the
// reverse selects spriteArmor, and equal values select spriteCommon. If the picked sprite is not
// assigned, the previous fill stays.
void HealthBar::SetResistance(float magicResistance, float physicalArmor) {
  engine::SpriteRenderer* fill = physicalArmor < magicResistance   ? spriteMagic.Get()
                                 : magicResistance < physicalArmor ? spriteArmor.Get()
                                                                   : spriteCommon.Get();
  if (fill != nullptr) SelectFill(fill);
}

void HealthBar::SelectFill(engine::SpriteRenderer* fill) {
  for (engine::SpriteRenderer* sprite : {spriteCommon.Get(), spriteArmor.Get(), spriteMagic.Get()}) {
    // The health sprite may itself be assigned as one of the fills. Its object is left active,
    // since UpdateView takes the bar's full width from it and the fills stand inside it.
    if (sprite != nullptr && sprite != fill && sprite != healthSprite.Get()) sprite->Owner()->SetActive(false);
  }
  if (fill != nullptr) fill->Owner()->SetActive(true);
  // The cached fill belongs to the previous sprite; -1 lies outside 0 to 1, so the next SetFill
  // has to size the new one.
  if (fill != _fill) _currentFill = -1;
  _fill = fill;
}

void HealthBar::ApplyScale(engine::Vector2 scale) {
  if (scale == _currentScale) return;
  _currentScale = scale;
  const auto scaled = [scale](engine::Vector2 size) { return engine::Vector2{size.x * scale.x, size.y * scale.y}; };
  const engine::Vector3 inner{_innerOffset.x * scale.x, _innerOffset.y * scale.y, 0};
  if (engine::SpriteRenderer* health = healthSprite.Get()) {
    health->size = scaled(_healthSize);
    health->Owner()->localPosition = inner;
  }
  if (engine::SpriteRenderer* bg = bgSprite.Get()) {
    bg->size = scaled(_bgSize);
    bg->Owner()->localPosition = inner;
  }
  if (engine::SpriteRenderer* border = borderSprite.Get()) border->size = scaled(_borderSize);
  // Reads the background width after it was scaled above, so this step must stay behind it. An
  // authored width of 1 at scale 3 gives a shift of -1.5, half the bar to the left.
  if (engine::SceneObject* shift = offset.Get()) shift->localPosition = {-(bgSprite.Get() != nullptr ? bgSprite->size.x : 0) / 2, 0, 0};
  // The fill's full width changed with the scale.
  _currentFill = -1;
}

// Out-of-range values are clamped, and an unchanged fill returns early. For a centred sprite with
// full width 2 and fill 0.25, the width becomes 0.5 and x becomes -0.75, so the left end is at -1,
// just where it is for a full bar.
void HealthBar::SetFill(engine::SpriteRenderer& sprite, float fullWidth, float fill) {
  fill = std::clamp(fill, 0.0f, 1.0f);
  if (fill == _currentFill) return;
  _currentFill = fill;
  sprite.size = {fill * fullWidth, sprite.size.y};
  // A fill inside the health sprite keeps its left end where the health sprite's is.
  if (&sprite != healthSprite.Get()) sprite.Owner()->localPosition.x = (fill - 1) * fullWidth / 2;
}

void HealthBar::UpdateView(const sim::Health& health, engine::Vector3 position, bool visible, bool ignoreHideDelay) {
  // Goes before the Enabled test below, because starting a fade-in is what enables the sprites;
  // tested first, a hidden bar would miss its position and fill on the update that shows it.
  if (ProgressBarVisibility* fade = visibility.Get()) fade->UpdateVisibility(visible, ignoreHideDelay);
  ApplyScale(HealthBarScale(health.HealthBarSize));
  engine::SpriteRenderer* bar = healthSprite.Get();
  if (bar == nullptr || !bar->Enabled()) return;
  // The object is placed at the ground point with z 0; the height is applied as the model's local
  // y instead.
  Owner()->SetPosition(EntityUtils::ToClientPosition({position.x, position.y, 0}));
  if (engine::SceneObject* lifted = model.Get()) lifted->localPosition = {0, position.z, 0};
  const float maximum = health.MaxHealth.ToFloat();
  // A maximum of zero or less gives an empty bar instead of a division by zero.
  const float ratio = maximum > 0 ? health.CurrentHealth.ToFloat() / maximum : 0;
  // FillSprite cannot be null here, as its last fallback is the health sprite checked above.
  SetFill(*FillSprite(), bar->size.x, ratio);
}

void HealthBar::ForceHide() {
  if (ProgressBarVisibility* fade = visibility.Get()) fade->ForceHide();
}

void HealthBar::OnPooled() {
  // The next entity may have no resistances: the common fill again.
  SelectFill(nullptr);
  // _fill stays null after the call above, so FillSprite falls back to this common sprite, which
  // therefore has to be active.
  if (engine::SpriteRenderer* common = spriteCommon.Get()) common->Owner()->SetActive(true);
  if (ProgressBarVisibility* fade = visibility.Get()) fade->Reset();
}

// Progress bar.

void ProgressBar::Awake() {
  // Taken once from the authored sprite, because UpdateView overwrites the size with the shortened
  // width.
  if (foregroundSprite.Get() != nullptr) _fullWidth = foregroundSprite->size.x;
}

void ProgressBar::UpdateView(engine::Vector3 position, float progress) {
  if (ProgressBarVisibility* fade = visibility.Get()) fade->UpdateVisibility(true, true);
  engine::SpriteRenderer* foreground = foregroundSprite.Get();
  if (foreground == nullptr || !foreground->Enabled()) return;
  Owner()->SetPosition(EntityUtils::ToClientPosition({position.x, position.y, 0}));
  if (engine::SceneObject* lifted = model.Get()) lifted->localPosition = {0, position.z, 0};
  foreground->size = {std::clamp(progress, 0.0f, 1.0f) * _fullWidth, foreground->size.y};
}

void ProgressBar::Hide() {
  if (ProgressBarVisibility* fade = visibility.Get()) fade->UpdateVisibility(false, true);
}

void ProgressBar::OnPooled() {
  if (ProgressBarVisibility* fade = visibility.Get()) fade->Reset();
}

// Systems.

engine::SceneObject* PoolRootOf(engine::SceneObject* object) {
  while (object->GetComponent<PoolableBehaviour>() == nullptr && object->Parent() != nullptr) object = object->Parent();
  // The bar component may sit on a child of the pooled object, while the pool must get back the
  // object it handed out. The argument must not be null.
  return object;
}

engine::Vector3 BarPosition(const sim::Frame& frame, EntityHandle entity, const sim::VeyTransform& transform) {
  float height = 0.5f;
  if (const auto* points = frame.Entities().TryGet<sim::AttachPoints>(entity)) {
    height = points->GetOffset(sim::EAttachPoint::HealthBar).Z.ToFloat();
  }
  const engine::Vector3 at = EntityUtils::ToVector3(transform.Position);
  return {at.x, at.y, at.z + height};
}

// Defined here, where SceneObjectPool is a complete type; the header just declares it, and a
// unique_ptr needs the full type to destroy it.
template <typename Bar>
BarSystem<Bar>::BarSystem() = default;

template <typename Bar>
BarSystem<Bar>::~BarSystem() = default;

template <typename Bar>
void BarSystem<Bar>::Awake() {
  // Without a template no pool is built, and TakeBar then returns null, which the systems skip.
  if (const engine::SceneObject* bar = barTemplate.Get()) {
    _pool = std::make_unique<SceneObjectPool>(bar, std::max(poolSize, 0),
                                              SceneObjectPool::IgnoreTemplatePoolable | SceneObjectPool::AddPoolableBehaviour);
  }
}

template <typename Bar>
void BarSystem<Bar>::OnDestroy() {
  // The map points at components inside pooled objects, so it is emptied before the pool is
  // destroyed.
  _bars.clear();
  if (_pool) _pool->Destroy();
  _pool.reset();
}

// Returns the entity's present bar or binds a new one from the pool. If the template holds no Bar
// component, the object goes straight back and nothing is recorded, so callers must handle null.
template <typename Bar>
Bar* BarSystem<Bar>::TakeBar(EntityHandle entity) {
  if (Bar* bar = BarOf(entity)) return bar;
  if (!_pool) return nullptr;
  engine::SceneObject* object = _pool->Get();
  Bar* bar = object->GetComponentInChildren<Bar>(true);
  if (bar == nullptr) {
    _pool->Put(object);
    return nullptr;
  }
  _bars.emplace(entity, bar);
  return bar;
}

// Releasing an entity without a bar does nothing, so the destroy signal and the LateUpdate sweep
// may both ask for the same one.
template <typename Bar>
void BarSystem<Bar>::Release(EntityHandle entity) {
  const auto it = _bars.find(entity);
  if (it == _bars.end()) return;
  Bar* bar = it->second;
  _bars.erase(it);
  // The pool tells the bar (OnPooled) as it takes it back.
  if (_pool) _pool->Put(PoolRootOf(bar->Owner()));
}

template <typename Bar>
void BarSystem<Bar>::ReleaseWhere(const std::function<bool(EntityHandle)>& gone) {
  // The entities are collected first, because Release erases from _bars and would invalidate the
  // iterator of a loop running over it.
  _gone.clear();
  for (const auto& [entity, bar] : _bars) {
    if (gone(entity)) _gone.push_back(entity);
  }
  for (EntityHandle entity : _gone) Release(entity);
}

// The member templates are defined in this source file, so a further bar type needs its own
// instantiation here to link.
template class BarSystem<HealthBar>;
template class BarSystem<ProgressBar>;

// The signal is process-wide and outlives scenes torn down without their hooks.
HealthBarSystem::~HealthBarSystem() {
  Signals::EntityDestroyed.Disconnect(Signal<Entity*>::Bind(this, &HealthBarSystem::OnEntityDestroyed));
}

void HealthBarSystem::Awake() {
  BarSystem::Awake();
  Signals::EntityDestroyed.Connect(Signal<Entity*>::Bind(this, &HealthBarSystem::OnEntityDestroyed));
}

void HealthBarSystem::OnDestroy() {
  // Disconnected before the base class drops the bars and the pool that the handler works on.
  Signals::EntityDestroyed.Disconnect(Signal<Entity*>::Bind(this, &HealthBarSystem::OnEntityDestroyed));
  BarSystem::OnDestroy();
}

// Returns the bar as soon as the view goes. If the entity still qualifies in the frame, the next
// LateUpdate takes a new bar for it.
void HealthBarSystem::OnEntityDestroyed(Entity* view) {
  if (view != nullptr) Release(view->BoundHandle());
}

void HealthBarSystem::LateUpdate() {
  if (!HasGameStarted()) return;
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  // 0.99 in the simulation's fixed point.
  const lockstep::FixedPoint nearlyFull = lockstep::FixedPoint::FromRaw(64881);
  const auto& store = frame->Entities();
  // Bars of entities that left the frame or lost their health go back first, for the new ones.
  ReleaseWhere([&store](EntityHandle entity) {
    const auto* health = store.Exists(entity) ? store.TryGet<sim::Health>(entity) : nullptr;
    return health == nullptr || health->MaxHealth <= lockstep::FixedPoint::Zero() || !store.Has<sim::VeyTransform>(entity);
  });
  store.ForEach<sim::Health>([&](EntityHandle entity, const sim::Health& health) {
    // These two tests mirror the release condition above; if they differed, a bar could be given
    // back and taken again on each update.
    if (health.MaxHealth <= lockstep::FixedPoint::Zero()) return;
    const auto* transform = store.TryGet<sim::VeyTransform>(entity);
    if (transform == nullptr) return;
    bool visible = true;
    // Invulnerable, dead and undamaged entities keep their bar but have it hidden, which lets the
    // fade-out play on the bound bar.
    if (health.IsInvulnerable() || health.CurrentHealth <= lockstep::FixedPoint::Zero() || health.CurrentHealth >= health.MaxHealth) {
      visible = false;
    } else if (const auto* despawn = store.TryGet<sim::Despawn>(entity); despawn != nullptr && despawn->IsFading) {
      visible = despawn->IsDisabled;
    }
    HealthBar* bar = TakeBar(entity);
    if (bar == nullptr) return;
    // An entity without Resistances keeps the common fill that OnPooled restored.
    if (const auto* resistances = store.TryGet<sim::Resistances>(entity)) {
      bar->SetResistance(resistances->MagicResistance.ToFloat(), resistances->PhysicalArmor.ToFloat());
    }
    // Picks how a hiding bar leaves. At 50 of 100 health, or at 0, the ratio is below 0.99 and the
    // bar fades without delay; healed to 100 of 100 it lingers for hideDelay first.
    const bool dropping = health.CurrentHealth / health.MaxHealth < nearlyFull;
    bar->UpdateView(health, BarPosition(*frame, entity, *transform), visible, dropping);
  });
}

void ProgressBarSystem::LateUpdate() {
  if (!HasGameStarted()) return;
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  const auto& store = frame->Entities();
  // Shared by the release and the take step, so both agree on which spawns have a bar.
  const auto shows = [&store](EntityHandle entity, const sim::Spawn& spawn) {
    return !spawn.IsDisabled && spawn.ShowProgressBar && store.Has<sim::VeyTransform>(entity);
  };
  // A finished or disabled spawn, and an entity or Spawn that is gone, give the bar back.
  ReleaseWhere([&](EntityHandle entity) {
    const auto* spawn = store.Exists(entity) ? store.TryGet<sim::Spawn>(entity) : nullptr;
    return spawn == nullptr || !shows(entity, *spawn);
  });
  store.ForEach<sim::Spawn>([&](EntityHandle entity, const sim::Spawn& spawn) {
    if (!shows(entity, spawn)) return;
    ProgressBar* bar = TakeBar(entity);
    if (bar == nullptr) return;
    // shows has already checked for the transform, so Get has one to return.
    bar->UpdateView(BarPosition(*frame, entity, store.Get<sim::VeyTransform>(entity)), spawn.GetProgress().ToFloat());
  });
}

}  // namespace client
