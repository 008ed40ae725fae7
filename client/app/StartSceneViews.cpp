#include "client/app/StartSceneViews.h"

#include "client/app/Constants.h"
#include "client/localization/Localization.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/ui/Elements.h"

namespace client {

void MainMenuPopUp::Show() {
  shown_ = true;
  Owner()->SetActive(true);
}

void MainMenuPopUp::Hide(bool /*immediate*/) {
  shown_ = false;
  Owner()->SetActive(false);
}

void TermsAndConditionsView::Show(std::function<void()> onAccept) {
  onAccept_ = std::move(onAccept);
  MainMenuPopUp::Show();
}

void TermsAndConditionsView::OnAcceptPressed() {
  if (onAccept_) onAccept_();
}

void TermsAndConditionsView::OnCreated() {
  if (auto* b = acceptButton.Get()) b->onClick.AddListener([this] { OnAcceptPressed(); });
  if (auto* b = termsButton.Get()) b->onClick.AddListener([] { Constants::OpenUrl(Constants::URL_TermsAndConditions()); });
  if (auto* b = privacyButton.Get()) b->onClick.AddListener([] { Constants::OpenUrl(Constants::URL_PrivacyPolicy()); });
}

engine::RoutineHandle WelcomeBetaView::EnableWelcomeWindow() {
  return engine::Engine::Get().Routines().Start(this, WelcomeRoutine());
}

engine::Routine WelcomeBetaView::WelcomeRoutine() {
  engine::WaitForSecondsRealtime delay(delaySeconds);
  co_await &delay;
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
  if (names.empty()) return std::nullopt;
  if (names.size() == 1) return names.front();
  // The last entry is never drawn.
  return names[static_cast<std::size_t>(random.Range(0, static_cast<int>(names.size()) - 1))];
}

}  // namespace client
