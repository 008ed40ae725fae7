#pragma once

#include <cstdint>
#include <functional>

#include "client/ui/IconFlight.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// Flies one to three stars towards the chest cycle's star bar; the first star to arrive starts
// the bar's animation with the whole amount.
class UIStarsManager : public engine::Component {
 public:
  static constexpr float FadeTime = 0.3f;
  // The chest cycle's star-bar animation; the menu sets it at start.
  static std::function<void(std::int32_t amount)>& AnimateAddStarBar();

  engine::Ref<UIMoveIconAnimation> star1;
  engine::Ref<UIMoveIconAnimation> star2;
  engine::Ref<UIMoveIconAnimation> star3;
  engine::Ref<engine::CanvasGroup> canvasBk;
  float delayToBetweenStars = 0.5f;

  // Any amount but 1, 2 and 3 flies no star but still fades in and out and calls back.
  void Initialize(std::int32_t amount, engine::Vector3 position, std::function<void()> callback);
  void SetAlphaBackground(float alpha);

  [[nodiscard]] std::int32_t StarsArrived() const { return arrived_; }
  [[nodiscard]] engine::Vector3 Destination() const { return destination_; }

 private:
  engine::Routine Flight();
  void OnStarArrived();

  engine::Vector3 destination_;
  std::int32_t arrived_ = 0;
  std::int32_t amount_ = 0;
  std::function<void()> callback_;
};

// Flies a key towards the bravery chest's bar; its arrival adds the bar's step.
class UIKeyAnimation : public engine::Component {
 public:
  static constexpr float FadeTime = 0.3f;
  // What the key's arrival does; by default the first bravery chest of the loaded scenes adds
  // its step.
  static std::function<void()>& OnKeyArrived();

  engine::Ref<UIMoveIconAnimation> key;
  engine::Ref<engine::CanvasGroup> canvasBk;

  void Initialize(engine::Vector3 position, std::function<void()> callback);
  void SetAlphaBackground(float alpha);
  [[nodiscard]] bool IsPlaying() const { return playing_; }
  [[nodiscard]] engine::Vector3 Destination() const { return destination_; }

 private:
  engine::Routine Flight();

  engine::Vector3 destination_;
  std::function<void()> callback_;
  bool playing_ = false;
};

}  // namespace client::metagame
