/*
 * Exercises the backend through the client-side provider, waiting on each request with Await and
 * checking both the accepted answers and the refusals. The first test carries one account through
 * deck, match, chest, reward, shop and event calls, so later sections spend what earlier ones
 * earned and their order matters. The second test isolates one rule, how the pick for a card
 * choice is matched, and signs up a separate player for each case. Both get their players from the
 * fixture's SignUp and pass the token it returns with their calls.
 */
#include <gtest/gtest.h>

#include "client/backend/RoutesUrl.h"
#include "client/backend/Utils.h"
#include "services/backend/Game.h"
#include "services/backend/Seed.h"
#include "tests/services/backend/BackendFixture.h"

namespace backend_tests {
namespace {

using namespace backend;
using R = RoutesUrl;

// Adds the server's response and the error context to a failed check, since a bare status mismatch
// would not tell which call went wrong or why. The message operands are evaluated only on failure,
// so a passing request written directly in the argument is sent once. It is built on EXPECT, so
// the test carries on afterwards; results that are dereferenced without a guard need an ASSERT
// instead.
#define EXPECT_OK(result) EXPECT_EQ((result).status, ResultType::Success) << (result).error.response << " @ " << (result).error.context

// One long scenario on a single account. Expected totals build up from section to section, so
// adding, removing or moving a call that changes gold, gems, trophies, tokens or scrolls means
// recomputing the numbers further down.
TEST_F(BackendTest, EveryRouteAnswersAfterSignUp) {
  Player p = SignUp("player-1");
  ASSERT_FALSE(p.UserId.empty());
  // A reference to the answer received at sign-up. It is a snapshot: matches, level-ups and
  // purchases made below do not show in it, which is why later checks read the account again with
  // User(p) or a new log-in.
  const auto& login = p.Login;
  EXPECT_EQ(login.cards->size(), 8u) << "the starter cards: a hero, three spells, four towers";
  ASSERT_EQ(login.userDecks->size(), 1u);
  EXPECT_EQ(login.userDecks->front().referenceCardIds->size(), 8u);
  EXPECT_EQ(login.userSettings->userName, "Player");
  EXPECT_EQ(Await(provider.LoginByPlayerId(R::USERS_POST_BY_PLAYER_ID, p.Auth, p.Token)).loginData->user->token,
            p.Login.user->token) << "the log-in answers the live token";

  // Catalogues and settings.
  const auto admin = Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, p.Token));
  EXPECT_OK(admin);
  EXPECT_EQ(admin.adminSettings->version, "1");
  EXPECT_OK(Await(provider.GetUserActionsByUser(R::USER_ACTIONS_GET_BY_USER_ID, p.Token)));
  const auto references = Await(provider.GetCardReferences(R::CARDREFS_GET_ALL, p.Token));
  EXPECT_OK(references);
  EXPECT_EQ(references.cardsReferencesData->cardReference->size(), 15u) << "every card names a content asset";
  // Expected asset ids are computed from the battle content directory rather than written as
  // literals, so the catalogue and the content must agree. A missing key makes at() throw, which
  // fails the test.
  const auto contentIds = services::CardAssetIds(BATTLE_CONTENT_DIR);
  const auto archer = references.cardsReferencesData->GetCardReference("card-archer");
  // The lookup result is tested with ASSERT because the next line dereferences it.
  ASSERT_TRUE(archer);
  EXPECT_EQ(archer->GetAssetId(), contentIds.at("towers/archer"));
  const auto knight = references.cardsReferencesData->GetCardReference("card-knight");
  ASSERT_TRUE(knight);
  EXPECT_EQ(knight->GetAssetId(), contentIds.at("heroes/knight"));
  EXPECT_OK(Await(provider.GetCardRewards(R::CARD_REWARDS_GET_ALL, p.Token)));
  EXPECT_EQ(Await(provider.GetCardRewardById(R::CARD_REWARDS_GET_BY_ID, p.Token, "card-reward-archer")).CardRewardsData->Amount, 5);
  EXPECT_OK(Await(provider.GetAllCardsRequirements(R::CARD_REQUIREMENTS_GET_ALL, p.Token)));
  EXPECT_OK(Await(provider.GetAllCardRequirementConfig(R::CARD_REQUIREMENT_CONFIG_GET_ALL, p.Token)));

