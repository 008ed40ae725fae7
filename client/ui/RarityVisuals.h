#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "client/backend/CardRarity.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Material.h"

namespace MetagameCard {
enum class CardType : std::int32_t { None = 0, Hero = 1, Power = 2, Tower = 3 };
}  // namespace MetagameCard

namespace client {

// The hue, brightness, contrast and saturation a card's art material takes per rarity.
class HSB_Rarity_Values {
 public:
  struct Row {
    float hue, brightness, contrast, saturation;
  };
  static constexpr Row Common{-173, -0.009f, 1, 1.249f};
  static constexpr Row Rare{-202, -0.07f, 0.87f, 1.249f};
  static constexpr Row Epic{-59, 0.05f, 0.87f, 1.249f};
  static constexpr Row Legendary{44, 0.213f, 1, 1.027f};

  // Resolves the four property ids; runs before the first ConfigureMaterial.
  static void Initialize();
  // A rarity outside 0..3 writes nothing.
  static void ConfigureMaterial(engine::Material& material, ::MetagameCard::CardRarity rarity);

  static inline int HueId = 0;
  static inline int BrightnessId = 0;
  static inline int ContrastId = 0;
  static inline int SaturationId = 0;
};

// The menu's shared sprites and materials (sprite and material names), a data asset.
struct MetagameUIAssets {
  std::string grayScaleMaterial, lerpGrayScaleMaterial, lockedCardsFrames;
  engine::Color defaultTextColor{1, 1, 1, 1};
  engine::Color redTextColor{1, 0, 0, 1};
  std::string silverChest, goldChest, magicalChest, royalChest1, royalChest2, royalChest3;
  std::string stadiumRank1, stadiumRank2, stadiumRank3, stadiumRank4, stadiumRank5;
  std::string leaderboardLogo;
  std::string softCoinsBanner, hardCoinsBanner, scrollsBanner, eventTicketsBanner;
  std::string legendaryFrame, epicFrame, rareFrame, commonFrame;
  std::string legendarySpellFrame, epicSpellFrame, rareSpellFrame, commonSpellFrame;
  std::string goldFrame, gemsFrame;
  std::string unknownCommon, unknownRare, unknownEpic, unknownLegendary;
  std::string multipleCommon, multipleRare, multipleEpic, multipleLegendary;
  std::string goldSprite, starSprite, gemsSprite, scrollsSprite, ticketsSprite;
  std::string goldCardSprite, starCardSprite, gemsCardSprite, scrollsCardSprite, ticketsCardSprite;
  std::string spellMask, commonMask;

  // Power cards take the spell frames; any rarity but RARE, EPIC and LEGENDARY the common one.
  [[nodiscard]] const std::string& GetFrameByRarity(::MetagameCard::CardRarity rarity, ::MetagameCard::CardType cardType) const;
  // Reads the fields present by their names; throws nlohmann::json errors for wrong types.
  [[nodiscard]] static MetagameUIAssets FromJson(const nlohmann::json& j);
};

// Shared materials and text colours, a data asset.
struct CommonUIAssets {
  std::string grayScaleMaterial, lerpGrayScaleMaterial, lockedCardsFrames;
  engine::Color defaultTextColor{1, 1, 1, 1};
  engine::Color redTextColor{1, 0, 0, 1};
};

// Reaches the CommonUIAssets from anywhere.
class CommonAssets : public SingletonBehaviour<CommonAssets> {
 public:
  CommonUIAssets assets;
};

}  // namespace client
