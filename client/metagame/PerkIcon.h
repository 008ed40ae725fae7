#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/cards/MetagameCard.h"
#include "client/metagame/CardStatFormat.h"
#include "client/metagame/MetagameEvents.h"
#include "client/ui/TooltipPopUp.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"
#include "simulation/units/ConfigurationValue.h"

namespace client::metagame {

// One perk art in the three rarities that show perks.
struct CustomPerkSprite {
  std::string rareSprite;
  std::string epicSprite;
  std::string legendarySprite;

  // Legendary and epic cards take their own sprite, every other rarity the rare one.
  [[nodiscard]] const std::string& GetSpriteByRarity(MetagameCard::CardRarity rarity) const;
};

// A perk badge of the card screens with its tooltip. Badges share the hub's
// EventOnPerkIconClicked, so opening one tooltip closes every other; a press outside the badge
// closes it too.
class PerkIcon : public engine::Component {
 public:
  engine::Ref<engine::Image> _icon;
  engine::Ref<engine::Text> perkName;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::Ref<engine::LayoutElement> layoutElement;
  engine::Ref<TooltipPopUp> tooltip;
  engine::Ref<engine::Button> perkButton;
  engine::Ref<engine::SceneObject> perkButtonRect;
  std::string _perkLocalizedText;
  CustomPerkSprite buffAttackSpeed, buffHP, buffRange, buffArchersRange, buffSpeed, Damage, skillDamage,
      rangedDamage, artilleryDamage, meleeDamage, buffSpellDamage, reduceCooldown, reduceSkillCooldown,
      reduceMagicTowersCooldown, buffArmor, deBuffMagicResistance;
  std::int32_t _perkIconId = 0;

  // Subscribes to the hub and hooks the button; a second call moves the subscription to the new id.
  void Initialize(std::int32_t id);
  // Unsubscribes from the hub and unhooks the button.
  void Deinitialize();
  // Fills the badge from a perk node ("perkType" text, "perkPercentage" integer, the first
  // level's). False, and the badge left as it was, for a perk type outside the sprite table.
  bool ConfigureIcon(const sim::ConfigurationValue& value, MetagameCard::CardRarity rarity);
  void ShowIcon();
  void HideIcon();
  void HideTooltip();
  void ToggleTooltip();
  void HideIfOpened(std::int32_t id);

  [[nodiscard]] const CustomPerkSprite& SpriteSet(CardStatFormat::PerkSpriteSet set) const;
  [[nodiscard]] bool IsTooltipOpen() const;
  [[nodiscard]] std::optional<sim::EPerkType> GetPerkType() const { return perkType_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Ref<MetagameEvents> hub_;
  int buttonListener_ = -1;
  std::optional<sim::EPerkType> perkType_;
};

}  // namespace client::metagame