  // The level-up GET changes state.
  std::string archerCard;
  // The level-up route takes the id of the player's own card, not the catalogue id, so the owned
  // archer is looked up by its reference first. If no starter card matched, archerCard would stay
  // empty.
  for (const auto& card : *login.cards) {
    if (card.referenceCardId == "card-archer") archerCard = *card._id;
  }
  const auto levelled = Await(provider.LevelUpCardById(R::LOGIC_LEVEL_UP_CARD_BY_ID, p.Token, archerCard));
  EXPECT_OK(levelled);
  EXPECT_EQ(levelled.levelUpData->cardData->level, 2);
  EXPECT_EQ(levelled.levelUpData->user->gold, 180);
  // The same request succeeded a moment ago. The first level-up used up the copies, so the repeat
  // is refused even though nothing in the call differs.
  EXPECT_EQ(Await(provider.LevelUpCardById(R::LOGIC_LEVEL_UP_CARD_BY_ID, p.Token, archerCard)).error.code,
            ErrorCode::ValidationError) << "copies short";

  // Decks.
  EXPECT_EQ(Await(provider.GetDeckByPlayerId(R::DECKS_GET_BY_ID, p.Token, p.UserId)).decksData->userDecks->size(), 1u);
  DeckData deck;
  // Despite the field's name, these are the _id values of cards the player owns, not catalogue ids
  // such as card-archer. The matches below reuse the same two ids.
  deck.referenceCardIds = std::vector<std::string>{(*login.cards)[0]._id.value(), (*login.cards)[1]._id.value()};
  deck.name = "Second";
  deck.userId = p.UserId;
  const auto created = Await(provider.CreateNewDeck(R::DECKS_POST_NEW, p.Token, deck));
  EXPECT_OK(created);
  // Edits go to a copy of the deck the server returned, not to the local deck, so the update
  // carries whatever the server filled in.
  DeckData saved = *created.userDeck;
  saved.name = "Renamed";
  saved.activeDeck = true;
  const auto edited = Await(provider.SetDeck(R::DECKS_PUT, p.Token, saved));
  EXPECT_OK(edited);
  EXPECT_EQ(edited.userDeck->name, "Renamed");
  // An id the player does not own makes the whole update fail. Only saved is altered; deck keeps
  // its two valid cards for the match loop.
  saved.referenceCardIds->push_back("not-my-card");
  EXPECT_EQ(Await(provider.SetDeck(R::DECKS_PUT, p.Token, saved)).error.code, ErrorCode::ValidationError);

  // Three won matches with three stars each.
  for (int i = 0; i < 3; ++i) {
    // One id ties together the four calls of a match: pre-battle post, pre-battle read, start and
    // end. It differs on each pass, giving photon-0 to photon-2, so the three matches stay
    // separate.
    const std::string photon = "photon-" + std::to_string(i);
    EXPECT_OK(Await(provider.PostPreBattleByUserID(R::MATCH_GET_PRE_BATTLE_BY_USER, p.Token, photon, "bot", "arena-1",
                                                   "TROPHYROAD", "", "", *deck.referenceCardIds)));
    EXPECT_OK(Await(provider.GetPreBattleByMatchID(R::MATCH_GET_PRE_BATTLE, p.Token, photon)));
    EXPECT_OK(Await(provider.StartNewMatch(R::MATCH_POST_NEW_MATCH, photon, p.UserId, *deck.referenceCardIds, "arena-1",
                                           true, 100, 0, "TROPHYROAD", std::nullopt, std::nullopt, p.Token)));
    EndMatchData end;
    end.userId = p.UserId;
    end.idPhoton = photon;
    end.win = "true";
    // Each of the three flags is worth one star, hence the 3 expected below. The win itself is
    // sent as the text "true", not as a bool.
    end.survivor = end.blitz = end.slayer = true;
    const auto ended = Await(provider.EndMatch(R::MATCH_POST_END_MATCH, end, p.Token));
    EXPECT_OK(ended);
    EXPECT_EQ(ended.matchResult->stars, 3);
    EXPECT_EQ(ended.matchResult->match->trophies, 30);
    EXPECT_EQ(ended.matchResult->match->rewardsWin->size(), 1u);
  }
  const auto user = User(p);
  // Totals after the loop: 3 matches at 30 trophies give 90, and 3 matches at 3 stars give 9. The
  // trophy road checks below depend on the 90.
  EXPECT_EQ(user.trophies, 90);
  EXPECT_EQ(user.stars, 9);

