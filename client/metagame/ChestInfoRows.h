#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "client/backend/CardRarity.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// A row of the chest information pop-up for one card rarity: its badge, a text saying how many
// cards of it the chest holds, and the count. The pop-up chooses the numbers; the row shows them.
class UIRarity : public engine::Component {
 public:
  using CardRarity = ::MetagameCard::CardRarity;

  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::LayoutElement> layoutElement;
  std::string commonRaritySprite;
  std::string rereRaritySprite;
  std::string epicRaritySprite;
  std::string legendaryRaritySprite;
  std::string rareRaritySpriteBg;
  std::string epicRaritySpriteBg;
  std::string legendaryRaritySpriteBg;
  engine::Ref<engine::Image> rarityImage;
  engine::Ref<engine::Image> rarityImageBg;
  engine::Ref<DropShadowText> desc;
  engine::Ref<DropShadowText> amount;
  engine::Color commonColor{1, 1, 1, 1};
  engine::Color rareColor{1, 1, 1, 1};
  engine::Color epicColor{1, 1, 1, 1};
  engine::Color legendaryColor{1, 1, 1, 1};
  // Fits the row's width to its description once configured, while enabled.
  bool adjustSizeToText = false;
  float resizeXoffset = 0;
  // Called after a size fitting; optional.
  std::function<void()> action;

  // A count row: badge, description (singular for exactly one) and "x<count>" in the rarity's colour.
  void Configure(CardRarity rarity, std::int32_t count);
  // A row without count: badge with its background and the singular description.
  void Configure(CardRarity rarity);
  // On takes part in the layout at alpha 1; off takes no room and is invisible.
  void SetOn(bool value);

  // COMMON and values outside RARE..LEGENDARY give the common entry.
  [[nodiscard]] const std::string& GetRaritySprite(CardRarity rarity) const;
  [[nodiscard]] const std::string& GetRaritySpriteBg(CardRarity rarity) const;
  [[nodiscard]] engine::Color GetRarityColor(CardRarity rarity) const;
  // The localised text; empty for COMMON and unknown values.
  [[nodiscard]] static std::string GetRarityDesc(CardRarity rarity, bool isSingular);
  [[nodiscard]] static const char* RarityDescKey(CardRarity rarity, bool isSingular);

  [[nodiscard]] bool IsConfigured() const { return configured_; }
  [[nodiscard]] bool IsFitting() const { return fit_.IsRunning(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine FitSize();

  bool configured_ = false;
  engine::Ref<engine::SceneObject> descRect_;
  engine::RoutineHandle fit_;
};

// A currency row of the chest information pop-up: the currency's icon and an amount.
class UIRewardCurrency : public engine::Component {
 public:
  enum class ECurrencyType : int { GOLD = 0, GEMS = 1, EVENT_TICKETS = 2 };

  engine::Ref<DropShadowText> amount;
  engine::Ref<engine::Image> typeImage;
  std::string goldSprite;
  std::string gemsSprite;
  std::string eventTicketSprite;

  // The amount in decimal, without "x".
  void Configure(ECurrencyType type, std::int32_t value);
  // Any value but GEMS and EVENT_TICKETS gives the gold sprite.
  [[nodiscard]] const std::string& GetTypeSprite(ECurrencyType type) const;
};

}  // namespace client::metagame
