/*
 * Shows one card on the match loading screen: its picture, rarity look, level and entrance.
 * Initialize hides the icon and remembers its untinted colours, the setters fill it in, and
 * PlayEnterAnimation reveals it. Pictures load asynchronously through the content catalog:
 * SetIconImage records the wanted reference and starts LoadIcon, which compares against that
 * reference when the load ends and drops a stale result. Tower rarity recolours the images, while
 * power rarity swaps the frame's sprite.
 */
#include "client/session/MatchLoadingIcon.h"

#include <algorithm>
#include <cmath>

#include "client/ui/RarityVisuals.h"
#include "client/ui/UiSound.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Material.h"

namespace client {

namespace {

constexpr const char* ShowParameter = "Show";
constexpr const char* Show2Parameter = "Show2";
constexpr const char* CardEnterSound = "UI_Vs_Card_Enter";

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Hue in degrees, saturation and value in 0..1.
void ToHsv(const engine::Color& c, float& h, float& s, float& v) {
  const float high = std::max({c.r, c.g, c.b});
  const float low = std::min({c.r, c.g, c.b});
  const float span = high - low;
  v = high;
  s = high > 0 ? span / high : 0;
  if (span <= 0) {
    h = 0;
  } else if (high == c.r) {
    // Adding 6 before the remainder keeps the hue positive: for (1, 0, 0.5) the quotient is -0.5,
    // which becomes 5.5 and a hue of 330 instead of -30.
    h = 60 * std::fmod((c.g - c.b) / span + 6, 6.0f);
  } else if (high == c.g) {
    h = 60 * ((c.b - c.r) / span + 2);
  } else {
    h = 60 * ((c.r - c.g) / span + 4);
  }
}

engine::Color FromHsv(float h, float s, float v, float a) {
  // fmod keeps the sign of its first argument, so a negative hue needs the added turn and a second
  // remainder: -30 becomes 330. The sector chosen below is then between 0 and 5.
  h = std::fmod(std::fmod(h, 360.0f) + 360.0f, 360.0f);
  const float chroma = v * s;
  const float x = chroma * (1 - std::fabs(std::fmod(h / 60, 2.0f) - 1));
  const float m = v - chroma;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(h / 60)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
  }
  return {r + m, g + m, b + m, a};
}

}  // namespace

engine::Color MatchLoadingIcon::RarityTint(engine::Color base, MetagameCard::CardRarity rarity) {
  // The rarity's material values, read back as the shader would apply them.
  engine::Material values;
  HSB_Rarity_Values::Initialize();
  HSB_Rarity_Values::ConfigureMaterial(values, rarity);
  // A rarity that sets no hue has no adjustment, and the base colour is returned as it is.
  if (!values.HasFloat("_Hue")) return base;
  float h = 0, s = 0, v = 0;
  ToHsv(base, h, s, v);
  engine::Color c = FromHsv(h + values.GetFloat("_Hue"), Clamp01(s * values.GetFloat("_Saturation")), v, base.a);
  const float contrast = values.GetFloat("_Contrast");
  const float brightness = values.GetFloat("_Brightness");
  // Contrast scales the distance from mid-grey, then brightness shifts the result. With contrast
  // 1.2 and brightness 0.1, 0.75 becomes 0.9, while 1.0 would reach 1.2 and is clamped to 1. Alpha
  // is left alone.
  for (float* channel : {&c.r, &c.g, &c.b}) *channel = Clamp01((*channel - 0.5f) * contrast + 0.5f + brightness);
  return c;
}

void MatchLoadingIcon::Initialize(engine::ContentCatalog* catalog) {
  catalog_ = catalog;
  HSB_Rarity_Values::Initialize();
  // Taken once, because after a rarity was set the images hold tinted colours, and a second
  // Initialize would otherwise adopt those as the base.
  if (!basesTaken_) {
    if (const engine::Image* f = frameImage.Get()) frameBase_ = f->color;
    if (const engine::Image* b = background.Get()) backgroundBase_ = b->color;
    basesTaken_ = true;
  }
  if (engine::CanvasGroup* g = canvasGroup.Get()) g->alpha = 0;
  if (engine::Animator* a = animator.Get()) {
    a->SetBool(ShowParameter, false);
    a->SetBool(Show2Parameter, false);
  }
}

// Clearing the reference also cancels a load still under way: LoadIcon finds a different reference
// when it finishes and releases its result.
void MatchLoadingIcon::Deinitialize() {
  ReleaseSprite();
  spriteReference_.clear();
}

