/*
 * Drives the pop-ups a player may meet during start-up: terms, welcome and the guest-or-sign-in
 * chooser. Button listeners mostly just set flags or run a stored callback, and other code polls
 * those flags or waits on a routine, so no view here decides what the start-up does next. The
 * chooser reaches authentication through the ShellHooks service registry and treats a missing
 * service as not signed in. A successful sign-in is the exception to the passive pattern: it also
 * sends the game back to the start scene.
 */
#include "client/app/StartSceneViews.h"

#include "client/app/Constants.h"
#include "client/app/Game.h"
#include "client/app/Services.h"
#include "client/app/StandIns.h"
#include "client/backend/Authentication.h"
#include "client/backend/AuthenticationHelper.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/localization/LocalizedText.h"
#include "client/session/MatchManager.h"
#include "client/shell/Extensions.h"
#include "client/localization/Localization.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// The flag records the request and activation makes it visible; IsShown needs both, so a pop-up
// under an inactive parent does not count as shown.
void MainMenuPopUp::Show() {
  shown_ = true;
  Owner()->SetActive(true);
}

void MainMenuPopUp::Hide(bool /*immediate*/) {
  shown_ = false;
  Owner()->SetActive(false);
}

void TermsAndConditionsView::Show(std::function<void()> onAccept) {
  // Stored before the object is activated, so the accept button already has its callback when it
  // can first be pressed. It replaces the previous callback and is kept after a press, so a second
  // press runs it again.
  onAccept_ = std::move(onAccept);
  MainMenuPopUp::Show();
}

void TermsAndConditionsView::OnAcceptPressed() {
  if (onAccept_) onAccept_();
}

void TermsAndConditionsView::OnCreated() {
  // Capturing this ties the listener to the view, so the button must not outlive it.
  if (auto* b = acceptButton.Get()) b->onClick.AddListener([this] { OnAcceptPressed(); });
  if (auto* b = termsButton.Get()) b->onClick.AddListener([] { Constants::OpenUrl(Constants::URL_TermsAndConditions()); });
  if (auto* b = privacyButton.Get()) b->onClick.AddListener([] { Constants::OpenUrl(Constants::URL_PrivacyPolicy()); });
}

engine::RoutineHandle WelcomeBetaView::EnableWelcomeWindow() {
  return engine::Engine::Get().Routines().Start(this, WelcomeRoutine());
}

engine::Routine WelcomeBetaView::WelcomeRoutine() {
  // The wait object is a named local because the routine awaits its address; it lives in the
  // coroutine frame until the delay has passed.
  engine::WaitForSecondsRealtime delay(delaySeconds);
  co_await &delay;
  // Texts go in before the pop-up appears, so it is not displayed with its template texts.
  SetTexts();
  Show();
  while (!continuePressed_) co_await engine::NextFrame{};
}

void WelcomeBetaView::SetTexts() {
  if (auto* t = changeLogText.Get()) t->SetText(Localization::GetLocalizedString("WELCOME_SCREEN_LOG_TEXT"));
  if (auto* t = titleText.Get()) t->SetText(Localization::GetLocalizedString("WELCOME_SCREEN_TITLE_TEXT"));
}

void WelcomeBetaView::OnScale() {
  MainMenuPopUp::OnScale();
  if (auto* bar = scrollBar.Get()) bar->SetValue(1);
}

void WelcomeBetaView::OnCreated() {
  if (auto* b = continueButton.Get()) b->onClick.AddListener([this] { continuePressed_ = true; });
}

std::optional<std::string> PlayerNameList::GetRandomName(engine::Random& random) const {
  // The sizes zero and one are handled first because the draw below needs at least two entries:
  // three names give the bounds 0 and 2, so index 0 or 1 is picked.
  if (names.empty()) return std::nullopt;
  if (names.size() == 1) return names.front();
  // The last entry is never drawn.
  return names[static_cast<std::size_t>(random.Range(0, static_cast<int>(names.size()) - 1))];
}

namespace {

backend::Authentication* Identity() {
  // The hook may be unset, may return no registry, and the registry may lack the service; each
  // case ends in a null that the caller must test.
  const auto& services = backend::ShellHooks::Get().services;
  IServiceProvider* registry = services ? services() : nullptr;
  return registry != nullptr ? registry->GetService<backend::Authentication>() : nullptr;
}

bool SignedInAnyPlatform() {
  const backend::Authentication* identity = Identity();
  return identity != nullptr && identity->IsUserSignedInAnyPlatform();
}

}  // namespace

// Meant to run once per view, since each call adds the press listeners again. The Apple button
// gets its listener too, although its object is then deactivated.
void UserAccessView::Init(engine::SceneObject* debugToolsButton) {
  Hide();
  if (auto* b = guestButton.Get()) b->onClick.AddListener([this] { OnGuestPressed(); });
  if (auto* b = appleButton.Get()) b->onClick.AddListener([this] { OnApplePressed(); });
  if (auto* b = googleButton.Get()) b->onClick.AddListener([this] { OnGooglePressed(); });
  if (auto* b = appleButton.Get()) b->Owner()->SetActive(false);
  if (debugToolsButton != nullptr) debugToolsButton->SetActive(false);
  if (auto* tools = debugTools.Get()) tools->SetActive(false);
}

void UserAccessView::Show() {
  _reloading = false;
  Owner()->SetActive(true);
  if (SignedInAnyPlatform()) {
    if (auto* text = _guestButtonText.Get()) text->SetKey("BUTTON_GUEST_CONTINUE");
  }
}

void UserAccessView::Hide() { Owner()->SetActive(false); }

bool UserAccessView::ShouldShow() {
  // A linked account settles the answer before the stored preference is read. Without a
  // LoginDataManager the chooser is offered.
  if (SignedInAnyPlatform()) return false;
  const backend::LoginDataManager* login = backend::LoginDataManager::Instance();
  return login == nullptr || login->GetShowSignInAtStart();
}

void UserAccessView::OnGuestPressed() { _userAccessDone = true; }

void UserAccessView::OnGooglePressed() {
  // The callbacks hold a Ref rather than this, because sign-in may finish after the view is gone;
  // the result is then dropped.
  const engine::Ref<UserAccessView> self(this);
  backend::AuthenticationHelper::SignInWithGoogle(
      [self] {
        if (auto* view = self.Get()) view->OnSignInSuccess();
      },
      [self] {
        if (auto* view = self.Get()) view->OnSignInError();
      });
}

void UserAccessView::OnApplePressed() {
  const engine::Ref<UserAccessView> self(this);
  backend::AuthenticationHelper::SignInWithApple(
      [self] {
        if (auto* view = self.Get()) view->OnSignInSuccess();
      },
      [self] {
        if (auto* view = self.Get()) view->OnSignInError();
      });
}

void UserAccessView::OnSignInSuccess() {
  // Both flags are set before quitting, so a routine polling IsCompleted also finds IsReloading
  // true and can stop the current start-up. The hook takes precedence over the match manager; with
  // neither, only the flags change.
  _userAccessDone = true;
  _reloading = true;
  if (const auto& quit = backend::ShellHooks::Get().quitToStartScene) {
    quit();
    return;
  }
  Services* services = Game::Services();
  if (services != nullptr && services->MatchManager != nullptr) services->MatchManager->QuitToStartScene();
}

}  // namespace client
