#pragma once

// A tower's unlockable skills, read from its kind (TowerSettings) that the Tower's fields name.

#include <cstdint>

namespace sim {

class Frame;
struct TowerFields;
struct UnlockableSkillSettings;

// The skill at that index of the tower's kind; null when the kind is not found or has no such skill.
[[nodiscard]] const UnlockableSkillSettings* UnlockableSkillOf(const Frame& frame, const TowerFields& tower,
                                                               std::int32_t index);

}  // namespace sim
