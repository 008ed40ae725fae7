/*
 * Looks up one skill setting through the tower's settings asset, with a bounds check.
 */
#include "simulation/targeting/TowerSkills.h"

#include <cstddef>

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedAssets.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

const UnlockableSkillSettings* UnlockableSkillOf(const Frame& frame, const TowerFields& tower, std::int32_t index) {
  const TowerSettings* settings = frame.Assets().Get<TowerSettings>(tower.TowerSettings);
  // With three skills, 0 to 2 pass, and -1 or 3 give null.
  if (settings == nullptr || index < 0 || static_cast<std::size_t>(index) >= settings->UnlockableSkillSettings.size()) {
    return nullptr;
  }
  // Points into the asset's own list, so the pointer must not outlive the asset.
  return &settings->UnlockableSkillSettings[static_cast<std::size_t>(index)];
}

}  // namespace sim
