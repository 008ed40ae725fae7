#pragma once

#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Tween.h"

namespace engine {
class Image;
class SpriteRenderer;
}  // namespace engine

namespace client {

// An overlay that draws the eye: raised to full opacity, then faded out by an alpha tween.
class IFlashEffect {
 public:
  virtual ~IFlashEffect() = default;
  virtual void FlashExtended() = 0;
  virtual void Flash() = 0;
};

// The timings every flash but the image copy shares, and the one-shot fade of its overlay.
class TimedFlashEffect : public engine::Component, public IFlashEffect {
 public:
  float defaultFlashTime = 0.4f;
  engine::Ease defaultFlashEase = engine::Ease::Linear;
  float extendedFlashTime = 0.7f;
  float maxAlpha = 1;
  engine::Ease extendedFlashEase = engine::Ease::OutQuad;

  void Flash() override { Flash(defaultFlashTime, defaultFlashEase); }
  void FlashExtended() override { Flash(extendedFlashTime, extendedFlashEase); }
  // Full opacity, then faded to 0 over `time`; a running fade of the overlay is cancelled first
  // (its end does not run).
  virtual void Flash(float time, engine::Ease ease);
  void HideEffect() { SetOverlayAlpha(0); }
  void ShowEffect() { SetOverlayAlpha(maxAlpha); }

 protected:
  void Awake() override { HideEffect(); }
  // The overlay's object; none without an overlay.
  [[nodiscard]] virtual engine::SceneObject* OverlayObject() const = 0;
  // Keeps the overlay's red, green and blue.
  virtual void SetOverlayAlpha(float alpha) = 0;
};

// A one-shot flash of a user-interface image.
class FlashEffect : public TimedFlashEffect {
 public:
  engine::Ref<engine::Image> flashImage;
  using TimedFlashEffect::Flash;

 protected:
  [[nodiscard]] engine::SceneObject* OverlayObject() const override;
  void SetOverlayAlpha(float alpha) override;
};

// A one-shot flash over a user-interface image through a copy of it ("ImageFlash") made when the
// component wakes, or on a flash when it is missing (the new copy starts opaque). Its extended
// flash does nothing.
class ImageFlashEffect : public engine::Component, public IFlashEffect {
 public:
  // The image on this object; the copy's source.
  engine::Ref<engine::Image> image;
  // A material of the MaterialLibrary for the copy.
  std::string flashMaterial;
  // Parent of the copy; this object when unset.
  engine::Ref<engine::SceneObject> flashContainer;
  engine::Ref<engine::Image> flashImage;
  float defaultFlashTime = 0.4f;
  engine::Ease defaultFlashEase = engine::Ease::Linear;

  void Flash() override { Flash(defaultFlashTime, defaultFlashEase); }
  void FlashExtended() override {}
  void Flash(float time, engine::Ease ease);
  void CreateEffect();
  void HideEffect();
  void ShowEffect();

 protected:
  void Awake() override {
    CreateEffect();
    HideEffect();
  }
};

// A one-shot flash of a sprite renderer's object.
class SpriteRendererFlashEffect : public TimedFlashEffect {
 public:
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  using TimedFlashEffect::Flash;

 protected:
  [[nodiscard]] engine::SceneObject* OverlayObject() const override;
  void SetOverlayAlpha(float alpha) override;
};

// A sprite that pulses back and forth without end until StopFlash; further flashes while it runs
// are ignored. It tests, starts and stops the tween on the sprite renderer's object, so the
// renderer may sit on another object than the effect.
class LoopedFlashEffect : public SpriteRendererFlashEffect {
 public:
  using TimedFlashEffect::Flash;
  void Flash(float time, engine::Ease ease) override;
  void StopFlash();
  [[nodiscard]] float GetDefaultFlashTime() const { return defaultFlashTime; }
  void SetSpriteColor(engine::Color color);
};

}  // namespace client
