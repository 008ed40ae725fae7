/*
 * Shows each view in every listed language, takes pictures of it and checks a few texts, fonts and
 * button presses on the way. The fixture is parameterised by Locale, which sets the language
 * before a view is made and supplies the expected strings. A test settles the view before a
 * picture, so that it is not taken in the middle of an animation. Expected texts come from the
 * parameter or from the localisation look-up, which lets one test body serve all languages.
 */
#include <gtest/gtest.h>

#include "client/ui/MessageViewVariants.h"
#include "client/ui/Overlays.h"
#include "tests/client/ui/UiFixture.h"

namespace {

using client::GenericMessageView;
using Color = client::GenericMessageView::GenericButtonColor;

struct Locale {
  const char* code;
  const char* retry;  // "BUTTON_RETRY" in that language
  // The two languages expect different fonts, so checking the font also shows that the language
  // was applied.
  const char* face;
};
// The test framework finds this overload by its name and argument type and uses it to print the
// parameter; otherwise it would dump the raw bytes of the struct.
void PrintTo(const Locale& locale, std::ostream* out) { *out << locale.code; }

// Each shared box and overlay from its prefab, in a language, tapped through the UI driver and
// drawn offscreen; the pictures go to tests/output/screens/<view>-<code>.png.
class ScreenshotTests : public uitest::UiFixture, public ::testing::WithParamInterface<Locale> {
 protected:
  void SetUp() override {
    UsePresenter();
    UseLanguage(GetParam().code);
  }
  // Gives "message-box-es" for the view "message-box" in Spanish, so the pictures of one language
  // do not overwrite those of another.
  std::string Name(const std::string& view) { return view + "-" + GetParam().code; }
  void ExpectFace(const std::string& path) {
    EXPECT_EQ(driver.Require(path).GetComponent<engine::Text>()->font, GetParam().face) << path;
  }
};

TEST_P(ScreenshotTests, TheMessageBoxWithTwoButtonsAndItsConfirmStep) {
  auto* box = Make<GenericMessageView>("GenericMessageView");
  Step();
  std::string pressed;
  // The confirm flag is on, so the first tap on OK only changes the label and the second runs the
  // callback. The callback hides the box itself, as a press alone would leave it open.
  box->Show("QUIT_MATCH_TITLE", "QUIT_MATCH_DESCRIPTION", "BUTTON_YES", "BUTTON_NO", [&](GenericMessageView& v) {
        pressed = "yes";
        v.Hide();
      }, nullptr, true, Color::Green, Color::Red, Color::Yellow, true, nullptr, true, "ERROR_CONNECTING_SERVER_TITLE", 0);
  Settle();
  Shot(Name("message-box"));
  ExpectFace("Game/GenericMessageView/Content/Title");
  driver.Tap("Game/GenericMessageView/Content/OkButton");
  Settle();
  Shot(Name("message-box-confirm"));
  EXPECT_EQ(driver.TextOf("Game/GenericMessageView/Content/OkButton/Label"), client::Localization::GetLocalizedString("BUTTON_CONFIRM"));
  driver.Tap("Game/GenericMessageView/Content/OkButton");
  Settle();
  EXPECT_EQ(pressed, "yes");
  EXPECT_FALSE(box->IsVisible());
}

TEST_P(ScreenshotTests, TheOneButtonErrorBox) {
  auto* box = Make<GenericMessageView>("GenericMessageView");
  Step();
  box->Show("ERROR_CONNECTING_SERVER_TITLE", "ERROR_CONNECTING_SERVER_DESCRIPTION", "BUTTON_RETRY", nullptr, false, false);
  Settle();
  Shot(Name("message-box-error"));
  // Compared with a literal from the parameter and not with the look-up, so a look-up in the wrong
  // language is caught.
  EXPECT_EQ(driver.TextOf("Game/GenericMessageView/Content/OkButton/Label"), GetParam().retry);
}

TEST_P(ScreenshotTests, TheBoxWithAnExtraButton) {
  auto* box = Make<client::GenericMessageViewWithButton>("GenericMessageViewWithButton");
  Step();
  int aux = 0;
  // The texts are plain sentences that this box shows as given, so they stay English in both runs.
  box->Show("Delete account", "Your account and its 3 decks will be deleted in 30 days.", "OK", "Cancel", "Delete now", nullptr,
            nullptr, [&](GenericMessageView&) { ++aux; }, false, Color::Red, Color::Green, Color::Yellow, true, nullptr, false, "", 0);
  Settle();
  Shot(Name("message-box-extra-button"));
  driver.Tap("Game/GenericMessageViewWithButton/Content/AuxButton");
  EXPECT_EQ(aux, 1);
}

TEST_P(ScreenshotTests, TheDownloadErrorBox) {
  auto* box = Make<client::BasicMessageView>("BasicMessageView");
  Step();
  bool retried = false;
  // Made directly by the fixture, so the box sits under Game, whereas the one made by the download
  // routine stands at the root of the scene.
  box->Show("ERROR_DOWNLOADING_CONTENT_TITLE", "ERROR_DOWNLOADING_CONTENT_DESCRIPTION", "BUTTON_RETRY", [&](client::BasicMessageView& v) {
    retried = true;
    v.Hide();
  });
  Settle();
  Shot(Name("download-error"));
  driver.Tap("Game/BasicMessageView/Content/OkButton");
  EXPECT_TRUE(retried);
}

TEST_P(ScreenshotTests, TheAccountChooser) {
  // Unlike the table in the overlay tests, this road has a fourth level, so level 3 is measured up
  // to the next one: 300 - 250 = 50 out of 450 - 250 = 200.
  InstallXpRoad({{1, 0}, {2, 100}, {3, 250}, {4, 450}});
  auto* view = Make<client::PlayerSwitchAccountView>("PlayerSwitchAccountView");
  Step();
  view->ShowView("SWITCH_ACCOUNT_TITLE", "SWITCH_ACCOUNT_DESCRIPTION", "CLOUD_SAVE_TITLE", "LOCAL_SAVE_TITLE", 130, 2, 420, 300, 3, 380,
                 "BUTTON_KEEP_CLOUD", "BUTTON_KEEP_LOCAL", nullptr, nullptr, false, Color::Blue, Color::Blue, Color::Yellow, false, nullptr,
                 false, "", 0);
  Settle();
  Shot(Name("account-chooser"));
  EXPECT_EQ(driver.TextOf("Game/PlayerSwitchAccountView/Content/Cloud/Progress"), "30/150");
  EXPECT_EQ(driver.TextOf("Game/PlayerSwitchAccountView/Content/Local/Progress"), "50/200");
}

TEST_P(ScreenshotTests, TheWaitingAndConnectionOverlays) {
  auto* loading = Make<client::GenericLoadingView>("GenericLoadingView");
  auto* slow = Make<client::GenericSlowConnectionView>("GenericSlowConnectionView");
  auto* disconnected = Make<client::PlayerDisconnectedView>("PlayerDisconnectedView");
  disconnected->Initialize();
  Step();
  loading->Show();
  slow->Show();
  Settle();
  Shot(Name("loading-and-slow-connection"));
  // Both are hidden before the next picture, and the Settle below gives their animations time to
  // end, so the connection sign is drawn without them.
  loading->Hide();
  slow->Hide();
  disconnected->ShowDisconnectionSign();
  Settle();
  Shot(Name("connection-lost"));
  ExpectFace("Game/PlayerDisconnectedView/ConnectionLost/Text");
  disconnected->ShowReconnecting();
  Settle();
  Shot(Name("reconnecting"));
  // While the overlay is reconnecting, the button cannot be pressed, so the sign has to be shown
  // again before the tap below.
  EXPECT_FALSE(driver.IsInteractable("Game/PlayerDisconnectedView/ConnectionLost/Reconnect"));
  disconnected->ShowDisconnectionSign();
  Step();
  driver.Tap("Game/PlayerDisconnectedView/ConnectionLost/Reconnect");
  EXPECT_FALSE(disconnected->IsVisible());
}

TEST_P(ScreenshotTests, TheFullScreenLoadingView) {
  preferences->SetString("CachedUserId", "7f3a-22c1");
  auto* view = Make<client::LoadingView>("LoadingView");
  view->contentCatalog = catalog.get();
  Step();
  view->Show();
  // Ends as soon as the view is fully visible, and after 60 steps at the latest, so a view that
  // does not appear cannot hang the test.
  for (int i = 0; i < 60 && !view->FullyVisible(); ++i) Step();
  view->ShowText(client::Localization::GetLocalizedString("CHECKING_UPDATES"));
  view->ShowVersion();
  view->ShowUserId();
  Steps(70);
  Shot(Name("loading-view-status"));
  view->ShowProgress();
  view->SetProgressTitle(client::Localization::GetLocalizedString("DOWNLOADING"));
  view->SetProgressDetail("12.4 MB / 33.0 MB");
  view->SetProgressPercentage(37.5f);
  Settle();
  Shot(Name("loading-view-progress"));
  // The 37.5 set above is shown as a whole number, rounded up to 38.
  EXPECT_EQ(driver.TextOf("Game/LoadingView/Progress/Percentage"), "38 %");
}

// Runs every test of the fixture once per language. The last argument builds the test name from
// the code, and the framework accepts only letters, digits and underscores there: "en_US" fits,
// while a code written with a hyphen would not.
INSTANTIATE_TEST_SUITE_P(Locales, ScreenshotTests,
                         ::testing::Values(Locale{"en_US", "Retry", "DejaVuSans"}, Locale{"es", "Reintentar", "DejaVuSerif"}),
                         [](const ::testing::TestParamInfo<Locale>& info) { return std::string(info.param.code); });

}  // namespace
