#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/lockstep/FixedPoint.h"
#include "simulation/units/ConfigurationValue.h"

namespace client::metagame {

// The texts of a card's statistic rows, built from one per-level configuration node (its Key a
// statistic name, one array of values per level). Values are written as "0.##" in the C locale:
// at most two decimals, rounded half away from zero, '.' as separator, no grouping.
namespace CardStatFormat {

// Fixed-point values are formatted from their raw integer, never through floating point.
[[nodiscard]] std::string Number(lockstep::FixedPoint value);
[[nodiscard]] std::string Number(std::int64_t value);

// The element of the node's own array at `index`, clamped to the array ("" when it is empty):
// FP and Int as numbers, Bool "True"/"False", DamageType its member name, String the raw text
// (not localised); any other kind "".
[[nodiscard]] std::string RawValueAt(const sim::ConfigurationValue& node, std::int64_t index);

// The shown current value at `index`: as RawValueAt, with a String localised.
[[nodiscard]] std::string CurrentValue(const sim::ConfigurationValue& node, std::int64_t index);

// The digits of a "%" text read as one integer ("-15 %" gives 15); none when it has no digit or
// they do not fit 32 bits.
[[nodiscard]] std::optional<std::int32_t> PercentDigits(std::string_view text);

// What a plain row shows when previewing the next level: the value text, the change text (empty
// when nothing changes) and whether the row takes the can-level-up look. `level` is the shown
// level (1 based); current is at level - 1, next at level.
struct LevelUpTexts {
  std::string value;
  std::string change;
  bool changed = false;
};
[[nodiscard]] LevelUpTexts LevelUp(const sim::ConfigurationValue& node, std::int32_t level);

// Raises a rank's "+" as a superscript. Without an icon text: "<sup><size=40>+</size></sup>",
// the whole text indented by 10% when asked; with one: "<sup>" before the "+". Texts without "+"
// are returned as given.
[[nodiscard]] std::string AddSuperindex(std::string text, bool indent, bool hasIconText);

// The look of a rank text; anything outside the table looks like D.
enum class RankStyle : std::int32_t { D, C, B, A, S, EX, Max };
[[nodiscard]] RankStyle RankStyleFor(std::string_view rank);

// The member name of a card category ("BARRACK"); "" for a number that names none.
[[nodiscard]] std::string CategoryName(std::int32_t category);

// Perk types by member name (exact case); none for a text that names no member.
[[nodiscard]] std::optional<sim::EPerkType> ParsePerkType(std::string_view name);
// The member name; "" for a number that names none.
[[nodiscard]] std::string PerkTypeName(sim::EPerkType type);
// ASCII upper case, for the perk localisation keys.
[[nodiscard]] std::string Upper(std::string text);

// The sprite sets of the perk badges. ArchersRange and MagicTowersCooldown are authored but no
// perk type takes them.
enum class PerkSpriteSet : std::int32_t {
  buffAttackSpeed, buffHP, buffRange, buffArchersRange, buffSpeed, Damage, skillDamage, rangedDamage,
  artilleryDamage, meleeDamage, buffSpellDamage, reduceCooldown, reduceSkillCooldown,
  reduceMagicTowersCooldown, buffArmor, deBuffMagicResistance,
};
// None for a number outside the perk types.
[[nodiscard]] std::optional<PerkSpriteSet> PerkSpriteSetFor(sim::EPerkType type);

}  // namespace CardStatFormat

}  // namespace client::metagame
