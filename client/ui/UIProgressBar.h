#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "client/ui/DropShadowText.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// Keeps a bar image and its rectangle together.
class CustomFillBar : public engine::Component {
 public:
  engine::Ref<engine::Image> image;
  engine::Ref<engine::SceneObject> BarRect;
};

// The animated value bar: a whole-number value against a maximum as a fill, a "value/max" text
// and an optional ghost bar that runs ahead while value is added. Animations run in real time.
class UIProgressBar : public engine::Component {
 public:
  enum class BarType : int { ScaleChange = 0, WidthChange = 1 };
  struct SFX {
    std::string addValue;
  };
  static constexpr const char* IDLE_ANIMATION = "idle";
  static constexpr const char* ADD_ANIMATION = "pop";
  static constexpr const char* COMPLETE_ANIMATION = "completed";

  bool cappedValue = false;
  std::function<void()> onMaxReached;
  engine::Ref<DropShadowText> valueText;
  engine::Ref<DropShadowText> maxText;
  engine::Ref<engine::Image> fillBar;
  engine::Ref<engine::Image> fillGhostBar;
  SFX sfx;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::VectorAnimationPlayer> iconClip;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  float fillTime = 0.5f;
  BarType barType = BarType::ScaleChange;
  float minValue = 0;
  engine::Ref<engine::Image> _dividersMask;
  bool ignoreGhostBar = false;

  // Set-up for a bar created hidden; runs once, like the creation step.
  void Initialize() { SetUp(); }
  // Shows a value without animation; a given callback replaces onMaxReached.
  void Configure(std::int32_t value, std::int32_t max, std::function<void()> callback = nullptr);
  void SetBarFill(std::int32_t value);
  // A value in a range. With max = min the bar is full when value >= max, else empty.
  void SetBarFill(float value, float min, float max);
  void ShowMax();
  void AddValue(bool lastStep);
  void AddValue(std::int32_t amount, bool lastStep);
  void AddValue(float fillFraction, std::function<void()> callback);
  void SubtractOneToCurrentValue();
  void RefreshAnimations();
  void SetAmountColor(engine::Color color);
  engine::RoutineHandle ApplyFillValue(float fill, engine::Image& bar);
  // min(value, total) / total, or 1 for a total of 0.
  [[nodiscard]] static float Remap(float value, float total);

  [[nodiscard]] std::int32_t GetCurrentValue() const { return _currentValue; }
  [[nodiscard]] std::int32_t GetMaxValue() const { return _maxValue; }
  [[nodiscard]] bool IsMaxProgress() const { return _currentValue >= _maxValue; }
  [[nodiscard]] float GetFillValue() const { return _fillValue; }
  [[nodiscard]] engine::CanvasGroup* GetCanvasGroup() const { return canvasGroup.Get(); }
  [[nodiscard]] engine::SceneObject* GetIcon() const;
  [[nodiscard]] bool IsInitialized() const { return initialized; }

 protected:
  // Set-up hook; subclasses call the base, which marks the bar set up.
  virtual void OnSetUp() { initialized = true; }
  void Awake() override { SetUp(); }

 private:
  void SetUp();
  [[nodiscard]] float FillOf(std::int32_t value) const;
  void SetFillValue(float fill, engine::Image& bar);
  void WriteText(std::int32_t value, std::int32_t max);
  // Calls onMaxReached unless this reach already did, and starts the completed state.
  void ReachedAtEnd(bool animate);
  void RunAniamtionOnCompleted();
  void AddValueWhileHidden(bool lastStep);
  void StopFill();
  void ResetAnimator();
  engine::Routine LerpFillAmount(float target, engine::Image* bar);
  engine::Routine AddValueRoutine(std::int32_t amount, bool lastStep);
  engine::Routine AnimateFillBar(std::int32_t value, bool lastStep);
  engine::Routine AnimateFillBar(float fraction, std::function<void()> callback);
  engine::Routine CompletedRoutine();

  CustomFillBar* _customFillBar = nullptr;
  CustomFillBar* _CustomGhostBar = nullptr;
  engine::Animator* _animator = nullptr;
  bool _isMaxxed = false;
  engine::RoutineHandle fillRoutine_;
  std::int32_t _currentValue = 0;
  std::int32_t _maxValue = 0;
  float _fillValue = 0;
  float _barTotalWidth = 0;
  bool initialized = false;
};

}  // namespace client
