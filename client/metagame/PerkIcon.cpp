/*
 * Drives a perk badge: picks its art by perk type and card rarity, builds its localized tooltip
 * text, and opens and closes that tooltip. Initialize ties the badge to the button and to the
 * shared hub; ConfigureIcon then prepares the text that ToggleTooltip shows. Opening a tooltip
 * emits the badge's id on the hub, and badges with another id close theirs in response. Update
 * closes the tooltip on a press elsewhere.
 */
#include "client/metagame/PerkIcon.h"

#include "client/localization/Localization.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

const std::string& CustomPerkSprite::GetSpriteByRarity(MetagameCard::CardRarity rarity) const {
  switch (rarity) {
    case MetagameCard::CardRarity::LEGENDARY: return legendarySprite;
    case MetagameCard::CardRarity::EPIC: return epicSprite;
    default: return rareSprite;
  }
}

void PerkIcon::Initialize(std::int32_t id) {
  // Dropping the old connection and listener first keeps a repeated call from hooking the badge
  // twice.
  Deinitialize();
  _perkIconId = id;
  hub_ = MetagameEvents::Instance();
  if (MetagameEvents* hub = hub_.Get()) hub->EventOnPerkIconClicked.Connect(decltype(hub->EventOnPerkIconClicked)::Bind(this, &PerkIcon::HideIfOpened));
  if (engine::Button* b = perkButton.Get()) buttonListener_ = b->onClick.AddListener([this] { ToggleTooltip(); });
}

void PerkIcon::Deinitialize() {
  // The hub kept from Initialize is used, so the disconnect reaches the same object that was
  // connected. The binding is built again from the same object and method, while the button's
  // lambda needs its stored listener number.
  if (MetagameEvents* hub = hub_.Get()) {
    hub->EventOnPerkIconClicked.Disconnect(decltype(hub->EventOnPerkIconClicked)::Bind(this, &PerkIcon::HideIfOpened));
  }
  hub_ = nullptr;
  if (engine::Button* b = perkButton.Get(); b != nullptr && buttonListener_ >= 0) b->onClick.RemoveListener(buttonListener_);
  buttonListener_ = -1;
}

void PerkIcon::OnDestroy() { Deinitialize(); }

const CustomPerkSprite& PerkIcon::SpriteSet(CardStatFormat::PerkSpriteSet set) const {
  using S = CardStatFormat::PerkSpriteSet;
  switch (set) {
    case S::buffAttackSpeed: return buffAttackSpeed;
    case S::buffHP: return buffHP;
    case S::buffRange: return buffRange;
    case S::buffArchersRange: return buffArchersRange;
    case S::buffSpeed: return buffSpeed;
    case S::Damage: return Damage;
    case S::skillDamage: return skillDamage;
    case S::rangedDamage: return rangedDamage;
    case S::artilleryDamage: return artilleryDamage;
    case S::meleeDamage: return meleeDamage;
    case S::buffSpellDamage: return buffSpellDamage;
    case S::reduceCooldown: return reduceCooldown;
    case S::reduceSkillCooldown: return reduceSkillCooldown;
    case S::reduceMagicTowersCooldown: return reduceMagicTowersCooldown;
    case S::buffArmor: return buffArmor;
    case S::deBuffMagicResistance: return deBuffMagicResistance;
  }
  return meleeDamage;
}

bool PerkIcon::ConfigureIcon(const sim::ConfigurationValue& value, MetagameCard::CardRarity rarity) {
  std::string_view typeText;
  if (!value.TryGetValue("perkType", 1, typeText)) typeText = {};
  std::int16_t percentage = 0;
  if (!value.TryGetValue("perkPercentage", 1, percentage)) percentage = 0;
  // A text that names no member reads as the first member.
  const sim::EPerkType type = CardStatFormat::ParsePerkType(typeText).value_or(sim::EPerkType{});
  const auto set = CardStatFormat::PerkSpriteSetFor(type);
  if (!set) {
    // Leaves before any field is written, so the badge keeps its earlier art, name and tooltip
    // text.
    engine::Logger::LogError("Perk type without a sprite: " + std::to_string(static_cast<std::int32_t>(type)));
    return false;
  }
  perkType_ = type;
  if (engine::Image* icon = _icon.Get()) icon->sprite = SpriteSet(*set).GetSpriteByRarity(rarity);
  const std::string name = CardStatFormat::Upper(CardStatFormat::PerkTypeName(type));
  if (engine::Text* t = perkName.Get()) t->SetText(Localization::GetLocalizedString("PERK_NAME_" + name));
  // With a percentage of 15 the text is "15% " followed by the localized description; a missing
  // percentage gives "0% ".
  _perkLocalizedText =
      std::to_string(percentage) + "% " + Localization::GetLocalizedString("PERK_DESCRIPTION_" + name);
  return true;
}

void PerkIcon::ShowIcon() {
  if (engine::CanvasGroup* g = _canvasGroup.Get()) {
    g->alpha = 1;
    g->interactable = true;
    g->blocksRaycasts = true;
  }
  if (engine::LayoutElement* l = layoutElement.Get()) l->ignoreLayout = false;
}

void PerkIcon::HideIcon() {
  // Only the group is hidden and the object stays active; ignoreLayout then takes the badge's
  // space out of the layout.
  if (engine::CanvasGroup* g = _canvasGroup.Get()) {
    g->alpha = 0;
    g->interactable = false;
    g->blocksRaycasts = false;
  }
  if (engine::LayoutElement* l = layoutElement.Get()) l->ignoreLayout = true;
}

bool PerkIcon::IsTooltipOpen() const {
  const TooltipPopUp* t = tooltip.Get();
  return t != nullptr && t->IsOpen;
}

void PerkIcon::HideTooltip() {
  if (TooltipPopUp* t = tooltip.Get()) t->Reset();
}

void PerkIcon::ToggleTooltip() {
  TooltipPopUp* t = tooltip.Get();
  if (t == nullptr) return;
  if (t->IsOpen) {
    t->Hide();
    return;
  }
  t->Show(_perkLocalizedText);
  // The signal comes back to this badge too, and HideIfOpened ignores it because the id is its
  // own. Badges on the same hub therefore need different ids.
  if (MetagameEvents* hub = MetagameEvents::Instance()) hub->EventOnPerkIconClicked.Emit(_perkIconId);
}

void PerkIcon::HideIfOpened(std::int32_t id) {
  if (id != _perkIconId && IsTooltipOpen()) HideTooltip();
}

void PerkIcon::Update() {
  if (!IsTooltipOpen()) return;
  const auto& input = engine::Engine::Get().GetInput();
  if (!input.GetMouseButtonDown(0)) return;
  const engine::SceneObject* rect = perkButtonRect.Get();
  // A press on the badge itself is left to the button. Closing here as well would make the click
  // that follows find the tooltip closed and open it again. With no rectangle set, a press
  // anywhere closes it.
  if (rect == nullptr || !UIUtils::GetWorldRect(*rect).Contains(input.MousePosition())) HideTooltip();
}

}  // namespace client::metagame
