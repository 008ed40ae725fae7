#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace backend {

// Notices rewards that became available or were taken on the trophy road, the experience road
// and the star chest cycle since it last looked, and reports them as item flows. What it
// already reported is kept in the local save game, so a restart reports nothing new.
class MetaAnalyticsCollectorSystem {
 public:
  // Chest view closed: one more chest opened for the data collector.
  static void OnChestViewClosed();
  // Experience added: the amount becomes the data collector's experience earned.
  static void OnXpAdded(std::int32_t amount);

  // A newly available reward as "source" (with its cards), a taken one as "sink".
  void CheckTrophyRoad();
  // A newly reached chest of the experience road as a "Level Up Chest" source.
  void CheckXpRoad();
  // The star chest on offer now, once per chest id.
  void CheckStarCycle();

 private:
  std::vector<std::string> _trophyRoadAvailableChests;
  std::vector<std::string> _trophyRoadSavedChests;
  std::vector<std::string> _xpRoadAvailableRewards;
  std::vector<std::string> _xpRoadSavedRewards;
  std::string _starSystemSavedChest;
};

}  // namespace backend
