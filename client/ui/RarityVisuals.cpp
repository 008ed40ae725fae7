/*
 * Turns a card's rarity into its look: four shader floats on the art material and the name of the
 * frame sprite around it. The material half writes through property ids held in class-wide
 * statics, which Initialize must fill before the first ConfigureMaterial call. The frame half is
 * independent of that and picks among names that FromJson has loaded, where a field missing from
 * the JSON keeps its default.
 */
#include "client/ui/RarityVisuals.h"

namespace client {

// Until this has run all four ids are 0, so ConfigureMaterial would send its four values to the
// same id.
void HSB_Rarity_Values::Initialize() {
  HueId = engine::Material::PropertyToID("_Hue");
  BrightnessId = engine::Material::PropertyToID("_Brightness");
  ContrastId = engine::Material::PropertyToID("_Contrast");
  SaturationId = engine::Material::PropertyToID("_Saturation");
}

void HSB_Rarity_Values::ConfigureMaterial(engine::Material& material, MetagameCard::CardRarity rarity) {
  const Row* row = nullptr;
  switch (rarity) {
    case MetagameCard::CardRarity::COMMON: row = &Common; break;
    case MetagameCard::CardRarity::RARE: row = &Rare; break;
    case MetagameCard::CardRarity::EPIC: row = &Epic; break;
    case MetagameCard::CardRarity::LEGENDARY: row = &Legendary; break;
  }
  // With no row chosen the material keeps the values it already had, so a reused one still shows
  // its former rarity.
  if (row == nullptr) return;
  material.SetFloat(HueId, row->hue);
  material.SetFloat(BrightnessId, row->brightness);
  material.SetFloat(ContrastId, row->contrast);
  material.SetFloat(SaturationId, row->saturation);
}

// The reference points into this object and is good only as long as the object lives. A frame name
// that was never loaded comes back as an empty string.
const std::string& MetagameUIAssets::GetFrameByRarity(MetagameCard::CardRarity rarity, MetagameCard::CardType cardType) const {
  const bool spell = cardType == MetagameCard::CardType::Power;
  switch (rarity) {
    case MetagameCard::CardRarity::RARE: return spell ? rareSpellFrame : rareFrame;
    case MetagameCard::CardRarity::EPIC: return spell ? epicSpellFrame : epicFrame;
    case MetagameCard::CardRarity::LEGENDARY: return spell ? legendarySpellFrame : legendaryFrame;
    default: return spell ? commonSpellFrame : commonFrame;
  }
}

MetagameUIAssets MetagameUIAssets::FromJson(const nlohmann::json& j) {
  MetagameUIAssets a;
  const auto text = [&](const char* name, std::string& out) {
    if (j.contains(name)) out = j.at(name).get<std::string>();
  };
  // Takes an array of three or four numbers; [1, 0.5, 0] gets an alpha of 1. With fewer than three
  // the at() calls throw.
  const auto color = [&](const char* name, engine::Color& out) {
    if (!j.contains(name)) return;
    const auto& c = j.at(name);
    out = {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(), c.size() > 3 ? c.at(3).get<float>() : 1.0f};
  };
  text("grayScaleMaterial", a.grayScaleMaterial);
  text("lerpGrayScaleMaterial", a.lerpGrayScaleMaterial);
  text("lockedCardsFrames", a.lockedCardsFrames);
  color("defaultTextColor", a.defaultTextColor);
  color("redTextColor", a.redTextColor);
  text("legendaryFrame", a.legendaryFrame);
  text("epicFrame", a.epicFrame);
  text("rareFrame", a.rareFrame);
  text("commonFrame", a.commonFrame);
  text("legendarySpellFrame", a.legendarySpellFrame);
  text("epicSpellFrame", a.epicSpellFrame);
  text("rareSpellFrame", a.rareSpellFrame);
  text("commonSpellFrame", a.commonSpellFrame);
  text("goldFrame", a.goldFrame);
  text("gemsFrame", a.gemsFrame);
  text("goldSprite", a.goldSprite);
  text("starSprite", a.starSprite);
  text("gemsSprite", a.gemsSprite);
  text("scrollsSprite", a.scrollsSprite);
  text("ticketsSprite", a.ticketsSprite);
  text("spellMask", a.spellMask);
  text("commonMask", a.commonMask);
  return a;
}

}  // namespace client