  // Chests.
  const auto chests = Await(provider.GetChestsRewardByArena(R::URL_CHEST_BY_ARENA, p.Token));
  EXPECT_OK(chests);
  EXPECT_EQ(chests.chestsRewardResult->chestsRewards->size(), 3u);
  // Logs in again because the sign-up snapshot predates the matches and cannot hold the chests won
  // in them. The ASSERT below protects the front() call.
  const auto lastMatch = Await(provider.LoginByPlayerId(R::USERS_POST_BY_PLAYER_ID, p.Auth, p.Token));
  ASSERT_FALSE(lastMatch.loginData->userChests->empty());
  const std::string wonChest = *lastMatch.loginData->userChests->front()._id;
  EXPECT_OK(Await(provider.GetChestById(R::URL_GET_CHEST_BY_ID, p.Token, wonChest)));
  const auto opened = Await(provider.OpenChest(R::URL_OPEN_CHEST, p.Token, wonChest, p.UserId));
  EXPECT_OK(opened);
  EXPECT_FALSE(opened.rewardData->cardRewards->empty());
  EXPECT_EQ(Await(provider.OpenChest(R::URL_OPEN_CHEST, p.Token, wonChest, p.UserId)).error.code, ErrorCode::ValidationError)
      << "opened once";
  EXPECT_OK(Await(provider.GetChestRewardById(R::URL_GET_CHEST_REWARD_BY_ID, p.Token, "chest-silver")));
  EXPECT_OK(Await(provider.GetChestRewards(R::CHESTS_REWARDS_GET_ALL, p.Token)));
  EXPECT_OK(Await(provider.OpenChest(R::URL_OPEN_CHEST_STARS, p.Token)));
  EXPECT_OK(Await(provider.OpenChest(R::URL_OPEN_CHEST_BRAVERY, p.Token)));
  // The bravery chest opens once and is refused straight after, so the two calls must stay in this
  // order.
  EXPECT_EQ(Await(provider.OpenChest(R::URL_OPEN_CHEST_BRAVERY, p.Token)).error.code, ErrorCode::ValidationError);
  // Has to run before the gem purchase: with 20 gems against a price of 30 it fails here, and the
  // same call succeeds once offer-gems has been bought.
  const auto early = Await(provider.UnlockChestCycle(R::UNLOCK_CHEST_CYCLE, p.Token));
  EXPECT_EQ(early.error.code, ErrorCode::NotEnoughGems) << "30 gems asked, 20 held";
  EXPECT_OK(Await(provider.FormChestsToUser(R::FORM_CHESTS_TO_USER, p.Token, p.UserId)));
  EXPECT_EQ(Await(provider.FormChestsToUser(R::FORM_CHESTS_TO_USER, p.Token, p.UserId)).error.code, ErrorCode::ValidationError);

  // Roads.
  EXPECT_EQ(Await(provider.GetArenaTrophyRoad(R::URL_TROPHY_ROAD_UI, p.Token)).arenasTrophyRoadData->ArenaTrophyRoad->size(), 3u);
  const auto gold = Await(provider.ClaimReward(R::URL_CLAIM_TROPHY_REWARD, p.Token, "trophy-reward-1"));
  EXPECT_OK(gold);
  EXPECT_EQ(gold.rewardData->gold, 100);
  // A refused pick must not use up the reward: the next call claims the same trophy-reward-2 with
  // a card that is on offer.
  EXPECT_EQ(Await(provider.ClaimReward(R::URL_CLAIM_TROPHY_REWARD, p.Token, "trophy-reward-2", "card-goblin-raid")).error.code,
            ErrorCode::ValidationError) << "a card not offered";
  EXPECT_OK(Await(provider.ClaimReward(R::URL_CLAIM_TROPHY_REWARD, p.Token, "trophy-reward-2", "card-fireball")));
  // The account holds 90 trophies from the three matches, short of the 300 asked.
  EXPECT_EQ(Await(provider.ClaimReward(R::URL_CLAIM_TROPHY_REWARD, p.Token, "trophy-reward-3")).error.code,
            ErrorCode::ValidationError) << "300 trophies needed";
  // Counts trophy-reward-1 and trophy-reward-2. The two refused claims leave no entry behind.
  EXPECT_EQ(Await(provider.GetTrophiesRewardsClaimed(R::URL_CLAIMED_TROPHY_REWARDS, p.Token)).reward->reward->size(), 2u);
  EXPECT_OK(Await(provider.GetRoad(R::URL_XP_ROAD_UI, p.Token)));
  EXPECT_OK(Await(provider.ClaimReward(R::URL_CLAIM_XP_REWARD, p.Token, "xp-reward-1")));
  EXPECT_EQ(Await(provider.GetXpRewardsClaimed(R::URL_CLAIMED_XP_REWARDS, p.Token)).Reward->Reward->size(), 1u);