void MatchLoadingIcon::ReleaseSprite() {
  if (catalog_ != nullptr && !spriteHandle_.empty()) catalog_->Release(spriteHandle_);
  spriteHandle_.clear();
}

void MatchLoadingIcon::SetIconImage(const std::string& reference) {
  ReleaseSprite();
  // Recorded before the early returns, so that an empty reference also makes a running load stale.
  spriteReference_ = reference;
  if (reference.empty() || catalog_ == nullptr) return;
  if (!Owner()->ActiveInHierarchy()) {
    engine::Logger::LogWarning("MatchLoadingIcon: '" + reference + "' not loaded on an inactive icon");
    return;
  }
  engine::Engine::Get().Routines().Start(this, LoadIcon(reference));
}

// The reference is taken by value because the coroutine outlives the call that started it, and a
// reference parameter could dangle after the first wait.
engine::Routine MatchLoadingIcon::LoadIcon(std::string reference) {
  engine::Ref<MatchLoadingIcon> self(this);
  // Copied to a local so that a load can be given back after the icon is destroyed, when members
  // can no longer be read.
  engine::ContentCatalog* catalog = catalog_;
  auto load = catalog->LoadAssetAsync(reference);
  while (!load->IsDone()) co_await engine::NextFrame{};
  const bool loaded = load->status == engine::ContentOperation::Status::Succeeded;
  // A destroyed icon, or one given another reference meanwhile, gives this load back.
  if (!self || self->spriteReference_ != reference) {
    if (loaded) catalog->Release(reference);
    co_return;
  }
  if (!loaded || !load->asset.is_object()) {
    engine::Logger::LogWarning("MatchLoadingIcon: '" + reference + "' not loaded: " + load->error);
    // A load that succeeded with unusable content still has to be released; a failed one does not.
    if (loaded) catalog->Release(reference);
    co_return;
  }
  spriteHandle_ = reference;
  // Without a "sprite" entry the reference itself serves as the sprite, and a missing width or
  // height becomes 0, which keeps the image's present size.
  SetIconImage(load->asset.value("sprite", reference), load->asset.value("width", 0.0f), load->asset.value("height", 0.0f));
}

void MatchLoadingIcon::SetIconImage(const std::string& sprite, float width, float height) {
  engine::Image* image = iconImage.Get();
  if (image == nullptr) return;
  image->sprite = sprite;
  if (width > 0 && height > 0) image->Owner()->rect.sizeDelta = {width, height};
}

// Tints start from the stored base colours, not the current ones, so changing the rarity
// repeatedly doesn't compound the adjustments.
void MatchLoadingIcon::SetTowerRarity(MetagameCard::CardRarity rarity) {
  if (engine::Image* f = frameImage.Get()) f->color = RarityTint(frameBase_, rarity);
  if (engine::Image* b = background.Get()) b->color = RarityTint(backgroundBase_, rarity);
}

void MatchLoadingIcon::SetPowerRarity(MetagameCard::CardRarity rarity) {
  engine::Image* frame = frameImage.Get();
  if (frame == nullptr) return;
  switch (rarity) {
    case MetagameCard::CardRarity::COMMON: frame->sprite = _powerFrameCommon; break;
    case MetagameCard::CardRarity::RARE: frame->sprite = _powerFrameRare; break;
    case MetagameCard::CardRarity::EPIC: frame->sprite = _powerFrameEpic; break;
    case MetagameCard::CardRarity::LEGENDARY: frame->sprite = _powerFrameLegendary; break;
  }
}

void MatchLoadingIcon::SetLevelImage(const std::string& sprite) {
  if (engine::Image* l = levelImage.Get()) l->sprite = sprite;
}

void MatchLoadingIcon::SetLevelText(const std::string& text) {
  if (engine::Text* t = levelText.Get()) t->SetText(text);
}

void MatchLoadingIcon::PlayEnterAnimation() {
  if (engine::Animator* a = animator.Get()) {
    a->SetBool(ShowParameter, true);
    // The name serves as both parameter and state. Play is called just when the animator has such
    // a state; otherwise the parameter alone drives the entrance.
    if (a->HasState(ShowParameter)) a->Play(ShowParameter);
  }
  if (engine::CanvasGroup* g = canvasGroup.Get()) g->alpha = 1;
  UiSound::Play(CardEnterSound);
}

void MatchLoadingIcon::PlayEnterAnimationPosition() {
  if (engine::Animator* a = animator.Get()) a->SetBool(Show2Parameter, true);
}

}  // namespace client
