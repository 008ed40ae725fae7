#pragma once

#include <string>

#include "client/cards/MetagameCard.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace engine {
class ContentCatalog;
}

namespace client {

// One card slot of the match loading view: the card's icon, its rarity frame and its level.
class MatchLoadingIcon : public engine::Component {
 public:
  engine::Ref<engine::Image> iconImage, background, frameImage, levelImage;
  // Frame sprites of the power cards by rarity.
  std::string _powerFrameCommon, _powerFrameRare, _powerFrameEpic, _powerFrameLegendary;
  // Boolean parameters "Show" and "Show2"; the "Show" state is the enter animation.
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Text> levelText;
  // Transparent until the enter animation: our clips carry events, not curves.
  engine::Ref<engine::CanvasGroup> canvasGroup;

  // Where SetIconImage(reference) loads sprites from; none loads nothing.
  void Initialize(engine::ContentCatalog* catalog);
  // Releases the loaded sprite and forgets the reference.
  void Deinitialize();
  // Loads the sprite asset ({"sprite": name, "width": w, "height": h}) over frames, then shows it
  // at its native size. A new reference releases the one loaded before.
  void SetIconImage(const std::string& reference);
  void SetIconImage(const std::string& sprite, float width, float height);
  // The frame and background take the rarity's tint.
  void SetTowerRarity(MetagameCard::CardRarity rarity);
  // The frame sprite of the rarity; any other value leaves the frame.
  void SetPowerRarity(MetagameCard::CardRarity rarity);
  void SetLevelImage(const std::string& sprite);
  void SetLevelText(const std::string& text);
  void PlayEnterAnimation();
  void PlayEnterAnimationPosition();
  [[nodiscard]] engine::Image* GetIconImage() const { return iconImage.Get(); }
  [[nodiscard]] const std::string& SpriteReference() const { return spriteReference_; }

  // The colour a rarity's hue, brightness, contrast and saturation make of a base colour; a
  // rarity outside 0..3 leaves it.
  [[nodiscard]] static engine::Color RarityTint(engine::Color base, MetagameCard::CardRarity rarity);

 private:
  engine::Routine LoadIcon(std::string reference);
  void ReleaseSprite();

  engine::ContentCatalog* catalog_ = nullptr;
  std::string spriteReference_;
  // The address this icon holds in the catalogue; empty when it holds none.
  std::string spriteHandle_;
  engine::Color frameBase_{1, 1, 1, 1}, backgroundBase_{1, 1, 1, 1};
  bool basesTaken_ = false;
};

}  // namespace client
