#pragma once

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

// A one-shot flash of a user-interface image. A second flash during one cancels it (its end does
// not run) and starts over from full opacity.
class FlashEffect : public engine::Component, public IFlashEffect {
 public:
  engine::Ref<engine::Image> flashImage;
  float defaultFlashTime = 0.4f;
  engine::Ease defaultFlashEase = engine::Ease::Linear;
  float extendedFlashTime = 0.7f;
  float maxAlpha = 1;
  engine::Ease extendedFlashEase = engine::Ease::OutQuad;

  void Flash() override { Flash(defaultFlashTime, defaultFlashEase); }
  void FlashExtended() override { Flash(extendedFlashTime, extendedFlashEase); }
  void Flash(float time, engine::Ease ease);
  void HideEffect();
  void ShowEffect();

 protected:
  void Awake() override { HideEffect(); }
};

// A one-shot flash over a user-interface image through a copy of it ("ImageFlash") made on the
// first flash; the copy starts opaque. Its extended flash does nothing.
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
class SpriteRendererFlashEffect : public engine::Component, public IFlashEffect {
 public:
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  float defaultFlashTime = 0.4f;
  engine::Ease defaultFlashEase = engine::Ease::Linear;
  float extendedFlashTime = 0.7f;
  engine::Ease extendedFlashEase = engine::Ease::OutQuad;
  float maxAlpha = 1;

  void Flash() override { Flash(defaultFlashTime, defaultFlashEase); }
  void FlashExtended() override { Flash(extendedFlashTime, extendedFlashEase); }
  void Flash(float time, engine::Ease ease);
  void HideEffect();
  void ShowEffect();

 protected:
  void Awake() override { HideEffect(); }
};

// A sprite that pulses back and forth without end until StopFlash; further flashes while it runs
// are ignored. It tests, starts and stops the tween on the sprite renderer's object, so the
// renderer may sit on another object than the effect.
class LoopedFlashEffect : public engine::Component, public IFlashEffect {
 public:
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  float defaultFlashTime = 0.4f;
  engine::Ease defaultFlashEase = engine::Ease::Linear;
  float extendedFlashTime = 0.7f;
  float maxAlpha = 1;
  engine::Ease extendedFlashEase = engine::Ease::OutQuad;

  void Flash() override { Flash(defaultFlashTime, defaultFlashEase); }
  void FlashExtended() override { Flash(extendedFlashTime, extendedFlashEase); }
  void Flash(float time, engine::Ease ease);
  void StopFlash();
  [[nodiscard]] float GetDefaultFlashTime() const { return defaultFlashTime; }
  void SetSpriteColor(engine::Color color);
  void HideEffect();
  void ShowEffect();

 protected:
  void Awake() override { HideEffect(); }
};

}  // namespace client