  // Missions.
  const auto missions = Await(provider.GetDailyMissions(R::URL_DAILY_MISSIONS_UI, p.Token));
  EXPECT_OK(missions);
  EXPECT_EQ(missions.dailyMissionsUiData->currentMissions->size(), 3u);
  EXPECT_EQ(Await(provider.PostClaimMission(R::URL_CLAIM_MISSION, p.Token, "mission-login")).claimMissionData->user->dailyTokens, 10);
  // The answer holds the running total, not the amount just claimed: 10 tokens from mission-login
  // plus 20 from mission-win make 30.
  EXPECT_EQ(Await(provider.ClaimManyMissionTokens(R::URL_CLAIM_MANY_MISSION_TOKEN, p.Token, {"mission-win"})).user->user->dailyTokens, 30);
  EXPECT_EQ(Await(provider.ClaimManyMissionTokens(R::URL_CLAIM_MANY_MISSION_TOKEN, p.Token, {"mission-towers"})).error.code,
            ErrorCode::ValidationError) << "not completed";
  EXPECT_OK(Await(provider.ClaimRewardMissionRoad(R::URL_CLAIM_MISSION_ROAD_REWARD, p.Token, "mission-reward-daily-1", "", "Daily")));
  const auto all = Await(provider.ClaimAllRewardMissionRoad(R::URL_CLAIM_ALL_MISSION_ROAD_REWARD, p.Token, {"mission-reward-daily-2"}, "Daily"));
  EXPECT_OK(all);
  // Both levels are checked before front() is read. The 5 scrolls found there count towards the
  // summon balance checked in the events section.
  ASSERT_TRUE(all.rewardsClaimed && !all.rewardsClaimed->rewardsClaimed->empty());
  EXPECT_EQ(all.rewardsClaimed->rewardsClaimed->front().scrolls, 5);

  // Leaderboards.
  const auto board = Await(provider.GetLeaderboardUi(R::URL_LEADERBOARD_UI, p.Token, p.UserId));
  EXPECT_OK(board);
  // Read before player-2 signs up further down, so this test has added no rival account yet.
  EXPECT_EQ(board.leaderboardUiData->currentPositionGlobal, 1);
  EXPECT_OK(Await(provider.GetLeaderboardRewardsUi(R::URL_LEADERBOARD_REWARDS_UI, p.Token, p.UserId)));
  EXPECT_EQ(Await(provider.ClaimLeaderboardRewards(R::URL_LEADERBOARD_CLAIM_REWARD, p.Token)).error.code, ErrorCode::ValidationError);

  // Shop: a real-money offer needs a valid receipt; a limited offer sells once.
  EXPECT_EQ(Await(provider.PostInAppPurchases(R::URL_POST_IN_APP_PURCHASES, p.Token)).inAppPurchasesData->inAppPurchases->size(), 3u);
  EXPECT_OK(Await(provider.PostPurchaseReload(R::URL_POST_IN_APP_PURCHASES_RELOAD, p.Token)));
  EXPECT_OK(Await(provider.GetInAppPurchaseById(R::URL_GET_IN_APP_PURCHASE_BY_ID, p.Token, "offer-gold")));
  // The forged receipt is turned away without blocking the offer, since the next call buys the
  // same offer with a valid one.
  EXPECT_EQ(Await(provider.PostPurchaseConfirmation(R::URL_POST_PURCHASE_CONFIRMATION, p.Token, "offer-gems", "Google", "forged", "")).error.code,
            ErrorCode::ValidationError);
  // The receipt is signed over the store product, gems_small, while the request names the offer,
  // offer-gems. The backend has to match the two for the purchase to pass.
  const auto gems = Await(provider.PostPurchaseConfirmation(R::URL_POST_PURCHASE_CONFIRMATION, p.Token, "offer-gems", "Google",
                                                            services::SignReceipt(ReceiptKey, "gems_small", "t-1"), ""));
  EXPECT_OK(gems);
  // The balance in the answer is compared with a fresh read of the account. This must come before
  // the chest cycle is unlocked, which costs gems.
  EXPECT_EQ(gems.purchaseConfirmationData->user->gems, User(p).gems);
  EXPECT_OK(Await(provider.UnlockChestCycle(R::UNLOCK_CHEST_CYCLE, p.Token)));
  const auto bought = Await(provider.PostPurchaseConfirmation(R::URL_POST_PURCHASE_CONFIRMATION, p.Token, "offer-chest", "Google", "", ""));
  EXPECT_OK(bought);
  // Guards the front() call below. The bought chest is opened through the purchase route, not the
  // one used for the chest won in a match.
  ASSERT_EQ(bought.purchaseConfirmationData->chests->size(), 1u);
  EXPECT_OK(Await(provider.OpenChest(R::URL_OPEN_CHEST_PURCHASE, p.Token, *bought.purchaseConfirmationData->chests->front()._id, p.UserId)));
  EXPECT_EQ(Await(provider.PostPurchaseConfirmation(R::URL_POST_PURCHASE_CONFIRMATION, p.Token, "offer-chest", "Google", "", "")).error.code,
            ErrorCode::ValidationError) << "limit of one";

