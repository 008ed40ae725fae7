#include "client/match/FlashEffects.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectTweens.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"

namespace client {

namespace {

template <typename Drawn>
void SetAlpha(Drawn* drawn, float alpha) {
  if (drawn != nullptr) drawn->color.a = alpha;
}

// Fades the drawn thing's object from `from` to 0, hiding the overlay at the end.
template <typename Drawn, typename Hide>
void FadeOnce(Drawn* drawn, float from, float time, engine::Ease ease, Hide hide) {
  if (drawn == nullptr) return;
  engine::SceneObject& object = *drawn->Owner();
  engine::ObjectTweens::Kill(object);
  engine::ObjectTweens::Alpha(object, from, 0, time, ease, hide);
}

}  // namespace

void FlashEffect::HideEffect() { SetAlpha(flashImage.Get(), 0); }
void FlashEffect::ShowEffect() { SetAlpha(flashImage.Get(), maxAlpha); }

void FlashEffect::Flash(float time, engine::Ease ease) {
  ShowEffect();
  engine::Ref<FlashEffect> self(this);
  FadeOnce(flashImage.Get(), maxAlpha, time, ease, [self] {
    if (FlashEffect* effect = self.Get()) effect->HideEffect();
  });
}

void SpriteRendererFlashEffect::HideEffect() { SetAlpha(spriteRenderer.Get(), 0); }
void SpriteRendererFlashEffect::ShowEffect() { SetAlpha(spriteRenderer.Get(), maxAlpha); }

void SpriteRendererFlashEffect::Flash(float time, engine::Ease ease) {
  ShowEffect();
  engine::Ref<SpriteRendererFlashEffect> self(this);
  FadeOnce(spriteRenderer.Get(), maxAlpha, time, ease, [self] {
    if (SpriteRendererFlashEffect* effect = self.Get()) effect->HideEffect();
  });
}

void ImageFlashEffect::HideEffect() { SetAlpha(flashImage.Get(), 0); }
void ImageFlashEffect::ShowEffect() { SetAlpha(flashImage.Get(), 1); }

void ImageFlashEffect::CreateEffect() {
  image = Owner()->GetComponent<engine::Image>();
  const engine::Image* source = image.Get();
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
  engine::Ref<ImageFlashEffect> self(this);
  FadeOnce(flashImage.Get(), 1, time, ease, [self] {
    if (ImageFlashEffect* effect = self.Get()) effect->HideEffect();
  });
}

void LoopedFlashEffect::HideEffect() { SetAlpha(spriteRenderer.Get(), 0); }
void LoopedFlashEffect::ShowEffect() { SetAlpha(spriteRenderer.Get(), maxAlpha); }

void LoopedFlashEffect::Flash(float time, engine::Ease ease) {
  engine::SpriteRenderer* sprite = spriteRenderer.Get();
  if (sprite == nullptr || engine::ObjectTweens::IsTweening(*sprite->Owner())) return;
  ShowEffect();
  engine::ObjectTweens::Kill(*sprite->Owner());
  engine::ObjectTweens::AlphaYoyo(*sprite->Owner(), maxAlpha, 0, time, ease);
}

void LoopedFlashEffect::StopFlash() {
  if (engine::SpriteRenderer* sprite = spriteRenderer.Get()) engine::ObjectTweens::Kill(*sprite->Owner());
  HideEffect();
}

void LoopedFlashEffect::SetSpriteColor(engine::Color color) {
  if (engine::SpriteRenderer* sprite = spriteRenderer.Get()) sprite->color = color;
}

}  // namespace client
