/*
 * Turns the per-level values of a card statistic into display text, and maps ranks, categories and
 * perk types to names and looks. One clamped array lookup sits under every level read, so a level
 * past the end of an array shows its last value. The raw reader picks the array by the node's
 * type; the current-value text adds localisation to that, and the level-up preview compares two
 * neighbouring levels and writes rich-text tags. The functions keep no state between calls and can
 * run in any order.
 */
#include "client/metagame/CardStatFormat.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <vector>

#include "client/localization/Localization.h"
#include "simulation/authoring/GeneratedPrototypeReaders.h"

namespace client::metagame::CardStatFormat {

namespace {

using Type = sim::ConfigurationValueType;

constexpr const char* White = "<color=white>";

// Index 7 in an array of 5 gives element 4, and index -1 gives element 0. The empty check must
// come first: without it last would be -1, and std::clamp needs a lower bound that does not exceed
// the upper one.
template <typename T>
std::optional<T> At(const std::vector<T>& values, std::int64_t index) {
  if (values.empty()) return std::nullopt;
  const std::int64_t last = static_cast<std::int64_t>(values.size()) - 1;
  return values[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))];
}

// The typed null pointer only selects which enum's member list is walked. If two members share a
// value, the first one listed gives the name; a value without a member gives an empty string.
template <typename E>
std::string MemberName(E value) {
  for (const auto& member : sim::EnumMembersOf(static_cast<const E*>(nullptr))) {
    if (member.Value == static_cast<std::int64_t>(value)) return member.Name;
  }
  return {};
}

// "+" before a positive change; a negative one carries its own "-".
std::string Signed(const std::string& text, bool greater) { return (greater ? "+" : "") + text; }

}  // namespace

std::string Number(lockstep::FixedPoint value) {
  const bool negative = value.Raw < 0;
  // Negating in unsigned arithmetic also covers the smallest 64-bit value, whose positive
  // counterpart does not fit the signed type.
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value.Raw) : static_cast<std::uint64_t>(value.Raw);
  // Whole and fraction come from the magnitude because shifting a negative raw value rounds
  // downwards: -1.25 would split into -2 and 0.75.
  std::uint64_t whole = magnitude >> lockstep::FixedPoint::FractionalBits;
  const std::uint64_t fraction = magnitude & static_cast<std::uint64_t>(lockstep::FixedPoint::One - 1);
  // Hundredths, half away from zero on the magnitude.
  std::uint64_t hundredths = (fraction * 100 + static_cast<std::uint64_t>(lockstep::FixedPoint::One / 2)) >>
                             lockstep::FixedPoint::FractionalBits;
  // Rounding can reach a full unit: 2.996 has 99.6 hundredths, which round to 100 and carry to
  // give "3". Without the carry the first decimal character would run past '9'.
  if (hundredths == 100) {
    ++whole;
    hundredths = 0;
  }
  // The sign is chosen after rounding, so -0.004 gives "0" and not "-0".
  std::string text = (negative && (whole != 0 || hundredths != 0)) ? "-" : "";
  text += std::to_string(whole);
  if (hundredths != 0) {
    text += '.';
    text += static_cast<char>('0' + hundredths / 10);
    // 50 hundredths print as ".5", while 5 hundredths keep their leading zero and print as ".05".
    if (hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
  }
  return text;
}

std::string Number(std::int64_t value) { return std::to_string(value); }

// Only the array matching the node's type is read. Strings stay as authored so that LevelUp can
// search them for "%" and the rank icon can compare them and look them up.
std::string RawValueAt(const sim::ConfigurationValue& node, std::int64_t index) {
  switch (node.Type) {
    case Type::FP:
      if (const auto v = At(node.FP.Values, index)) return Number(*v);
      return {};
    case Type::Int:
      if (const auto v = At(node.Int.Values, index)) return Number(static_cast<std::int64_t>(*v));
      return {};
    case Type::Bool:
      if (const auto v = At(node.Bool.Values, index)) return *v ? "True" : "False";
      return {};
    case Type::DamageType:
      if (const auto v = At(node.DamageType.Values, index)) return MemberName(*v);
      return {};
    case Type::String:
      if (const auto v = At(node.StringType.Values, index)) return *v;
      return {};
    default:
      return {};
  }
}

