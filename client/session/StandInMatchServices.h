#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace client {

// What the HUD controller tells the match analytics and the tutorial's spotlight before those
// exist: each call is logged as not carried out and recorded in Calls(), nothing else.
struct StandInIngameAnalytics {
  static void OnMatchStart();
  static void OnMatchEnd(bool win);
  static void OnMatchEndCompleted(const std::string& reason, bool isTutorial);
  static void StageDrawLog(const std::string& matchId);
};

struct StandInAnalyticsDataCollector {
  static void AddMatchWinned();
  static void AddMatchDefeated();
  static void SetLivesAtSixthWave(std::int32_t lives);
};

struct StandInSpotlight {
  static void Show(engine::Vector3 position, float innerRadius, float outerRadius);
  static void Hide();
};

// Every stand-in call above, as "Type::Operation(arguments)", in order.
std::vector<std::string>& StandInMatchServiceCalls();

}  // namespace client
