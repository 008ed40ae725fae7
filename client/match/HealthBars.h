#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/match/VeyBehaviour.h"
#include "client/shell/ListPool.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/lockstep/EntityHandle.h"

namespace client {

class Entity;
class SceneObjectPool;

// A pooled view object with its pooling key.
class PooledView : public engine::Component, public Poolable {
 public:
  [[nodiscard]] const std::string& PoolingKey() const override { return poolingKey_; }
  void SetPoolingKey(std::string key) override { poolingKey_ = std::move(key); }

 private:
  std::string poolingKey_;
};

// Fades a bar's sprites in and out: shown at once with a short fade-in, hidden after a delay
// (none when asked) with a fade-out, disabled at the end. Alpha is the sprites' colour alpha.
class ProgressBarVisibility : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SpriteRenderer>> sprites;
  float showAnimationDuration = 0.15f;
  float hideAnimationDuration = 0.25f;
  float hideDelay = 0.5f;

  // The wanted state; a change starts its fade at once.
  void UpdateVisibility(bool visible, bool ignoreHideDelay);
  // Hidden at once: wanted state off, sprites disabled, no fade.
  void ForceHide();
  void SetAlpha(float alpha);
  // Back to the pool: fade stopped, sprites off, wanted state cleared.
  void Reset();
  [[nodiscard]] bool Visible() const { return _visible; }
  [[nodiscard]] bool Fading() const;

 protected:
  void Awake() override { SetSpritesEnabled(false); }
  void OnDestroy() override { KillFade(); }

 private:
  void SetSpritesEnabled(bool enabled);
  void KillFade();

  bool _visible = false;
  bool _ignoreHideDelay = false;
  bool _shown = false;  // the state the sprites were last faded to
  int _alphaTweenId = -1;
};

// A health bar over an entity, sized by the entity's health bar size, filled with the sprite
// its resistances pick. The fill sprites stand inside the health sprite's object, as wide as it
// when full, and shrink towards its left end.
class HealthBar : public PooledView {
 public:
  engine::Ref<engine::SceneObject> model;
  engine::Ref<engine::SceneObject> offset;
  engine::Ref<engine::SpriteRenderer> healthSprite;
  engine::Ref<engine::SpriteRenderer> bgSprite;
  engine::Ref<engine::SpriteRenderer> borderSprite;
  engine::Ref<engine::SpriteRenderer> spriteCommon;
  engine::Ref<engine::SpriteRenderer> spriteArmor;
  engine::Ref<engine::SpriteRenderer> spriteMagic;
  engine::Ref<ProgressBarVisibility> visibility;

  // `position` in simulation space, its z the bar's height.
  void UpdateView(const sim::Health& health, engine::Vector3 position, bool visible, bool ignoreHideDelay);
  void SetResistance(float magicResistance, float physicalArmor);
  void ApplyScale(engine::Vector2 scale);
  void SetFill(engine::SpriteRenderer& sprite, float fullWidth, float fill);
  void ForceHide();

  [[nodiscard]] engine::Vector2 CurrentScale() const { return _currentScale; }
  [[nodiscard]] float CurrentFill() const { return _currentFill; }
  // The fill sprite the resistances picked (until then the common one, or the health sprite
  // without one).
  [[nodiscard]] engine::SpriteRenderer* FillSprite() const;

  void OnPooled() override;

 protected:
  void Awake() override;

 private:
  // Shows that fill sprite alone (none: hides every one).
  void SelectFill(engine::SpriteRenderer* fill);

  engine::Vector2 _healthSize{}, _bgSize{}, _borderSize{};
  engine::Vector3 _innerOffset{};
  engine::Vector2 _currentScale{};
  float _currentFill = -1;
  engine::SpriteRenderer* _fill = nullptr;
};

// A spawn progress bar: the foreground's width follows the progress.
class ProgressBar : public PooledView {
 public:
  engine::Ref<engine::SceneObject> model;
  engine::Ref<engine::SpriteRenderer> foregroundSprite;
  engine::Ref<ProgressBarVisibility> visibility;

  void UpdateView(engine::Vector3 position, float progress);
  void Hide();

  void OnPooled() override;

 protected:
  void Awake() override;

 private:
  float _fullWidth = 0;
};

// The common part of the two bar systems: a pool of bar objects and the bar of each entity.
template <typename Bar>
class BarSystem : public VeyBehaviour {
 public:
  engine::Ref<engine::SceneObject> barTemplate;
  int poolSize = 3;

  BarSystem();

  // The entity's bar; none when it has none.
  [[nodiscard]] Bar* BarOf(lockstep::EntityHandle entity) const {
    const auto it = _bars.find(entity);
    return it != _bars.end() ? it->second : nullptr;
  }
  [[nodiscard]] std::size_t BarCount() const { return _bars.size(); }
  [[nodiscard]] const SceneObjectPool* Pool() const { return _pool.get(); }

 protected:
  ~BarSystem() override;
  void Awake() override;
  void OnDestroy() override;

  Bar* TakeBar(lockstep::EntityHandle entity);
  void Release(lockstep::EntityHandle entity);
  // Every bar whose entity is `gone` goes back.
  void ReleaseWhere(const std::function<bool(lockstep::EntityHandle)>& gone);

  std::map<lockstep::EntityHandle, Bar*> _bars;
  std::unique_ptr<SceneObjectPool> _pool;
  std::vector<lockstep::EntityHandle> _gone;
};

// A health bar over every entity of the predicted frame with health.
class HealthBarSystem : public BarSystem<HealthBar> {
 public:
  ~HealthBarSystem() override;
  void OnEntityDestroyed(Entity* view);

 protected:
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;
};

// A progress bar over every unit spawning with a visible progress bar.
class ProgressBarSystem : public BarSystem<ProgressBar> {
 protected:
  void LateUpdate() override;
};

// The object a pool handed out that holds `object` (the nearest with a pooling behaviour, else
// the root).
[[nodiscard]] engine::SceneObject* PoolRootOf(engine::SceneObject* object);

// The health bar's size factors by the entity's health bar size.
[[nodiscard]] engine::Vector2 HealthBarScale(sim::EHealthBarSize size);
// Where a bar stands over an entity: its transform position raised by the health bar attach
// point's height (0.5 without attach points); simulation space.
[[nodiscard]] engine::Vector3 BarPosition(const sim::Frame& frame, lockstep::EntityHandle entity, const sim::VeyTransform& transform);

}  // namespace client