std::string CurrentValue(const sim::ConfigurationValue& node, std::int64_t index) {
  std::string text = RawValueAt(node, index);
  // The check on the array keeps the empty result of an empty node from being used as a
  // localisation key.
  if (node.Type == Type::String && !node.StringType.Values.empty()) text = Localization::GetLocalizedString(text);
  return text;
}

std::optional<std::int32_t> PercentDigits(std::string_view text) {
  std::int64_t value = 0;
  bool any = false;
  for (const char c : text) {
    if (c < '0' || c > '9') continue;
    any = true;
    value = value * 10 + (c - '0');
    // Testing after each digit keeps value within 31 bits before the next multiplication by ten,
    // so the 64-bit sum cannot overflow however long the text is.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  }
  if (!any) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// At the last authored level both indexes clamp to the same element, so the row shows as
// unchanged: with 5 values, level 5 reads indexes 4 and 5, and both give element 4. An empty array
// leaves the result at its defaults.
LevelUpTexts LevelUp(const sim::ConfigurationValue& node, std::int32_t level) {
  LevelUpTexts out;
  const std::int64_t current = static_cast<std::int64_t>(level) - 1;
  const std::int64_t next = level;
  switch (node.Type) {
    case Type::FP: {
      const auto cur = At(node.FP.Values, current);
      const auto nxt = At(node.FP.Values, next);
      // Both lookups use the same array, so this check also covers the dereference of nxt below.
      if (!cur) return out;
      if (cur->Raw == nxt->Raw) {
        out.value = White + Number(*cur);
        return out;
      }
      // Subtracting as unsigned avoids undefined signed overflow. The direction of the change is
      // taken from the two raw values, not from delta.
      const auto delta = lockstep::FixedPoint::FromRaw(
          static_cast<std::int64_t>(static_cast<std::uint64_t>(nxt->Raw) - static_cast<std::uint64_t>(cur->Raw)));
      out.value = White + Number(*cur) + " </color>";
      out.change = Signed(Number(delta), nxt->Raw > cur->Raw);
      out.changed = true;
      return out;
    }
    case Type::Int: {
      const auto cur = At(node.Int.Values, current);
      const auto nxt = At(node.Int.Values, next);
      if (!cur) return out;
      if (*cur == *nxt) {
        out.value = White + Number(static_cast<std::int64_t>(*cur));
        return out;
      }
      out.value = White + Number(static_cast<std::int64_t>(*cur)) + " </color>";
      // Widening the first operand makes the whole subtraction 64-bit. Values 10 and 12 give the
      // change "+2".
      out.change = Signed(Number(static_cast<std::int64_t>(*nxt) - *cur), *nxt > *cur);
      out.changed = true;
      return out;
    }
    // Booleans and damage types show the current level only; changed stays false even when the
    // next level differs.
    case Type::Bool:
      if (!node.Bool.Values.empty()) out.value = White + RawValueAt(node, current);
      return out;
    case Type::DamageType:
      out.value = RawValueAt(node, current);
      return out;
    case Type::String: {
      if (node.StringType.Values.empty()) return out;
      const std::string cur = RawValueAt(node, current);
      const std::string nxt = RawValueAt(node, next);
      // The next level's text alone decides whether the percent form is tried; the current text
      // needs digits but no "%".
      if (nxt.find('%') != std::string::npos) {
        const auto curDigits = PercentDigits(cur);
        const auto nextDigits = PercentDigits(nxt);
        // Texts without digits, or with more than 32 bits of them, show as plain texts below.
        if (curDigits && nextDigits) {
          if (*curDigits != *nextDigits) {
            // "10%" followed by "25%" gives the value "<color=white>10</color>%" and the change
            // "+15%".
            out.value = White + Number(std::int64_t{*curDigits}) + "</color>%";
            out.change = Signed(Number(std::int64_t{*nextDigits} - *curDigits), *nextDigits > *curDigits) + "%";
            out.changed = true;
          } else {
            out.value = White + Number(std::int64_t{*curDigits}) + "%";
          }
          return out;
        }
      }
      // Other texts show no change, even when the next level's text differs.
      out.value = White + Localization::GetLocalizedString(cur);
      return out;
    }
    default:
      return out;
  }
}

std::string AddSuperindex(std::string text, bool indent, bool hasIconText) {
  const auto plus = text.find('+');
  if (plus == std::string::npos) return text;
  if (hasIconText) {
    // The tag stays open, so whatever follows the "+" is raised with it: "A+" becomes "A<sup>+".
    text.insert(plus, "<sup>");
    return text;
  }
  // The closing tags go in first. Inserting the opening ones earlier would shift the "+" and make
  // plus + 1 point into the tag. With indent, "A+" becomes
  // "<indent=10%>A<sup><size=40>+</size></sup>".
  text.insert(plus + 1, "</size></sup>");
  text.insert(plus, "<sup><size=40>");
  if (indent) text = "<indent=10%>" + text;
  return text;
}

// The match is exact, including case: "Max" and "MAX" have their own rows, but "max" falls back to
// D. Pass the bare rank, since colour or superscript tags would prevent a match.
RankStyle RankStyleFor(std::string_view rank) {
  static constexpr struct {
    std::string_view text;
    RankStyle style;
  } table[] = {
      {"D", RankStyle::D},   {"D+", RankStyle::D},   {"C", RankStyle::C},    {"C+", RankStyle::C},
      {"B", RankStyle::B},   {"B+", RankStyle::B},   {"A", RankStyle::A},    {"A+", RankStyle::A},
      {"S", RankStyle::S},   {"S+", RankStyle::S},   {"EX", RankStyle::EX},  {"EX+", RankStyle::EX},
      {"U", RankStyle::EX},  {"U+", RankStyle::EX},  {"Max", RankStyle::Max}, {"MAX", RankStyle::Max},
  };
  for (const auto& row : table) {
    if (row.text == rank) return row.style;
  }
  return RankStyle::D;
}

std::string CategoryName(std::int32_t category) {
  // The position is the category number: 0 is "BARRACK" and 10 is "FLYING". StatTypeIcon casts the
  // card's category to this index and builds a localisation key from the name, so neither order
  // nor spelling can change on its own.
  static constexpr const char* names[] = {"BARRACK", "RANGED",  "MAGIC",   "ARTILLERY", "DAMAGE", "SUMMON",
                                          "UTILITY", "MELEE",   "SUPPORT", "TANK",      "FLYING"};
  if (category < 0 || category >= static_cast<std::int32_t>(std::size(names))) return {};
  return names[category];
}

std::optional<sim::EPerkType> ParsePerkType(std::string_view name) {
  for (const auto& member : sim::EnumMembersOf(static_cast<const sim::EPerkType*>(nullptr))) {
    if (name == member.Name) return static_cast<sim::EPerkType>(member.Value);
  }
  return std::nullopt;
}

std::string PerkTypeName(sim::EPerkType type) { return MemberName(type); }

std::string Upper(std::string text) {
  // std::toupper is undefined for negative arguments other than EOF, which a plain char outside
  // ASCII can be, hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Many perks share one badge, and most creep reductions reuse the buff sprite of the same
// statistic, as Decrease_Creep_HP does with buffHP. Leaving out a default label lets compilers
// warn when a new perk type has no case.
std::optional<PerkSpriteSet> PerkSpriteSetFor(sim::EPerkType type) {
  using P = sim::EPerkType;
  using S = PerkSpriteSet;
  switch (type) {
    // General damage perks for all towers, barracks, archers and heroes use the melee badge; those
    // for magic towers, artillery and units are mapped further down.
    case P::Tower_All_Increase_Melee_Damage: case P::Tower_All_Increase_Damage:
    case P::Tower_Magic_Increase_Melee_Damage: case P::Tower_Barrack_Increase_Melee_Damage:
    case P::Tower_Barrack_Increase_Damage: case P::Tower_Archer_Increase_Melee_Damage:
    case P::Tower_Archer_Increase_Damage: case P::Increase_Units_MeleeDamage: case P::Increase_Hero_Damage:
    case P::Increase_Hero_Melee_Damage:
      return S::meleeDamage;
    case P::Tower_All_Increase_Range_Damage: case P::Tower_Magic_Increase_Range:
    case P::Tower_Artillery_Increase_Range: case P::Tower_Barrack_Increase_Range: case P::Tower_All_Increase_Range:
    case P::Tower_Archer_Increase_Range: case P::Increase_Spell_Range:
      return S::buffRange;
    case P::Tower_All_Increase_Skill_Damage: case P::Tower_Magic_Increase_Skill_Damage:
    case P::Tower_Artillery_Increase_Skill_Damage: case P::Tower_Barrack_Increase_Skill_Damage:
    case P::Tower_Archer_Increase_Skill_Damage:
      return S::skillDamage;
    case P::Tower_All_Increase_Attack_Speed: case P::Tower_Magic_Increase_Attack_Speed:
    case P::Tower_Artillery_Increase_Attack_Speed: case P::Tower_Barrack_Increase_Attack_Speed:
    case P::Tower_Archer_Increase_Attack_Speed:
      return S::buffAttackSpeed;
    case P::Tower_All_Decrease_Cooldown: case P::Tower_Magic_Decrease_Cooldown:
    case P::Tower_Artillery_Decrease_Cooldown: case P::Tower_Barrack_Decrease_Cooldown:
    case P::Tower_Archer_Decrease_Cooldown: case P::Decrease_Spell_Cooldown: case P::Decrease_Summon_Spell_Cooldown:
    case P::Decrease_Hero_Respawn_Time:
      return S::reduceCooldown;
    case P::Tower_Magic_Increase_Range_Damage: case P::Tower_Artillery_Increase_Range_Damage:
    case P::Tower_Barrack_Increase_Range_Damage: case P::Tower_Archer_Increase_Range_Damage:
    case P::Increase_Units_RangedDamage: case P::Increase_Hero_Range_Damage:
      return S::rangedDamage;
    case P::Tower_Magic_Increase_Damage: case P::Increase_Units_Damage: case P::Decrease_Creep_Damage:
      return S::Damage;
    case P::Tower_Artillery_Increase_Melee_Damage: case P::Tower_Artillery_Increase_Damage:
      return S::artilleryDamage;
    case P::Tower_All_Decrease_Skill_Cooldown: case P::Tower_Magic_Decrease_Skill_Cooldown:
    case P::Tower_Artillery_Decrease_Skill_Cooldown: case P::Tower_Barrack_Decrease_Skill_Cooldown:
    case P::Tower_Archer_Decrease_Skill_Cooldown:
      return S::reduceSkillCooldown;
    case P::Increase_Units_HP: case P::Increase_Hero_HP: case P::Decrease_Creep_HP:
      return S::buffHP;
    case P::Increase_Units_Armor: case P::Decrease_Creep_Armor:
      return S::buffArmor;
    case P::Increase_Units_Speed: case P::Increase_Hero_Speed: case P::Decrease_Creep_Speed:
      return S::buffSpeed;
    case P::Increase_Spell_Damage:
      return S::buffSpellDamage;
    case P::Decrease_Creep_Magic_Resistance:
      return S::deBuffMagicResistance;
  }
  return std::nullopt;
}

}  // namespace client::metagame::CardStatFormat
