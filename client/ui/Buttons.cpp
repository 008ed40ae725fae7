/*
 * Holds the behaviour of three button helpers: one hides a button through its canvas group, one
 * drives a menu button's animator, and one plays a sound on click. The first two skip a reference
 * that is not set, so a partly wired button still does what it can. The sound helper registers its
 * listener in Awake and takes it back in OnDestroy.
 */
#include "client/ui/Buttons.h"

#include "client/ui/UiSound.h"

namespace client {

void CustomButton::ShouldEnable(bool value) {
  if (value) {
    ShowButton();
  } else {
    HideButton();
  }
}

void CustomButton::ShowButton() {
  if (engine::CanvasGroup* g = canvasGroup.Get()) {
    g->alpha = 1;
    g->interactable = true;
    g->blocksRaycasts = true;
  }
  if (engine::LayoutElement* e = layoutElement.Get()) e->ignoreLayout = false;
}

void CustomButton::HideButton() {
  if (engine::CanvasGroup* g = canvasGroup.Get()) {
    // Zero alpha alone would leave an invisible button that still catches the pointer, so input
    // and raycasts are switched off as well.
    g->alpha = 0;
    g->interactable = false;
    g->blocksRaycasts = false;
  }
  if (engine::LayoutElement* e = layoutElement.Get()) e->ignoreLayout = true;
}

void CustomMainMenuButton::Show() {
  if (engine::Button* b = button.Get()) {
    b->Owner()->SetActive(true);
    b->interactable = true;
  }
  if (engine::Animator* a = animator.Get()) {
    // The two flags are written as opposites in both Show and Hide, so reversing midway never
    // leaves both set.
    a->SetBool("Start", true);
    a->SetBool("Hide", false);
  }
}

void CustomMainMenuButton::Hide() {
  if (engine::Button* b = button.Get()) b->interactable = false;
  if (engine::Animator* a = animator.Get()) {
    a->SetBool("Start", false);
    a->SetBool("Hide", true);
  }
}

void CustomMainMenuButton::AddListener(std::function<void()> action) {
  // The listener's id is not kept, so actions added here cannot be removed singly, just through
  // RemoveAllListeners.
  if (engine::Button* b = button.Get()) b->onClick.AddListener(std::move(action));
}

void CustomMainMenuButton::RemoveAllListeners() {
  if (engine::Button* b = button.Get()) b->onClick.RemoveAllListeners();
}

void UISFXButton::Awake() {
  btn_ = GetComponent<engine::Button>();
  if (btn_ != nullptr) listener_ = btn_->onClick.AddListener([this] { PlaySfxPress(); });
}

void UISFXButton::OnDestroy() {
  // The button may be destroyed before this component, hence the check before touching it. Removal
  // by id leaves other listeners in place.
  if (btn_ != nullptr && engine::IsAlive(btn_)) btn_->onClick.RemoveListener(listener_);
  btn_ = nullptr;
}

void UISFXButton::PlaySfxPress() {
  if (btn_ == nullptr || !btn_->IsInteractable()) return;
  UiSound::Play(customSfxOnPress);
}

}  // namespace client
