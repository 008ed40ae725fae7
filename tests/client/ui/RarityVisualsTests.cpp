/*
 * Checks two look-ups by card rarity: the four colour values written to a material, and the name
 * of the card frame. Both are table driven and both are given rarities outside the four known
 * ones, but they answer differently: the material is left alone, whereas the frame falls back to
 * the common one.
 */
#include <gtest/gtest.h>

#include "client/ui/RarityVisuals.h"

namespace {

using client::HSB_Rarity_Values;
using MetagameCard::CardRarity;
using MetagameCard::CardType;

TEST(RarityVisualsTests, EachRarityWritesItsFourValuesAndAnUnknownOneNone) {
  HSB_Rarity_Values::Initialize();
  struct Case { CardRarity rarity; float hue, brightness, contrast, saturation; };
  const Case cases[] = {
      {CardRarity::COMMON, -173, -0.009f, 1, 1.249f},
      {CardRarity::RARE, -202, -0.07f, 0.87f, 1.249f},
      {CardRarity::EPIC, -59, 0.05f, 0.87f, 1.249f},
      {CardRarity::LEGENDARY, 44, 0.213f, 1, 1.027f},
  };
  for (const Case& c : cases) {
    // A new material for each row, so a value that was not written cannot be covered by the row
    // before.
    engine::Material m;
    HSB_Rarity_Values::ConfigureMaterial(m, c.rarity);
    EXPECT_FLOAT_EQ(m.GetFloat("_Hue"), c.hue) << static_cast<int>(c.rarity);
    EXPECT_FLOAT_EQ(m.GetFloat("_Brightness"), c.brightness) << static_cast<int>(c.rarity);
    EXPECT_FLOAT_EQ(m.GetFloat("_Contrast"), c.contrast) << static_cast<int>(c.rarity);
    EXPECT_FLOAT_EQ(m.GetFloat("_Saturation"), c.saturation) << static_cast<int>(c.rarity);
  }
  engine::Material untouched;
  // The preset 7 shows that an unknown rarity overwrites nothing, and the count of one float shows
  // that it adds nothing either.
  untouched.SetFloat("_Hue", 7);
  HSB_Rarity_Values::ConfigureMaterial(untouched, static_cast<CardRarity>(4));
  EXPECT_EQ(untouched.floats.size(), 1u);
  EXPECT_FLOAT_EQ(untouched.GetFloat("_Hue"), 7);
}

TEST(RarityVisualsTests, FramesFollowRarityAndSpellCardsAndUnknownRaritiesTakeTheCommonFrame) {
  // All eight names differ, so a mix-up of rarity or of card type shows in the result.
  const auto assets = client::MetagameUIAssets::FromJson({{"legendaryFrame", "frame_legendary"}, {"epicFrame", "frame_epic"},
                                                          {"rareFrame", "frame_rare"}, {"commonFrame", "frame_common"},
                                                          {"legendarySpellFrame", "spell_legendary"}, {"epicSpellFrame", "spell_epic"},
                                                          {"rareSpellFrame", "spell_rare"}, {"commonSpellFrame", "spell_common"}});
  // The rarity is kept as a plain number so that the table can hold 7 and -1 beside the real
  // values 0 to 3.
  struct Case { int rarity; CardType type; const char* frame; };
  // Only Power cards take the spell frames. The type still counts in the fallback: -1 with Power
  // gives spell_common, and 7 with Hero gives frame_common.
  const Case cases[] = {
      {3, CardType::Power, "spell_legendary"}, {3, CardType::Tower, "frame_legendary"}, {2, CardType::Hero, "frame_epic"},
      {1, CardType::Power, "spell_rare"},      {0, CardType::None, "frame_common"},     {7, CardType::Hero, "frame_common"},
      {-1, CardType::Power, "spell_common"},
  };
  for (const Case& c : cases) EXPECT_EQ(assets.GetFrameByRarity(static_cast<CardRarity>(c.rarity), c.type), c.frame) << c.rarity;
}

}  // namespace
