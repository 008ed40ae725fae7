// A player's first two runs through the data managers on the in-process backend: what the
// first run changes stays on the backend and in "Savegame", and the second run, under the same
// admin-settings version, takes the catalogues from "SavegameLocalData" without asking for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManagerLocalCache.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "tests/client/backend/Catalogues.h"
#include "tests/client/backend/RewardsFixture.h"

namespace backend_tests {
namespace {

using namespace backend;

class AccountsEndToEndTest : public RewardsTest {
 protected:
  static CardsDataManager& Cards() { return *CardsDataManager::Instance(); }
  static SettingsDataManager& Settings() { return *SettingsDataManager::Instance(); }

  // What the log-in installs from its answer, then its default data: the admin settings, the
  // action lists and the catalogues (from the local file when its version matches).
  void LogIn(const LoginData& login) {
    DataManagerBase::SetUserData(*login.user, std::nullopt);
    Settings().SetUserSettings(login.userSettings);
    auto decks = std::make_shared<DecksData>();
    decks->userDecks = login.userDecks;
    Cards().SetDecksData(decks);
    Cards().SetCardsData(login.cards);
    ASSERT_EQ(Await(Settings().GetAdminSettingsAsync())->GetStatus(), ResultType::Success);
    ASSERT_EQ(Await(Settings().GetUserActionsAsync())->GetStatus(), ResultType::Success);
    DataManagerLocalCache::LoadLocalData();
    if (CataloguesInstalled() != std::vector<bool>(4, true)) {
      FetchCatalogues();
      DataManagerLocalCache::SaveLocalData();
    }
  }
  int CatalogueRequests() { return backend_tests::CatalogueRequests(logMutex, log); }
};

TEST_F(AccountsEndToEndTest, ARunsChangesSurviveARestartAndTheCataloguesComeFromTheLocalFile) {
  // First run: the sign-up through the provider; its first login resets the day's sessions.
  SaveGameManager::SetSessionsInDay(5);
  const Player p = SignUp("e2e-player");
  ASSERT_TRUE(p.Login.user);
  LogIn(p.Login);
  EXPECT_EQ(SaveGameManager::GetSessionsInDay(), 1) << "the first-login reset";
  EXPECT_EQ(CatalogueRequests(), 4) << "a first start fetches the four catalogues";
  EXPECT_EQ(SaveGameManager::settingsVersion, "1");

  // A second deck, saved and selected.
  DeckData deck = *Cards().GetDeck(0);
  deck._id.reset();
  deck.name = "Second";
  std::reverse(deck.referenceCardIds->begin(), deck.referenceCardIds->end());
  const auto created = Await(Cards().CreateNewDeck(deck, 1));
  ASSERT_EQ(created.status, ResultType::Success) << created.error.response;
  Cards().SetSelectedDeckSlot(1);
  const std::vector<std::string> savedDeck = *deck.referenceCardIds;

  // A card levelled.
  const auto owned = *Cards().GetCards();
  const auto common = std::find_if(owned.begin(), owned.end(), [](const CardData& c) { return c.rarity == MetagameCard::CardRarity::COMMON; });
  ASSERT_NE(common, owned.end());
  const std::string levelled = *common->_id;
  const std::int32_t levelBefore = common->level;
  const auto levelUp = Await(Cards().LevelUpCardById(levelled));
  ASSERT_EQ(levelUp.status, ResultType::Success) << levelUp.error.response;

  // A chest won in a match and opened.
  WinMatches(p, 1);
  const auto chests = OwnedChests(p);
  ASSERT_FALSE(chests.empty());
  const auto opened = Await(ChestsDataManager::Instance()->OpenChest(*chests.front()._id));
  ASSERT_EQ(opened.status, ResultType::Success) << opened.error.response;

  // A trophy-road reward claimed; the screen's last-seen values go to the save game.
  const auto claimed = Await(TrophyRoadDataManager::Instance()->ClaimReward("trophy-reward-1", true, nullptr));
  ASSERT_EQ(claimed.status, ResultType::Success) << claimed.error.response;
  const std::int32_t trophies = DataManagerBase::GetUserData()->trophies;
  const Text arena = DataManagerBase::GetUserData()->currentArena;
  TrophyRoadDataManager::Instance()->SetTrophiesSinceLastOpenedMenu(trophies);
  TrophyRoadDataManager::Instance()->SetArenaSinceLastOpenedMenu(arena);
  const std::int32_t gold = DataManagerBase::GetUserData()->gold;

  // Second run: a new world over the same folder, signed in with the stored session.
  RestartWorld();
  SaveGameManager::settingsVersion.reset();
  EXPECT_EQ(SaveGameManager::LoadSelectedDeckSlot(), 1);
  EXPECT_EQ(SaveGameManager::GetSessionsInDay(), 1);
  EXPECT_EQ(SaveGameManager::GetTrophiesSinceLastOpenedMainMenu(), trophies);
  EXPECT_EQ(SaveGameManager::GetArenaSinceLastOpenedMainMenu(), arena);
  const auto login = Await(provider.LoginByPlayerId(RoutesUrl::USERS_POST_BY_PLAYER_ID, p.Auth, DataManagerBase::GetToken()));
  ASSERT_EQ(login.status, ResultType::Success) << "the stored session: " << login.error.response;
  const int fetchedBefore = CatalogueRequests();
  LogIn(*login.loginData);
  EXPECT_EQ(CataloguesInstalled(), std::vector<bool>(4, true));
  EXPECT_EQ(CatalogueRequests(), fetchedBefore) << "no catalogue request under the same version";

  // The backend kept the run's changes.
  EXPECT_EQ(Cards().GetSelectedDeckSlot(), 1);
  ASSERT_TRUE(Cards().GetDeck(1));
  EXPECT_EQ(*Cards().GetDeck(1)->referenceCardIds, savedDeck);
  const auto cards = *Cards().GetCards();
  const auto card = std::find_if(cards.begin(), cards.end(), [&](const CardData& c) { return c._id == levelled; });
  ASSERT_NE(card, cards.end());
  EXPECT_EQ(card->level, levelBefore + 1);
  EXPECT_EQ(DataManagerBase::GetUserData()->gold, gold);
  const auto actions = Settings().GetUserActions();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(*actions->trophyRoadRewardsClaimed, std::vector<std::string>{"trophy-reward-1"});
  const auto stillOwned = OwnedChests(p);
  EXPECT_TRUE(std::none_of(stillOwned.begin(), stillOwned.end(), [&](const ChestData& c) { return c._id == chests.front()._id; }))
      << "the opened chest is gone";
}

}  // namespace
}  // namespace backend_tests