  // Events.
  EXPECT_OK(Await(provider.GetEventsUi(R::URL_EVENTS_UI, p.Token, p.UserId)));
  // The last argument is the number of summons: 3 give 3 cards and move the event progress to 3.
  const auto summon = Await(provider.PostPlaySummon(R::URL_EVENTS_PLAY_SUMMON, p.Token, "event-summon", 3));
  EXPECT_OK(summon);
  EXPECT_EQ(summon.playSummonData->rewards->cards->size(), 3u);
  EXPECT_EQ(summon.playSummonData->userProgress->progress, 3);
  EXPECT_OK(Await(provider.PostPlaySummon(R::URL_EVENTS_PLAY_SUMMON, p.Token, "event-summon", 10)));
  EXPECT_EQ(User(p).summonScrolls, 2) << "10 at the start, 5 from the mission road, 13 spent";
  // Two scrolls are left after 10 + 5 - 3 - 10, so a further summon of 3 is refused.
  EXPECT_EQ(Await(provider.PostPlaySummon(R::URL_EVENTS_PLAY_SUMMON, p.Token, "event-summon", 3)).error.code,
            ErrorCode::ValidationError) << "scrolls short";

  // Feedback, disconnect notice, data deletion.
  EXPECT_OK(Await(provider.PostRateUs(R::URL_POST_RATE_US, p.Token, "nice")));
  EXPECT_OK(Await(provider.NotifyUserDisconnect(R::URL_NOTIFY_USER_DISCONNECT, p.Token, false)));
  EXPECT_FALSE(Await(provider.GetPrivacyFrameworkUserStatus(R::URL_GET_PRIVACY_FRAMEWORK_USER_STATUS, p.Token)).userData->deletionInProgress);
  // Deletion only becomes pending here: the token still works for the status read and for the
  // cancel. The cancel comes before the remaining sections, which go on using the account.
  EXPECT_OK(Await(provider.DeletePrivacyFrameworkAllInfo(R::URL_DELETE_PRIVACY_FRAMEWORK_ALL_INFO, p.Token)));
  EXPECT_TRUE(Await(provider.GetPrivacyFrameworkUserStatus(R::URL_GET_PRIVACY_FRAMEWORK_USER_STATUS, p.Token)).userData->deletionInProgress);
  EXPECT_OK(Await(provider.PostPrivacyFrameworkCancelDeletion(R::URL_POST_PRIVACY_FRAMEWORK_CANCEL_DELETION, p.Token)));

