/*
 * Runs the sign-in chooser against a real identity service in the same process, with Google's
 * answers scripted. The fixture starts the server, points the Authentication component at it and
 * records the shell hooks as counters. A test makes the chooser, signs in as a guest, shows the
 * view and taps its buttons by path, then compares the view's flags, the client's player id and
 * the server's record. The hooks and the service settings are static, so they are set before use,
 * and the hooks are cleared at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "client/app/AppComponents.h"
#include "client/app/StartSceneViews.h"
#include "client/backend/Authentication.h"
#include "client/backend/ShellHooks.h"
#include "client/localization/LocalizedText.h"
#include "platform/identity/IdentityClient.h"
#include "platform/identity/ProviderSignIn.h"
#include "services/common/Crypto.h"
#include "services/identity/IdentityServer.h"
#include "tests/client/app/AppFixture.h"

namespace {

namespace fs = std::filesystem;

// The registry as the backend layer finds it: the identity service alone.
class IdentityOnly final : public client::IServiceProvider {
 public:
  // Null until the fixture has made the component; the registry then counts as empty.
  backend::Authentication* identity = nullptr;

 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return identity != nullptr ? 1 : 0; }
  // The index can be ignored because ServiceCount never reports more than one entry.
  [[nodiscard]] client::IService* ServiceAt(std::size_t) const override { return identity; }
};

// The chooser from its content prefab under the Game canvas, as the start scene creates it,
// with the identity service of the application on the identity service in process and the
// scripted Google sign-in.
class UserAccessViewTest : public apptest::AppFixture {
 protected:
  UserAccessViewTest() {
    client::RegisterAppComponents();
    services::IdentityOptions options;
    options.StandInProviders = true;
    options.Log = [](const std::string&) {};
    server = std::make_unique<services::IdentityServer>(options, key);
    // Port 0 lets the system choose a free port, and Start returns the one it got. The address can
    // therefore be built only once the server is running.
    backend::Authentication::IdentityUrl() = "http://127.0.0.1:" + std::to_string(server->Start(0));
    // The signing key is random for each fixture, so the client has to be given the matching
    // public key before it checks a token.
    backend::Authentication::IdTokenPublicKey() = services::Hex(server->PublicKey());
    static std::atomic<int> count{0};
    // The counter gives each test in this process its own folder, and remove_all clears what an
    // earlier run left there. Without that, a stored sign-in could leak from one test into the
    // next.
    folder = fs::path(BATTLE_TEST_OUTPUT_DIR) / ("user-access-" + std::to_string(count++));
    fs::remove_all(folder);
    fs::create_directories(folder);
    engine.GetDevice().persistentDataPath = folder.string();
    registry.identity = engine.CreateObject("Services")->AddComponent<backend::Authentication>();
    registry.identity->Initialize(registry);
    auto& hooks = backend::ShellHooks::Get();
    hooks.services = [this]() -> client::IServiceProvider* { return &registry; };
    // Show and hide move the same counter in opposite directions, so zero means that each overlay
    // shown has been hidden again.
    hooks.showLoading = [this] { ++loadings; };
    hooks.hideLoading = [this] { --loadings; };
    hooks.quitToStartScene = [this] { ++restarts; };
  }
  ~UserAccessViewTest() override {
    // The hooks capture this fixture, so they are dropped before its members are destroyed.
    backend::ShellHooks::Get() = {};
    server->Stop();
  }
  // Signed in as a guest, the chooser made and shown as the start scene does.
  client::UserAccessView* Chooser() {
    auto* view = Make<client::UserAccessView>("UserAccessView");
    debugButton = engine.CreateObject("DebugToolsButton");
    view->Init(debugButton);
    return view;
  }
  bool SignIn() {
    auto done = registry.identity->SignInAnonymously();
    // Get is reached only when the sign-in finished within the allowed frames; a timeout returns
    // false without reading a result.
    return FramesUntil([&] { return done.IsDone(); }) && done.Get().status == backend::ResultType::Success;
  }
  // The parsed script is dereferenced unchecked, so callers must pass text that Parse accepts.
  void Script(const std::string& script) { registry.identity->GoogleSignInComponent()->SetScript(*identity::ScriptedOutcome::Parse(script)); }
  void Tap(const char* button) {
    driver.Tap(std::string("Game/UserAccessView/") + button);
    // A tap may start requests that outlast it, so this waits until no overlay is up and no
    // request is in flight. The extra frames let the view react to the answers.
    FramesUntil([&] { return loadings == 0 && backend::WebRequests::Client().InFlight() == 0; });
    Steps(3);
  }

  services::SigningKey key{services::RandomBytes(32)};
  std::unique_ptr<services::IdentityServer> server;
  fs::path folder;
  IdentityOnly registry;
  engine::SceneObject* debugButton = nullptr;
  int loadings = 0;
  int restarts = 0;
};

TEST_F(UserAccessViewTest, AGuestSeesGoogleAndGuestButtonsOnlyAndACancelLeavesItOpen) {
  UsePresenter();
  UseLanguage("en_US");
  auto* view = Chooser();
  ASSERT_TRUE(SignIn());
  EXPECT_FALSE(driver.IsActive("Game/UserAccessView")) << "Init hides it";
  EXPECT_FALSE(debugButton->ActiveSelf());
  EXPECT_TRUE(view->ShouldBeShown());
  view->Show();
  Settle();
  EXPECT_TRUE(driver.IsVisible("Game/UserAccessView/Google"));
  EXPECT_TRUE(driver.IsVisible("Game/UserAccessView/Guest"));
  EXPECT_FALSE(driver.IsActive("Game/UserAccessView/Apple")) << "authored active, never shown";
  EXPECT_FALSE(driver.IsActive("Game/UserAccessView/DebugTools"));
  EXPECT_EQ(driver.TextOf("Game/UserAccessView/Guest"), "Play as guest");
  EXPECT_EQ(driver.TextOf("Game/UserAccessView/Google"), "Sign in with Google");
  Shot("user-access-chooser");

  // The script must be set before the tap, since the scripted outcome answers the sign-in that the
  // tap starts.
  Script("cancel");
  Tap("Google");
  EXPECT_TRUE(driver.IsVisible("Game/UserAccessView/Google")) << "still open for another choice";
  EXPECT_FALSE(view->IsCompleted());
  EXPECT_FALSE(view->IsReloading());
  EXPECT_EQ(restarts, 0);
  Shot("user-access-after-cancel");

  // Remembered before the tap to show that going on as a guest keeps the same player instead of
  // making a new one.
  const std::string guest = registry.identity->IdentityClient()->PlayerId();
  Tap("Guest");
  EXPECT_TRUE(view->IsCompleted());
  EXPECT_FALSE(view->IsReloading()) << "the guest goes on without a restart";
  EXPECT_EQ(restarts, 0);
  EXPECT_EQ(registry.identity->IdentityClient()->PlayerId(), guest);
  EXPECT_FALSE(registry.identity->IsUserSignedInAnyPlatform());
}

TEST_F(UserAccessViewTest, ASuccessfulGoogleSignInRestartsTheStartSceneLinkedAndTheLinkedPlayerSeesNoChooser) {
  UsePresenter();
  UseLanguage("en_US");
  auto* view = Chooser();
  ASSERT_TRUE(SignIn());
  view->Show();
  Settle();
  Script("account:g-ann");
  Tap("Google");
  EXPECT_TRUE(view->IsCompleted());
  EXPECT_TRUE(view->IsReloading());
  // The view asks for the restart through the quitToStartScene hook, which here just counts.
  EXPECT_EQ(restarts, 1);
  EXPECT_TRUE(registry.identity->IsUserSignedUpWithGoogle());
  // Read from the server's own record, so the link is proved to have reached the service and not
  // just the client's state.
  EXPECT_EQ(server->Player(registry.identity->IdentityClient()->PlayerId())->GoogleId, "g-ann");

  EXPECT_FALSE(view->ShouldBeShown()) << "a linked player never sees it";
  view->Show();  // shown anyway, the guest button reads "continue"
  Settle();
  EXPECT_FALSE(view->IsReloading()) << "Show clears the reload";
  EXPECT_EQ(driver.TextOf("Game/UserAccessView/Guest"), "Continue");
  Shot("user-access-linked");
}

}  // namespace
