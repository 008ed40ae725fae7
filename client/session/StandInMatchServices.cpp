#include "client/session/StandInMatchServices.h"

#include <fmt/format.h>

#include "platform/engine/Logger.h"

namespace client {

namespace {

void Record(std::string call) {
  engine::Logger::Log("stand-in, not carried out: " + call);
  StandInMatchServiceCalls().push_back(std::move(call));
}

}  // namespace

std::vector<std::string>& StandInMatchServiceCalls() {
  static std::vector<std::string> calls;
  return calls;
}

void StandInIngameAnalytics::OnMatchStart() { Record("IngameAnalyticsSystem::OnMatchStart()"); }
void StandInIngameAnalytics::OnMatchEnd(bool win) { Record(fmt::format("IngameAnalyticsSystem::OnMatchEnd({})", win)); }
void StandInIngameAnalytics::OnMatchEndCompleted(const std::string& reason, bool isTutorial) {
  Record(fmt::format("IngameAnalyticsSystem::OnMatchEndCompleted({}, {})", reason, isTutorial));
}
void StandInIngameAnalytics::StageDrawLog(const std::string& matchId) { Record("AnalyticsBridge::StageDrawLog(" + matchId + ")"); }

void StandInAnalyticsDataCollector::AddMatchWinned() { Record("AnalyticsDataCollector::AddMatchWinned()"); }
void StandInAnalyticsDataCollector::AddMatchDefeated() { Record("AnalyticsDataCollector::AddMatchDefeated()"); }
void StandInAnalyticsDataCollector::SetLivesAtSixthWave(std::int32_t lives) {
  Record(fmt::format("AnalyticsDataCollector::SetLivesAtSixthWave({})", lives));
}

void StandInSpotlight::Show(engine::Vector3 position, float innerRadius, float outerRadius) {
  Record(fmt::format("SpotlightPosition::Show({}, {}, {}, {})", position.x, position.y, innerRadius, outerRadius));
}
void StandInSpotlight::Hide() { Record("SpotlightPosition::Hide()"); }

}  // namespace client
