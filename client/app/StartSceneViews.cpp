#include "client/app/StartSceneViews.h"

#include "client/app/Constants.h"
#include "platform/engine/Random.h"
#include "platform/engine/ui/Elements.h"

namespace client {

void MainMenuPopUp::Show() { Owner()->SetActive(true); }

void MainMenuPopUp::Hide(bool /*immediate*/) { Owner()->SetActive(false); }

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

std::optional<std::string> PlayerNameList::GetRandomName(engine::Random& random) const {
  if (names.empty()) return std::nullopt;
  if (names.size() == 1) return names.front();
  // The last entry is never drawn.
  return names[static_cast<std::size_t>(random.Range(0, static_cast<int>(names.size()) - 1))];
}

}  // namespace client
