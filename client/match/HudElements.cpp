/*
 * Updates the HUD's health bar and doors and supplies the icon for each stat kind. The health bar
 * and the doors remember what they last showed, so a repeated call changes nothing. The doors'
 * closed flag changes as soon as a call arrives, while the object itself is switched off later, by
 * an event at the end of the opening animation. Stat icons go from JSON through a checked table to
 * a lookup by kind.
 */
#include "client/match/HudElements.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Logger.h"

namespace client {

// Health bar.

void HealthBarHudView::UpdateHealth(float current, float max) {
  // Both values are multiplied before they are rounded up, so the smallest remaining health still
  // shows as 1: 0.03 becomes 0.3 and then 1, and 12.5 becomes 125.
  const float multiplier = static_cast<float>(IngameHealthDisplayMultiplier);
  const auto shownCurrent = static_cast<std::int32_t>(std::ceil(multiplier * current));
  const auto shownTotal = static_cast<std::int32_t>(std::ceil(multiplier * max));
  // The remembered pair starts at -1, so the first call with non-negative health gets past this
  // check.
  if (shownCurrent == _prevCurrentHealth && shownTotal == _prevTotalHealth) return;
  // A maximum shown as 0 or less gives an empty bar instead of a division by zero. Otherwise 45 of
  // 60 scales the fill to 0.75.
  const float fraction = shownTotal < 1 ? 0.0f : static_cast<float>(shownCurrent) / static_cast<float>(shownTotal);
  if (engine::Image* fill = healthFill.Get()) fill->Owner()->localScale = {fraction, 1, 1};
  if (engine::Text* text = healthText.Get()) text->SetText(fmt::format("{0}/{1}", shownCurrent, shownTotal));
  _prevCurrentHealth = shownCurrent;
  _prevTotalHealth = shownTotal;
}

// Doors.

void DoorsHud::Awake() { _closed = Owner()->ActiveSelf(); }

void DoorsHud::Play(const char* state) {
  // Opened doors are left inactive, so the object must be switched on before its animator is told
  // to play.
  if (!Owner()->ActiveSelf()) Owner()->SetActive(true);
  if (engine::Animator* doors = animator.Get()) doors->Play(state);
}

void DoorsHud::Open() {
  if (!_closed) return;
  Play(OpenState);
  _closed = false;
}

void DoorsHud::Close() {
  if (_closed) return;
  Play(ClosedState);
  _closed = true;
}

void DoorsHud::OnOpenCompleted() { Owner()->SetActive(false); }

void DoorsHud::OnAnimationEvent(const std::string& function) {
  if (function == "OnOpenCompleted") OnOpenCompleted();
}

// Stat icons.

namespace {

constexpr std::array<const char*, 22> StatNames = {
    "Health",     "MovementSpeed",     "Armor",            "MagicResistance", "DamageMelee", "DamageMagic",   "Cooldown",      "Range",
    "Speed",      "DamageRanged",      "AttackSpeedRanged", "AttackSpeedMelee", "DamageType", "Cost",          "AreaOfEffect",  "AreaDamage",
    "NumberOfUnits", "Duration",       "Buff",             "Debuff",          "DamageOverTime", "Chance",
};

StatType ReadStatType(const nlohmann::json& value, const std::string& where) {
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    // Numbers 0 to 21 are accepted; 22 or -1 falls through to the throw below, as does an unknown
    // name.
    if (number >= 0 && number < static_cast<std::int64_t>(StatNames.size())) return static_cast<StatType>(number);
  } else if (value.is_string()) {
    for (std::size_t i = 0; i < StatNames.size(); ++i) {
      if (value.get<std::string>() == StatNames[i]) return static_cast<StatType>(i);
    }
  }
  throw std::invalid_argument("StatIconsConfiguration " + where + ": unknown stat type " + value.dump());
}

}  // namespace

std::string StatTypeName(StatType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < StatNames.size() ? StatNames[index] : std::string();
}

StatIconsConfiguration& StatIconsConfiguration::Global() {
  static StatIconsConfiguration configuration;
  return configuration;
}

StatIconsConfiguration StatIconsConfiguration::FromJson(const nlohmann::json& document) {
  if (!document.is_object()) throw std::invalid_argument("StatIconsConfiguration: expected an object");
  StatIconsConfiguration configuration;
  // A document without this key gives an empty table and is not an error.
  const nlohmann::json entries = document.value("configByType", nlohmann::json::array());
  if (!entries.is_array()) throw std::invalid_argument("StatIconsConfiguration: configByType must be an array");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const nlohmann::json& entry = entries[i];
    const std::string where = "entry " + std::to_string(i);
    if (!entry.is_object() || !entry.contains("type")) throw std::invalid_argument("StatIconsConfiguration " + where + ": expected {type, sprite}");
    const nlohmann::json sprite = entry.value("sprite", nlohmann::json(""));
    if (!sprite.is_string()) throw std::invalid_argument("StatIconsConfiguration " + where + ": the sprite must be a name");
    configuration.configByType.push_back({ReadStatType(entry["type"], where), sprite.get<std::string>()});
  }
  return configuration;
}

void StatIconsConfiguration::LoadFile(const std::filesystem::path& path) {
  // FromJson builds a whole new table before the assignment, so an error part-way leaves the
  // present one untouched.
  try {
    *this = FromJson(engine::ReadJsonFile(path));
  } catch (const std::exception& error) {
    engine::Logger::LogError("Stat icons not loaded from " + path.string() + ": " + error.what());
  }
}

std::string StatIconsConfiguration::GetSprite(StatType type) const {
  for (const StatIconConfig& config : configByType) {
    if (config.type == type) return config.sprite;
  }
  return {};
}

}  // namespace client
