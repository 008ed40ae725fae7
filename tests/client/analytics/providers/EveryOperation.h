/*
 * Lists the analytics contract as named calls, so that a test can run a provider through all the
 * operations it is meant to ignore. A test names the operations its provider acts on, CallAllBut
 * makes the remaining calls in list order, and the test then checks that nothing was sent. The
 * names are plain strings that nothing ties to the methods at compile time, so both sides must
 * spell them alike.
 */
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/analytics/IAnalyticsService.h"

namespace providertest {

// Every operation of the analytics contract but IsInitialized, by name, with sample arguments.
inline std::vector<std::pair<std::string, std::function<void(client::IAnalyticsService&)>>> EveryOperation() {
  using S = client::IAnalyticsService;
  // The lambdas that need this capture it by value, because they are called after this function
  // has returned and its locals are gone.
  const client::AnalyticsBalances balances{1, 2, 3, 4};
  // An operation added to the contract needs an entry here, or the tests of ignored operations
  // will pass without ever calling it. The order matters too: InitAnalytics comes first, so when
  // it is not excluded the later calls reach an initialised service. Where an argument is {}, the
  // call passes a default-constructed value, so a provider must cope with empty event data as
  // well.
  return {
      {"InitAnalytics", [](S& s) { s.InitAnalytics(); }},
      {"StartAnalytics", [](S& s) { s.StartAnalytics(10, 20); }},
      {"SetUserId", [](S& s) { s.SetUserId("u1"); }},
      {"SetLanguage", [](S& s) { s.SetLanguage("en"); }},
      {"EventAppOpen", [](S& s) { s.EventAppOpen({}); }},
      {"EventAppClose", [](S& s) { s.EventAppClose(1, 2, 3); }},
      {"EventFinishStage", [](S& s) { s.EventFinishStage({}); }},
      {"EventFinishWave", [](S& s) { s.EventFinishWave({}); }},
      {"EventFirstRun", [](S& s) { s.EventFirstRun(); }},
      {"EventStageDraw", [](S& s) { s.EventStageDraw("m"); }},
      {"EventStartStage", [](S& s) { s.EventStartStage("m", "t", "s", "w", true, 1.5f, 3, 4, {"a"}); }},
      {"EventQuitStage", [](S& s) { s.EventQuitStage("m", "t", "s"); }},
      {"EventReconnectStage", [](S& s) { s.EventReconnectStage("m", "t", "s"); }},
      {"EventEquippedPower", [](S& s) { s.EventEquippedPower("equipped", "t", "s", 1, "p", 0, true); }},
      {"EventEquippedTower", [](S& s) { s.EventEquippedTower("equipped", "t", "s", 1, "p", 0, true); }},
      {"EventEquippedHero", [](S& s) { s.EventEquippedHero("equipped", "t", "s", 1, "h", true); }},
      {"EventSelectedModifier", [](S& s) { s.EventSelectedModifier("t", "s", 1, "m"); }},
      {"EventSpendGoldInTower", [](S& s) { s.EventSpendGoldInTower(5); }},
      {"EventSpendGoldInAttackPower", [](S& s) { s.EventSpendGoldInAttackPower(5); }},
      {"EventTowerUpgraded", [](S& s) { s.EventTowerUpgraded(); }},
      {"EventTowerSkillBought", [](S& s) { s.EventTowerSkillBought(); }},
      {"EventAttackPowerCast", [](S& s) { s.EventAttackPowerCast(); }},
      {"EventFTUE", [](S& s) { s.EventFTUE("step"); }},
      {"EventFTUECompleted", [](S& s) { s.EventFTUECompleted(); }},
      {"EventDeckTutorial", [](S& s) { s.EventDeckTutorial(2); }},
      {"EventFinishStageCard", [](S& s) { s.EventFinishStageCard("c", true, 1, 2, 3); }},
      {"EventFinishStageModifier", [](S& s) { s.EventFinishStageModifier("m", false); }},
      {"EventOnTenMatchesGoal", [](S& s) { s.EventOnTenMatchesGoal(); }},
      {"EventBuildTower", [](S& s) { s.EventBuildTower("c", "s", 1, 2); }},
      {"EventUseSpell", [](S& s) { s.EventUseSpell("c", "s", 1, 2); }},
      {"LogException", [](S& s) { s.LogException({"type", "message", ""}); }},
      {"LogError", [](S& s) { s.LogError("error"); }},
      {"Log", [](S& s) { s.Log("line"); }},
      {"LogNetworkRequest", [](S& s) { s.LogNetworkRequest("http://h/p", "GET", 1, 200, 10); }},
      {"EventXpEarned", [balances](S& s) { s.EventXpEarned("r", 1, 2, 3, "c", 4, "x", balances); }},
      {"EventTrophyProgression", [balances](S& s) { s.EventTrophyProgression("r", 1, "t", 0, 2, 3, "i", 4, balances); }},
      {"EventItemFlow", [balances](S& s) { s.EventItemFlow("r", "source", "f", "sf", "n", 1, "c", "i", balances); }},
      {"EventItemUpgrade", [](S& s) { s.EventItemUpgrade("f", "n", 1, 2, 3); }},
      {"EventCurrencyFlow", [balances](S& s) { s.EventCurrencyFlow("r", "sink", "coins", 1, 2, "c", "i", balances); }},
      {"EventLeaderboard", [](S& s) { s.EventLeaderboard("l", 1, 2, 3, "r"); }},
      {"EventOpenPopup", [](S& s) { s.EventOpenPopup({}); }},
      {"EventChestOpen", [](S& s) { s.EventChestOpen({}); }},
      {"SetConsent", [](S& s) { s.SetConsent({}); }},
      {"EventSceneOpen", [](S& s) { s.EventSceneOpen("Scene"); }},
      {"EventInAppPurchase", [](S& s) { s.EventInAppPurchase({}); }},
      {"EventSendOpinion", [](S& s) { s.EventSendOpinion("text"); }},
      {"EventMetagameTutorial", [](S& s) { s.EventMetagameTutorial({}); }},
      {"EventMissions", [](S& s) { s.EventMissions({}); }},
      {"EventMissionsClaimed", [](S& s) { s.EventMissionsClaimed({}); }},
      {"EventMissionsRewardsClaimed", [](S& s) { s.EventMissionsRewardsClaimed({}); }},
      {"EventUaTracker", [](S& s) { s.EventUaTracker({}); }},
  };
}

// Calls every operation not named in `acting`.
inline void CallAllBut(client::IAnalyticsService& service, const std::set<std::string>& acting) {
  // The list is built anew for each call, so no state carries over between tests. All calls go to
  // the same service in turn, and an exception from one of them ends the run and reaches the test.
  for (const auto& [name, call] : EveryOperation()) {
    // Names are compared exactly. A misspelt name in the set excludes nothing, so the operation it
    // was meant to skip is called and the test's check for silence fails. An empty set calls the
    // whole list.
    if (acting.count(name) == 0) call(service);
  }
}

}  // namespace providertest
