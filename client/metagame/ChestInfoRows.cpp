/*
 * Fills the rows that tell what a chest contains. The rarity row picks its sprites, colour and
 * text by rarity, writes them into whichever widgets are set and marks itself configured. A
 * width-fitting routine, started when the row is enabled, waits for that mark, sizes the row to
 * its text and takes the mark back. The currency row only writes an icon and a number and keeps no
 * such state.
 */
#include "client/metagame/ChestInfoRows.h"

#include "client/localization/Localization.h"
#include "platform/engine/Engine.h"

namespace client::metagame {

const std::string& UIRarity::GetRaritySprite(CardRarity rarity) const {
  switch (rarity) {
    case CardRarity::RARE: return rereRaritySprite;
    case CardRarity::EPIC: return epicRaritySprite;
    case CardRarity::LEGENDARY: return legendaryRaritySprite;
    default: return commonRaritySprite;
  }
}

// The row has no background field for common, so the default case falls back to the common badge
// sprite.
const std::string& UIRarity::GetRaritySpriteBg(CardRarity rarity) const {
  switch (rarity) {
    case CardRarity::RARE: return rareRaritySpriteBg;
    case CardRarity::EPIC: return epicRaritySpriteBg;
    case CardRarity::LEGENDARY: return legendaryRaritySpriteBg;
    default: return commonRaritySprite;
  }
}

engine::Color UIRarity::GetRarityColor(CardRarity rarity) const {
  switch (rarity) {
    case CardRarity::RARE: return rareColor;
    case CardRarity::EPIC: return epicColor;
    case CardRarity::LEGENDARY: return legendaryColor;
    default: return commonColor;
  }
}

// Null means there is no text for the rarity; GetRarityDesc turns it into an empty string. Callers
// with a count pass count == 1, so a count of 0 reads as plural.
const char* UIRarity::RarityDescKey(CardRarity rarity, bool isSingular) {
  switch (rarity) {
    case CardRarity::RARE: return isSingular ? "CHEST_INFO_CONTAINS_RARE" : "CHEST_INFO_CONTAINS_RARES";
    case CardRarity::EPIC: return isSingular ? "CHEST_INFO_CONTAINS_EPIC" : "CHEST_INFO_CONTAINS_EPICS";
    case CardRarity::LEGENDARY: return isSingular ? "CHEST_INFO_CONTAINS_LEGENDARY" : "CHEST_INFO_CONTAINS_LEGENDARIES";
    default: return nullptr;
  }
}

std::string UIRarity::GetRarityDesc(CardRarity rarity, bool isSingular) {
  const char* key = RarityDescKey(rarity, isSingular);
  return key != nullptr ? Localization::GetLocalizedString(key) : std::string();
}

void UIRarity::Configure(CardRarity rarity, std::int32_t count) {
  if (engine::Image* image = rarityImage.Get()) image->sprite = GetRaritySprite(rarity);
  if (DropShadowText* text = desc.Get()) {
    text->SetText(GetRarityDesc(rarity, count == 1));
    // FitSize later measures this object, the one that carries the text.
    descRect_ = engine::Ref<engine::SceneObject>(text->Owner());
  }
  if (DropShadowText* text = amount.Get()) {
    text->SetText("x" + std::to_string(count));
    text->SetColor(GetRarityColor(rarity));
  }
  configured_ = true;
}

void UIRarity::Configure(CardRarity rarity) {
  if (engine::Image* image = rarityImage.Get()) image->sprite = GetRaritySprite(rarity);
  if (engine::Image* image = rarityImageBg.Get()) image->sprite = GetRaritySpriteBg(rarity);
  if (DropShadowText* text = desc.Get()) {
    text->SetText(GetRarityDesc(rarity, true));
    descRect_ = engine::Ref<engine::SceneObject>(text->Owner());
  }
  configured_ = true;
}

// The object itself stays active, so switching a row off does not run OnDisable and a fitting in
// progress carries on.
void UIRarity::SetOn(bool value) {
  if (engine::LayoutElement* layout = layoutElement.Get()) layout->ignoreLayout = !value;
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = value ? 1.0f : 0.0f;
}

// An earlier fitting is stopped first, so two never write the width at once. Configure may come
// before or after enabling, because the routine waits for it.
void UIRarity::OnEnable() {
  if (!adjustSizeToText) return;
  if (fit_) engine::RoutineScheduler::Stop(fit_);
  fit_ = engine::Engine::Get().Routines().Start(this, FitSize());
}

void UIRarity::OnDisable() {
  if (fit_) engine::RoutineScheduler::Stop(fit_);
  fit_ = {};
}

// Text 120 wide with a resizeXoffset of 16 gives a sizeDelta.x of 136. Without a description
// object the width counts as 0 and only the offset remains.
engine::Routine UIRarity::FitSize() {
  while (!configured_) co_await engine::NextFrame{};
  engine::WaitForEndOfFrame endOfFrame;
  co_await &endOfFrame;
  if (DropShadowText* text = desc.Get()) text->ForceUpdate();
  // The text is rebuilt after one end of frame and measured after the next, so that the width read
  // belongs to the new string.
  co_await &endOfFrame;
  const engine::SceneObject* rect = descRect_.Get();
  const float width = rect != nullptr ? rect->RectSize().x : 0.0f;
  Owner()->rect.sizeDelta.x = width + resizeXoffset;
  // Taken back so that the next enabling waits for a new Configure instead of fitting to the old
  // text.
  configured_ = false;
  if (action) action();
  co_await engine::NextFrame{};
}

const std::string& UIRewardCurrency::GetTypeSprite(ECurrencyType type) const {
  switch (type) {
    case ECurrencyType::EVENT_TICKETS: return eventTicketSprite;
    case ECurrencyType::GEMS: return gemsSprite;
    default: return goldSprite;
  }
}

void UIRewardCurrency::Configure(ECurrencyType type, std::int32_t value) {
  if (engine::Image* image = typeImage.Get()) image->sprite = GetTypeSprite(type);
  if (DropShadowText* text = amount.Get()) text->SetText(std::to_string(value));
}

}  // namespace client::metagame
