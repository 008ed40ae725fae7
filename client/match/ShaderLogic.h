#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/shell/ListPool.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace client {

class IShaderAnimator;

// A timed visual state of a view (stun tint, affordability glow, ...): a start ramp, a repeating
// loop and an end fade, driven one update per frame by the view's ShaderController. Instances are
// pooled copies of authored template objects.
class ShaderLogic : public engine::Component, public Poolable {
 public:
  // Which effect a template is; an animator runs at most one unfinished effect per id.
  enum class ID : std::int32_t { StunTint = 0, CanBuyMaterial = 1, Enrage = 2, SpeedUpModifier = 3, CreepShiny = 4 };
  enum class State : std::int32_t { Start = 0, Loop = 1, End = 2 };
  using CompletedCallback = std::function<void(ShaderLogic&)>;

  // Authored, in seconds.
  float startTime = 0;
  float loopTime = 0;
  float endTime = 0;
  // Authored levels.
  float loopMinValue = 0;
  float loopMaxValue = 1;
  float endValue = 0;
  // The time in the current phase and the last level produced.
  float currentTime = 0;
  float currentValue = 0;
  ID _ID = ID::StunTint;

  virtual void Init(IShaderAnimator* animator, bool applyToSubunits);
  // Stores the callback; the kinds below start their end fade or complete at once.
  virtual void Finish(CompletedCallback callback);
  // Calls the stored callback with this effect, then forgets the animator, the flag and the
  // callback.
  virtual void OnCompleted();
  // One frame of the effect; the base only stores the animator.
  virtual void UpdateShader(IShaderAnimator* animator);
  void OnPooled() override;
  virtual void SetDefaults() {}
  // Ends the effect in this call, whatever its phase: a view being let go runs no more fades.
  virtual void CompleteNow();

  [[nodiscard]] IShaderAnimator* GetAnimator() const { return animator_; }
  void SetFinished(bool finished) { _finished = finished; }
  [[nodiscard]] bool IsFinished() const { return _finished; }
  void SetState(State state) { _state = state; }
  [[nodiscard]] State GetState() const { return _state; }
  [[nodiscard]] bool ApplyToSubunits() const { return applyToSubunits_; }
  // True between Finish and completion.
  [[nodiscard]] bool HasCompletionCallback() const { return static_cast<bool>(onCompletedCallback_); }

  // The template object this instance was made from (none for a template itself).
  [[nodiscard]] const engine::SceneObject* Template() const { return template_; }
  void SetTemplate(const engine::SceneObject* templateObject) { template_ = templateObject; }

  [[nodiscard]] const std::string& PoolingKey() const override { return poolingKey_; }
  void SetPoolingKey(std::string key) override { poolingKey_ = std::move(key); }

 protected:
  // The phase machine of one update, over the engine frame's delta time: levels come from the
  // three hooks and are written with WriteLevel.
  void RunPhases(float deltaTime);
  [[nodiscard]] virtual float StartLevel(float t) const = 0;
  [[nodiscard]] virtual float LoopLevel(float triangle) const = 0;
  [[nodiscard]] virtual float EndLevel(float t) const = 0;
  virtual void WriteLevel(float level) = 0;
  // Start when there is a start ramp, else Loop; time and level back to 0.
  void EnterFirstPhase();
  // End with its time at 0 when there is an end fade; false when the effect must complete now.
  bool EnterEnd();

  State _state = State::Loop;
  bool _finished = false;

 private:
  IShaderAnimator* animator_ = nullptr;
  bool applyToSubunits_ = false;
  CompletedCallback onCompletedCallback_;
  const engine::SceneObject* template_ = nullptr;
  std::string poolingKey_;
};

// Drives float properties of a material. Every instance drives a copy of the authored material of
// its own, so views never share the levels of their effects.
class MaterialShaderLogic : public ShaderLogic {
 public:
  // The authored material's name (in engine::MaterialLibrary); never written.
  std::string material;
  std::vector<std::string> propertiesToModify;

  void Init(IShaderAnimator* animator, bool applyToSubunits) override;
  void UpdateShader(IShaderAnimator* animator) override;
  void Finish(CompletedCallback callback) override;
  void SetDefaults() override;

  // Sets the level on every property of the list, on this instance's material.
  void UpdateMaterial(float value);
  void ModifyFloatValue(int id, float value);
  // The name of this instance's own copy of `material`; empty before the first Init, or when the
  // library has no such material.
  [[nodiscard]] const std::string& GetMaterial() const { return instanceMaterial_; }
  [[nodiscard]] const std::vector<int>& PropertyIds() const { return _propertiesHashToModify; }

 protected:
  [[nodiscard]] float StartLevel(float t) const override;
  [[nodiscard]] float LoopLevel(float triangle) const override;
  [[nodiscard]] float EndLevel(float t) const override;
  void WriteLevel(float level) override { UpdateMaterial(level); }
  void OnDestroy() override;

 private:
  std::vector<int> _propertiesHashToModify;
  std::string instanceMaterial_;
  // The authored material the copy was made from, so a changed template gets a new copy.
  std::string copiedFrom_;
};

// Blends the animator's tint from the colour it had at Init towards `tintColor`.
class TintShaderLogic : public ShaderLogic {
 public:
  engine::Color tintColor{1, 1, 1, 1};

  void Init(IShaderAnimator* animator, bool applyToSubunits) override;
  void UpdateShader(IShaderAnimator* animator) override;
  // The animator's tint goes back to the colour it had at Init, also when the effect completes
  // at once.
  void Finish(CompletedCallback callback) override;
  void OnPooled() override;
  void CompleteNow() override;

  void UpdateTint(float value);
  void SetTint(engine::Color color);
  [[nodiscard]] engine::Color OriginalColor() const { return _originalColor; }

 protected:
  [[nodiscard]] float StartLevel(float t) const override;
  [[nodiscard]] float LoopLevel(float triangle) const override;
  [[nodiscard]] float EndLevel(float t) const override;
  void WriteLevel(float level) override { UpdateTint(level); }

 private:
  engine::Color _originalColor{1, 1, 1, 1};
};

}  // namespace client