  // Settings, another account, refresh and switch.
  UserSettingsData settings = *login.userSettings;
  settings.acceptedTerms = true;
  const auto set = Await(provider.SetUserSettings(R::SETTINGS_PUT_EDIT, p.Token, settings));
  EXPECT_OK(set);
  EXPECT_TRUE(set.userSettings->settings->acceptedTerms);
  Player other = SignUp("player-2", Authentication::IdentityProvider::Google);
  // The caller's own player id goes first. With the ids swapped, the request below is answered as
  // not found.
  const auto compared = Await(provider.PostUserCompareByPlayerId(R::USERS_POST_COMPARE_BY_PLAYERID, p.Token, "player-1", "player-2"));
  EXPECT_OK(compared);
  EXPECT_FALSE(compared.userCompareData->user1->token.has_value());
  EXPECT_EQ(compared.userCompareData->user1->gems, User(p).gems) << "the caller's own record is whole";
  EXPECT_EQ(compared.userCompareData->user2->_id, other.UserId);
  EXPECT_EQ(compared.userCompareData->user2->gold, 0) << "another player's balances are not shown";
  EXPECT_EQ(Await(provider.PostUserCompareByPlayerId(R::USERS_POST_COMPARE_BY_PLAYERID, p.Token, "player-2", "player-1")).error.response,
            R"(HTTP/1.1 404 Not Found {"msg":"not found"})");
  // A foreign user id yields the Unknown code rather than ValidationError, so the answer does not
  // confirm that the account exists.
  EXPECT_EQ(Await(provider.GetUserSettings(R::USER_SETTINGS_GET, p.Token, other.UserId)).error.code, ErrorCode::Unknown)
      << "another player's id is not found";
  const auto refreshed = Await(provider.PostRefreshToken(R::USERS_POST_REFRESH_TOKEN, "", p.Auth));
  EXPECT_OK(refreshed);
  // Refreshing issues a new token, unlike the log-in at the top, which returned the live one. The
  // SetPlayerId call below still passes the earlier p.Token and is expected to succeed.
  EXPECT_NE(refreshed.refreshTokenData->user->token, p.Login.user->token);
  // Links a Google identity to the existing account. The sign-up with google-9 further down must
  // then land on the same UserId instead of creating a new account.
  const AuthData google{"google-9", testidentity::Mint("google-9", "google"), Authentication::IdentityProvider::Google};
  const auto switched = Await(provider.SetPlayerId(R::USERS_PUT_SET_PLAYER_ID, p.Token, google, "player-1", false));
  EXPECT_OK(switched);
  EXPECT_EQ(switched.loginData->user->googleId, "google-9");
  EXPECT_EQ(SignUp("google-9").UserId, p.UserId) << "a known player id signs in to its account";

  // Runs last so that the lines logged by the calls above are covered. The lock is held for the
  // whole scan, so a writer using the same mutex cannot change the list under the loop.
  std::lock_guard lock(logMutex);
  for (const auto& line : log) {
    EXPECT_EQ(line.find(p.Login.user->token.value()), std::string::npos) << "no token is logged: " << line;
  }
}

}  // namespace
// A pick may name either the option's card-reward id or the card itself, and both must grant the
// card. An id of either kind that the reward does not offer is refused, as is an empty pick.
TEST_F(BackendTest, ACardChoiceIsPickedByItsOptionsCardRewardIdOrItsCard) {
  struct Case {
    const char* pick;
    const char* card;  // the card given; none: refused
  };
  const Case cases[] = {
      {"choice-archer", "card-archer"},  // the option's card-reward id, as the client sends it
      {"card-fireball", "card-fireball"},
      {"choice-goblin-raid", nullptr},
      {"card-goblin-raid", nullptr},
      {"", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own account, picker-0 upwards, so a reward claimed in one case cannot
    // affect the next. No match is played first, so trophy-reward-2 has to be claimable by a new
    // player.
    Player p = SignUp("picker-" + std::to_string(n++));
    const auto claim = Await(provider.ClaimReward(R::URL_CLAIM_TROPHY_REWARD, p.Token, "trophy-reward-2", c.pick));
    // Refused cases end here, because a failed claim has no reward data to inspect.
    if (c.card == nullptr) {
      EXPECT_EQ(claim.error.code, ErrorCode::ValidationError) << c.pick;
      continue;
    }
    // ASSERT leaves the whole test, so a failure here also skips the remaining cases. The pick is
    // printed to tell which case it was.
    ASSERT_EQ(claim.status, ResultType::Success) << c.pick << ": " << claim.error.response;
    ASSERT_TRUE(claim.rewardData && claim.rewardData->cardRewards && !claim.rewardData->cardRewards->empty()) << c.pick;
    // A missing card id becomes an empty string, which shows up as a mismatch rather than an
    // exception. For choice-archer the expected value is card-archer: the granted card, not the
    // option's id.
    EXPECT_EQ(claim.rewardData->cardRewards->front().referenceCardId.value_or(""), c.card) << c.pick;
  }
}

}  // namespace backend_tests
