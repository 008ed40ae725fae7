/*
 * Raises an overlay's alpha and hands it to a tween that fades it to 0. The timed effects share
 * one Flash and supply their overlay through OverlayObject and SetOverlayAlpha; the image effect
 * builds its own copy, and the looped effect swaps the fade for a yoyo tween. Tweens are started,
 * tested and killed by the overlay's scene object, which need not be the effect's own.
 */
#include "client/match/FlashEffects.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectTweens.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"

namespace client {

void TimedFlashEffect::Flash(float time, engine::Ease ease) {
  ShowEffect();
  engine::SceneObject* overlay = OverlayObject();
  if (overlay == nullptr) return;
  engine::ObjectTweens::Kill(*overlay);
  // The tween runs on the overlay's object and may outlast this component, so its end goes through
  // a Ref and does nothing once the effect is gone.
  engine::Ref<TimedFlashEffect> self(this);
  engine::ObjectTweens::Alpha(*overlay, maxAlpha, 0, time, ease, [self] {
    if (TimedFlashEffect* effect = self.Get()) effect->HideEffect();
  });
}

engine::SceneObject* FlashEffect::OverlayObject() const { return flashImage.Get() == nullptr ? nullptr : flashImage->Owner(); }

void FlashEffect::SetOverlayAlpha(float alpha) {
  if (engine::Image* overlay = flashImage.Get()) overlay->color.a = alpha;
}

engine::SceneObject* SpriteRendererFlashEffect::OverlayObject() const {
  return spriteRenderer.Get() == nullptr ? nullptr : spriteRenderer->Owner();
}

void SpriteRendererFlashEffect::SetOverlayAlpha(float alpha) {
  if (engine::SpriteRenderer* sprite = spriteRenderer.Get()) sprite->color.a = alpha;
}

void ImageFlashEffect::HideEffect() {
  if (engine::Image* overlay = flashImage.Get()) overlay->color.a = 0;
}

void ImageFlashEffect::ShowEffect() {
  if (engine::Image* overlay = flashImage.Get()) overlay->color.a = 1;
}

void ImageFlashEffect::CreateEffect() {
  image = Owner()->GetComponent<engine::Image>();
  const engine::Image* source = image.Get();
  // Without an Image on this object no overlay is made, and Flash then returns without a tween.
  if (source == nullptr) return;
  engine::SceneObject* parent = flashContainer.Get() != nullptr ? flashContainer.Get() : Owner();
  engine::SceneObject* copy = engine::Engine::Get().CreateObject("ImageFlash", parent);
  copy->localScale = source->Owner()->localScale;
  copy->localPosition = {0, 0, 0};
  auto* overlay = copy->AddComponent<engine::Image>();
  overlay->sprite = source->sprite;
  overlay->raycastTarget = false;
  overlay->material = flashMaterial;
  // Sprites carry no art here, so a simple copy keeps the new object's rectangle as its size.
  if (source->type == engine::ImageType::Sliced) {
    overlay->type = engine::ImageType::Sliced;
    copy->rect.sizeDelta = source->Owner()->RectSize();
  }
  flashImage = overlay;
}

void ImageFlashEffect::Flash(float time, engine::Ease ease) {
  if (flashImage.Get() == nullptr) {
    CreateEffect();
  } else {
    ShowEffect();
  }
  engine::Image* overlay = flashImage.Get();
  if (overlay == nullptr) return;
  engine::ObjectTweens::Kill(*overlay->Owner());
  engine::Ref<ImageFlashEffect> self(this);
  engine::ObjectTweens::Alpha(*overlay->Owner(), 1, 0, time, ease, [self] {
    if (ImageFlashEffect* effect = self.Get()) effect->HideEffect();
  });
}

void LoopedFlashEffect::Flash(float time, engine::Ease ease) {
  engine::SpriteRenderer* sprite = spriteRenderer.Get();
  // Returning before ShowEffect keeps a running pulse from jumping back to its peak alpha.
  if (sprite == nullptr || engine::ObjectTweens::IsTweening(*sprite->Owner())) return;
  ShowEffect();
  engine::ObjectTweens::Kill(*sprite->Owner());
  engine::ObjectTweens::AlphaYoyo(*sprite->Owner(), maxAlpha, 0, time, ease);
}

void LoopedFlashEffect::StopFlash() {
  // The tween goes first; a pulse still running would overwrite the alpha of 0 set below.
  if (engine::SpriteRenderer* sprite = spriteRenderer.Get()) engine::ObjectTweens::Kill(*sprite->Owner());
  HideEffect();
}

void LoopedFlashEffect::SetSpriteColor(engine::Color color) {
  // Replaces alpha too, unlike SetOverlayAlpha, which touches nothing else.
  if (engine::SpriteRenderer* sprite = spriteRenderer.Get()) sprite->color = color;
}

}  // namespace client
