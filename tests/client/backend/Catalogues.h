#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/backend/XpRoadDataManager.h"
#include "tests/client/backend/AccountsFixture.h"

namespace backend_tests {

// The routes of the four static catalogues the local catalogue file keeps.
inline const std::vector<std::string> CatalogueRoutes = {
    backend::RoutesUrl::CARD_REQUIREMENT_CONFIG_GET_ALL, backend::RoutesUrl::CARDREFS_GET_ALL,
    backend::RoutesUrl::URL_TROPHY_ROAD_UI, backend::RoutesUrl::URL_XP_ROAD_UI};

// Fetches the four catalogues through their managers, as the log-in does when they are missing.
inline void FetchCatalogues() {
  using backend::ResultType;
  EXPECT_EQ(Await(backend::CardsDataManager::Instance()->GetCardRequirementConfigAsync())->GetStatus(), ResultType::Success);
  EXPECT_EQ(Await(backend::CardsDataManager::Instance()->GetCardReferencesAsync())->GetStatus(), ResultType::Success);
  EXPECT_EQ(Await(backend::TrophyRoadDataManager::Instance()->GetArenaTrophyRoadAsync())->GetStatus(), ResultType::Success);
  EXPECT_EQ(Await(backend::XpRoadDataManager::Instance()->GetXpRoadAsync())->GetStatus(), ResultType::Success);
}

// Whether each catalogue is installed, in CatalogueRoutes' order.
inline std::vector<bool> CataloguesInstalled() {
  return {backend::CardsDataManager::Instance()->GetCardRequirementConfigData() != nullptr,
          backend::CardsDataManager::Instance()->GetCardReferencesData() != nullptr,
          backend::TrophyRoadDataManager::Instance()->GetTrophyRoadData() != nullptr,
          backend::XpRoadDataManager::Instance()->GetXpRoadData() != nullptr};
}

// The backend's request lines ("GET /route status") of the catalogue routes.
inline int CatalogueRequests(std::mutex& mutex, const std::vector<std::string>& log) {
  std::lock_guard lock(mutex);
  int count = 0;
  for (const auto& line : log) {
    for (const auto& route : CatalogueRoutes) {
      if (line.rfind("GET /" + route + " ", 0) == 0) ++count;
    }
  }
  return count;
}

}  // namespace backend_tests
