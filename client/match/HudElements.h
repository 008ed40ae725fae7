#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// Health and damage are shown to the player as the simulation's values times this.
inline constexpr std::int32_t IngameHealthDisplayMultiplier = 10;

// A health bar of the HUD: a fill scaled across by the shown fraction and a "current/maximum"
// text, both in displayed health (simulation health x 10, rounded up).
class HealthBarHudView : public engine::Component {
 public:
  engine::Ref<engine::Image> healthFill;
  engine::Ref<engine::Text> healthText;

  // Nothing changes while the displayed pair stays the same.
  void UpdateHealth(float current, float max);

  [[nodiscard]] std::int32_t ShownCurrent() const { return _prevCurrentHealth; }
  [[nodiscard]] std::int32_t ShownTotal() const { return _prevTotalHealth; }

 private:
  std::int32_t _prevCurrentHealth = -1;
  std::int32_t _prevTotalHealth = -1;
};

// The animated doors that shut over a HUD button. Placed active they start closed; open, the
// object is left inactive once the opening has played ("Open" calls OnOpenCompleted at its end).
class DoorsHud : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  static constexpr const char* OpenState = "Open";
  static constexpr const char* ClosedState = "Closed";

  engine::Ref<engine::Animator> animator;

  void Open();
  void Close();
  void OnOpenCompleted();
  [[nodiscard]] bool IsClosed() const { return _closed; }
  void OnAnimationEvent(const std::string& function) override;

 protected:
  void Awake() override;

 private:
  void Play(const char* state);
  bool _closed = false;
};

// The stat kinds shown on the info panel and on card screens.
enum class StatType : std::int32_t {
  Health = 0,
  MovementSpeed = 1,
  Armor = 2,
  MagicResistance = 3,
  DamageMelee = 4,
  DamageMagic = 5,
  Cooldown = 6,
  Range = 7,
  Speed = 8,
  DamageRanged = 9,
  AttackSpeedRanged = 10,
  AttackSpeedMelee = 11,
  DamageType = 12,
  Cost = 13,
  AreaOfEffect = 14,
  AreaDamage = 15,
  NumberOfUnits = 16,
  Duration = 17,
  Buff = 18,
  Debuff = 19,
  DamageOverTime = 20,
  Chance = 21,
};

// The name of a kind ("DamageRanged"); empty outside the enumeration.
[[nodiscard]] std::string StatTypeName(StatType type);

// The icon of each stat kind, a client asset:
//   {"configByType": [{"type": "Health", "sprite": "icon_stat_health"}, ...]}
// A type is a kind's name or its number.
class StatIconsConfiguration {
 public:
  struct StatIconConfig {
    StatType type = StatType::Health;
    std::string sprite;
  };
  std::vector<StatIconConfig> configByType;

  // The one the application loads from its settings.
  static StatIconsConfiguration& Global();

  // Throws std::invalid_argument naming the entry for one of the wrong shape.
  [[nodiscard]] static StatIconsConfiguration FromJson(const nlohmann::json& document);
  // Replaces this table with the file's; a file that cannot be read or parsed logs an error and
  // leaves the table as it was.
  void LoadFile(const std::filesystem::path& path);

  // The sprite of the first entry of that type; empty (no sprite) when none.
  [[nodiscard]] std::string GetSprite(StatType type) const;
};

}  // namespace client
