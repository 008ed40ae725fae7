#pragma once

#include <cstdint>
#include <functional>

#include "client/ui/DropShadowText.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// One header counter (gold, gems, medals): shows its value in the compact form and counts
// up or down to a new value instead of jumping. The count always runs from the last target
// set to the new one, not from the number on screen.
class CurrencyHeaderView : public engine::Component {
 public:
  engine::Ref<DropShadowText> text;
  engine::Ref<DropShadowText> lvl;
  // Zero or less ends a count at once.
  float timeToShow = 1;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::CanvasGroup> canvas;

  void Initialize(std::int32_t value);
  void UpdateValue(std::int32_t value, bool instantly);
  void AddValue(std::int32_t amount);
  // Counts the level text from the number it shows to the level.
  void UpdateLvl(std::int32_t level);
  void SetButtonCallback(std::function<void()> callback);
  void SetAlpha(float alpha);
  [[nodiscard]] engine::Image* GetIcon() const { return icon.Get(); }
  [[nodiscard]] std::int32_t GetCurrentValue() const { return _oldValue; }
  [[nodiscard]] bool IsCounting() const { return count_.IsRunning(); }

 protected:
  void OnDestroy() override;

 private:
  void StartCount(std::int32_t from, std::int32_t to);
  engine::Routine Count(std::int32_t from, std::int32_t to, bool level);
  void Show(std::int64_t value, bool level);

  engine::RoutineHandle count_;
  engine::RoutineHandle level_;
  std::int32_t _oldValue = 0;
  int click_ = 0;
  bool hasClick_ = false;
};

}  // namespace client::metagame
