/*
 * Follows account linking from the provider's answer to the player's data on the backend. The
 * fixture records each shell call and callback as a line in shell.steps, so the tests can compare
 * whole sequences and not just end states. Most conflict tests begin with OwnerThenDevice, which
 * leaves a Google account owned by one player and a different guest signed in, then call Google to
 * raise the conflict and Press to answer the chooser. Results are read from the identity client,
 * the cached user data and the services.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/backend/AuthenticationHelper.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DailyMissionsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/MatchDataManager.h"
#include "client/backend/PurchasesDataManager.h"
#include "client/backend/SpecialEventsDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "platform/identity/IdentityClient.h"
#include "platform/identity/ProviderSignIn.h"
#include "tests/client/backend/SessionFixture.h"

namespace backend_tests {
namespace {

using backend::AuthenticationHelper;
using backend::ResultType;

// The linking flow on the loopback services, with the shell recorded: the boxes with their
// text, the conflict chooser with both columns, its hide, and the caller's two callbacks.
class AccountLinkingTest : public SessionTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because InstallChooser wraps the message hook that is in place
    // when it runs.
    SessionTest::SetUp();
    InstallChooser();
  }
  void InstallChooser() {
    auto& hooks = backend::ShellHooks::Get();
    // A copy of the earlier hook, taken before it is replaced. The new hook records the text and
    // passes the call on, so one box leaves two steps: "box" with its text, then "message" with
    // title and button.
    auto box = hooks.showMessage;
    hooks.showMessage = [this, box](const std::string& title, const std::string& text, const std::string& button, bool tap, bool bg) {
      shell.steps.push_back("box " + text);
      return box(title, text, button, tap, bg);
    };
    hooks.showPlayerSwitchAccount = [this](const backend::SwitchAccountChoice& choice) {
      // Kept so that Press can run the chooser's buttons later, as a player would after reading
      // both columns.
      chooser = choice;
      shell.steps.push_back("chooser cloud " + std::to_string(choice.cloudTrophies) + " local " + std::to_string(choice.localTrophies));
    };
    hooks.hidePlayerSwitchAccount = [this] { shell.steps.push_back("hide chooser"); };
  }
  void Google(const std::string& script) {
    registry.identity->GoogleSignInComponent()->SetScript(*identity::ScriptedOutcome::Parse(script));
    // The two callbacks are recorded in the same list as the shell's steps, which lets a test
    // check their order against the overlay and the boxes.
    AuthenticationHelper::SignInWithGoogle([this] { shell.steps.push_back("success"); }, [this] { shell.steps.push_back("error"); });
    Settle();
    Advance(5);
  }
  void Press(bool keepCloud) {
    // Press needs a conflict to have opened the chooser before; until then both buttons are empty
    // functions.
    ASSERT_TRUE(chooser.firstButton && chooser.secondButton);
    (keepCloud ? chooser.firstButton : chooser.secondButton)();
    Settle();
    Advance(5);
  }
  std::string IdentityPlayer() const { return registry.identity->IdentityClient()->PlayerId(); }
  // The owner of g-ann with 40 trophies, then a new guest on this device with 7.
  void OwnerThenDevice() {
    // The owner is signed in, given 40 trophies and linked first. After the log-out the next
    // sign-in makes a new guest, which the check on the two identities confirms. The different
    // trophy counts, 40 and 7, later show whose save was kept.
    ASSERT_EQ(SignedIn(), ResultType::Success);
    owner = IdentityPlayer();
    // The backend's user id is not the identity's player id. Both are remembered, because keeping
    // the local save pairs one player's identity with the other's data.
    ownerUser = *backend::DataManagerBase::GetUserData()->_id;
    SetTrophies(ownerUser, 40);
    Google("account:g-ann");
    ASSERT_EQ(Last(), "success");
    // The next start signs in with the linked identity, which the backend records.
    Login().ClearLogin();
    ASSERT_EQ(SignedIn(), ResultType::Success);
    ASSERT_TRUE(RunUntilDone(Login().LogOut(nullptr)));
    ASSERT_EQ(SignedIn(), ResultType::Success);
    device = IdentityPlayer();
    deviceUser = *backend::DataManagerBase::GetUserData()->_id;
    ASSERT_NE(device, owner);
    SetTrophies(deviceUser, 7);
    // The set-up has recorded steps of its own; a test should see just what it causes itself.
    shell.steps.clear();
    signOuts.clear();
    // Connected last, so the sign-out made during the set-up is not recorded. Each later one notes
    // whether it was asked to clear the local data.
    registry.identity->EventSignOut.Connect({nullptr, {}, [this](const backend::Authentication::Completion&, bool clear) {
                                               signOuts.push_back(clear ? "clear" : "keep");
                                               // What the local data look like when the sign-out is raised.
                                               cachedAtSignOut.push_back(backend::DataManagerBase::GetUserData() != nullptr);
                                             }});
  }
  // Writes the value straight into the backend's user record, without playing for it.
  void SetTrophies(const std::string& userId, int trophies) { ASSERT_TRUE(server->SetUserMember(userId, "trophies", trophies)); }
  // An empty list gives an empty text, so this can be asked before anything was recorded.
  std::string Last() const { return shell.steps.empty() ? "" : shell.steps.back(); }

  backend::SwitchAccountChoice chooser;
  std::string owner, device, ownerUser, deviceUser;
  // One entry for each identity sign-out, "clear" or "keep"; cachedAtSignOut gets its entry at the
  // same moment, so the two lists run in step unless a test clears one alone.
  std::vector<std::string> signOuts;
  std::vector<bool> cachedAtSignOut;
};

TEST_F(AccountLinkingTest, AFreshAccountLinksBehindTheOverlayAndACancelShowsNoBox) {
  ASSERT_EQ(SignedIn(), ResultType::Success);
  const std::string guest = IdentityPlayer();
  struct Case {
    const char* script;
    std::vector<std::string> steps;
  };
  // The order matters: cancel and error leave the guest unlinked, so the last case can still link
  // the same player. On failure the error callback runs while the overlay is up, on success the
  // overlay goes first. A cancel adds no box, while a provider error shows its message.
  const Case cases[] = {
      {"cancel", {"loading", "error", "hide loading"}},
      {"error:offline",
       {"loading", "error", "hide loading", "box ERROR_GOOGLE_ACCESS_TOKEN_DESCRIPTION (Message: offline)",
        "message ERROR_GOOGLE_SIGN_IN_TITLE / BUTTON_ACCEPT tap-outside"}},
      {"account:g-ann", {"loading", "hide loading", "success"}},
  };
  for (const auto& c : cases) {
    shell.steps.clear();
    Google(c.script);
    EXPECT_EQ(shell.steps, c.steps) << c.script;
  }
  // Read from the identity service itself, so the link exists beyond the client's own state.
  EXPECT_EQ(identity->Player(guest)->GoogleId, "g-ann");
  EXPECT_TRUE(registry.identity->IsUserSignedUpWithGoogle());
}

TEST_F(AccountLinkingTest, AnUnverifiedIdTokenIsNeverLinked) {
  ASSERT_EQ(SignedIn(), ResultType::Success);
  const std::string guest = IdentityPlayer();
  shell.steps.clear();
  identity->SetClock(testidentity::UnixNow() - 3600);  // the stand-in issues tokens already expired
  Google("account:g-ann");
  identity->SetClock(0);
  ASSERT_GE(shell.steps.size(), 3u);
  EXPECT_EQ(shell.steps[1], "error");
  EXPECT_EQ(shell.steps[3], "box ERROR_GOOGLE_VALIDATE_TOKEN_DESCRIPTION (Message: the ID token has expired)");
  // The account was free and would have linked with a valid token; the empty id shows that nothing
  // was stored for the guest.
  EXPECT_EQ(identity->Player(guest)->GoogleId, "");
}

TEST_F(AccountLinkingTest, AConflictOpensTheChooserWithTheOwnersSaveAsTheCloudColumn) {
  OwnerThenDevice();
  // This account already belongs to the owner, so signing in from the second player is a conflict
  // and neither callback runs yet.
  Google("account:g-ann");
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"loading", "hide loading", "chooser cloud 40 local 7"}));
  // The player has not chosen yet, so this sign-out must keep the local data; the local column and
  // the keep-local choice depend on them.
  EXPECT_EQ(signOuts, std::vector<std::string>{"keep"});
  EXPECT_FALSE(registry.identity->IsUserSignedIn());
  EXPECT_EQ(chooser.titleKey, "ACCOUNT_CONFLICT_TITLE");
  EXPECT_EQ(chooser.firstButtonKey, "BUTTON_KEEP_CLOUD");
  EXPECT_EQ(chooser.secondButtonKey, "BUTTON_KEEP_LOCAL");
  EXPECT_TRUE(chooser.confirmation);
  EXPECT_EQ(chooser.descriptionAlignment, 514);
}

TEST_F(AccountLinkingTest, KeepCloudClearsTheLocalDataFirstAndMovesTheDeviceToTheOwnersAccount) {
  OwnerThenDevice();
  Google("account:g-ann");
  // The conflict has already recorded a "keep" sign-out. The lists are emptied so that what
  // follows belongs to the choice alone.
  shell.steps.clear();
  signOuts.clear();
  cachedAtSignOut.clear();
  Press(true);
  EXPECT_EQ(signOuts, std::vector<std::string>{"clear"});
  // The handler noted whether user data were cached at the moment of the sign-out; false means
  // that they had been cleared before it.
  EXPECT_EQ(cachedAtSignOut, std::vector<bool>{false}) << "the local data are gone before the provider sign-in";
  EXPECT_EQ(shell.steps.front(), "loading");
  // The chooser goes once the switch is under way; the success once the backend has answered.
  const auto hidden = std::find(shell.steps.begin(), shell.steps.end(), "hide chooser");
  const auto succeeded = std::find(shell.steps.begin(), shell.steps.end(), "success");
  EXPECT_NE(succeeded, shell.steps.end());
  // This also proves that the chooser was hidden: a missing step would give end(), which does not
  // come before the success.
  EXPECT_LT(hidden, succeeded);
  // Identity and backend user both belong to the owner now, and the 40 trophies confirm that the
  // cloud save was loaded.
  EXPECT_EQ(IdentityPlayer(), owner);
  ASSERT_NE(backend::DataManagerBase::GetUserData(), nullptr);
  EXPECT_EQ(*backend::DataManagerBase::GetUserData()->_id, ownerUser) << "the backend keeps the linked account's data";
  EXPECT_EQ(backend::DataManagerBase::GetUserData()->trophies, 40);
}

TEST_F(AccountLinkingTest, KeepLocalKeepsTheDevicesDataUnderTheProvidersIdentity) {
  OwnerThenDevice();
  Google("account:g-ann");
  shell.steps.clear();
  signOuts.clear();
  Press(false);
  EXPECT_EQ(signOuts, std::vector<std::string>{"keep"});
  EXPECT_NE(std::find(shell.steps.begin(), shell.steps.end(), "success"), shell.steps.end());
  // The identity is now the owner's, yet the backend user below is still the device's with its 7
  // trophies: the local save has moved under the linked identity.
  EXPECT_EQ(IdentityPlayer(), owner);
  ASSERT_NE(backend::DataManagerBase::GetUserData(), nullptr);
  EXPECT_EQ(*backend::DataManagerBase::GetUserData()->_id, deviceUser) << "the device's data stay";
  EXPECT_EQ(backend::DataManagerBase::GetUserData()->trophies, 7);
}

TEST_F(AccountLinkingTest, KeepLocalWhileLinkedWithTheOtherProviderOnlySignsGoogleOut) {
  OwnerThenDevice();
  backend::Authentication::AppleScript() = "account:a-dev";
  // The device is linked with Apple first, so it already has a provider of its own when the Google
  // conflict comes up.
  AuthenticationHelper::SignInWithApple([this] { shell.steps.push_back("success"); }, [this] { shell.steps.push_back("error"); });
  // The Apple outcome comes from the service's tick, as the registry runs it each frame.
  for (int frame = 0; frame < 50 && Last() != "success"; ++frame) {
    Settle();
    registry.identity->Tick();
  }
  Settle();
  ASSERT_EQ(Last(), "success");
  ASSERT_TRUE(registry.identity->IsUserSignedUpWithApple());
  shell.steps.clear();
  Google("account:g-ann");
  ASSERT_EQ(Last(), "chooser cloud 40 local 7");
  shell.steps.clear();
  signOuts.clear();
  // The conflict may already have signed Google out, so the count is compared with its value just
  // before the press.
  const int googleSignOuts = registry.identity->GoogleSignInComponent()->SignOutCount();
  Press(false);
  EXPECT_EQ(shell.steps, std::vector<std::string>{"hide chooser"}) << "neither callback";
  // The identity itself is not signed out here; just the Google component is, which the counter
  // below shows.
  EXPECT_TRUE(signOuts.empty());
  EXPECT_EQ(registry.identity->GoogleSignInComponent()->SignOutCount(), googleSignOuts + 1);
}

TEST_F(AccountLinkingTest, AFailedComparisonOrSwitchShowsTheProvidersBox) {
  OwnerThenDevice();
  // The comparison of the two saves fails on the server, so the chooser cannot be filled and the
  // provider's error box is shown instead.
  server->FailRoute("users/compare-by-playerid", 500);
  // Holding the box open separates what happens before it is closed from what happens after.
  // Otherwise the overlay's hide would be recorded with the rest and its timing could not be
  // checked.
  shell.holdMessages = true;
  Google("account:g-ann");
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"loading", "error", "box ERROR_GOOGLE_SIGN_IN_DESCRIPTION",
                                                   "message ERROR_GOOGLE_SIGN_IN_TITLE / BUTTON_ACCEPT tap-outside"}))
      << "the error callback before the box, the overlay still up";
  shell.Confirm();
  Settle();
  EXPECT_EQ(Last(), "hide loading") << "hidden once the box is closed";
}

TEST_F(AccountLinkingTest, AFailedSwitchIsShownAndCallsNeitherCallback) {
  OwnerThenDevice();
  Google("account:g-ann");
  ASSERT_EQ(Last(), "chooser cloud 40 local 7");
  shell.steps.clear();
  signOuts.clear();
  // The stored ID token has expired by the time the player chooses.
  identity->SetClock(testidentity::UnixNow() + 3600);
  Press(true);
  identity->SetClock(0);
  // Unlike a failed comparison, the overlay goes before the box appears, and neither "success" nor
  // "error" is in the list. The chooser is hidden last.
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"loading", "hide loading", "box ERROR_SWITCHING_USERS_ON_SIGN_IN",
                                                   "message ERROR_GOOGLE_SIGN_IN_TITLE / BUTTON_ACCEPT tap-outside", "hide chooser"}));
  EXPECT_EQ(signOuts, std::vector<std::string>{"clear"}) << "the sign-out came first";
  // The sign-out has already happened when the switch fails, so the player is left without a
  // signed-in identity.
  EXPECT_FALSE(registry.identity->IsUserSignedIn());
}

// A guest links a scripted Google account, a second device meets it, keeps the cloud save, and
// plays on: a bot match started and ended, a mission road claimed, an offer bought with gems
// and a summon drawn, the cache matching the backend after each step.
TEST_F(AccountLinkingTest, ALinkedSaveKeptFromTheCloudPlaysOnWithTheCacheMatchingTheBackend) {
  using namespace backend;
  OwnerThenDevice();
  Google("account:g-ann");
  ASSERT_EQ(Last(), "chooser cloud 40 local 7");
  Press(true);
  ASSERT_EQ(IdentityPlayer(), owner);
  ASSERT_EQ(*DataManagerBase::GetUserData()->_id, ownerUser);
  // Asks the backend for the user again and compares it with the cache. It covers the gold, gems,
  // trophies and summon scrolls, and the step's name in each message tells which action made them
  // differ.
  const auto matches = [&](const char* step) {
    std::string token = DataManagerBase::GetToken();
    // The prefix is added only where it is missing, so the request carries it exactly once
    // whichever form the token is held in.
    if (token.rfind("Bearer ", 0) != 0) token = "Bearer " + token;
    const auto held = Await(provider.GetUserSettings(RoutesUrl::USER_SETTINGS_GET, token, ownerUser));
    ASSERT_EQ(held.status, ResultType::Success) << step;
    const auto cached = DataManagerBase::GetUserData();
    ASSERT_NE(cached, nullptr) << step;
    const UserData& backendUser = *held.userSettings->userData;
    EXPECT_EQ(cached->gold, backendUser.gold) << step;
    EXPECT_EQ(cached->gems, backendUser.gems) << step;
    EXPECT_EQ(cached->trophies, backendUser.trophies) << step;
    EXPECT_EQ(cached->summonScrolls, backendUser.summonScrolls) << step;
  };
  // Checked once before playing, so a later difference comes from the step itself and not from the
  // account switch.
  matches("switched");

  std::vector<std::string> deck;
  // The deck is made from the ids of the cards the cache holds after the switch, so the match is
  // started with the kept account's cards.
  for (const auto& card : *CardsDataManager::Instance()->GetCardsData()->cards) deck.push_back(*card._id);
  auto& match = *MatchDataManager::Instance();
  const auto started = Await(match.StartNewMatch("e2e-bot-1", deck, "arena-1", true, 100, 0, "TROPHYROAD", std::nullopt, std::nullopt));
  ASSERT_EQ(started.status, ResultType::Success) << started.error.response;
  EndMatchData end;
  end.userId = ownerUser;
  // Must be the id the match was started with, since that is how the result names its match.
  end.idPhoton = "e2e-bot-1";
  // The win is sent as text, while the three flags below are plain booleans.
  end.win = "true";
  end.survivor = end.unbreakable = end.conqueror = true;
  const auto ended = Await(match.EndMatch(end));
  ASSERT_EQ(ended.status, ResultType::Success) << ended.error.response;
  matches("match");

  auto& missions = *DailyMissionsDataManager::Instance();
  ASSERT_EQ(Await(missions.ClaimManyMissionTokens({"mission-login", "mission-win"})).status, ResultType::Success);
  const auto claimed = Await(missions.PostClaimAllMissionRoadAsync({"mission-reward-daily-1", "mission-reward-daily-2"}, "Daily"));
  ASSERT_EQ(claimed.status, ResultType::Success) << claimed.error.response;
  matches("mission road");

  auto& shop = *PurchasesDataManager::Instance();
  // The offers are fetched first because the lookup by id below is not awaited and has to find the
  // offer at once.
  ASSERT_EQ(Await(shop.GetInAppPurchasesDataAsync())->GetStatus(), ResultType::Success);
  const auto offer = shop.GetInAppPurchaseData("offer-gold");
  ASSERT_NE(offer, nullptr);
  // The offer is dereferenced here, which is why the null check before it is an assertion that
  // ends the test.
  const auto bought = Await(shop.PostPurchaseConfirmation(*offer, "", std::nullopt, ""));
  ASSERT_EQ(bought.status, ResultType::Success) << bought.error.response;
  matches("offer");

  auto& events = *SpecialEventsDataManager::Instance();
  // As with the shop, the events are fetched before the cached list is read; front() needs that
  // list to hold at least one event.
  ASSERT_EQ(Await(events.GetEventsAsync())->GetStatus(), ResultType::Success);
  const auto event = events.GetEventsUiData()->events->front();
  const auto drawn = Await(events.PostPlaySummonAsync(*event._id, 2));
  // The backend's answer is added to the message, so a refused draw shows its reason in the test
  // output.
  ASSERT_EQ(drawn.status, ResultType::Success) << drawn.error.response;
  matches("summon");
}

}  // namespace
}  // namespace backend_tests
