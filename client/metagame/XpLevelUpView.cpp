/*
 * Turns a level-up event into a pop-up that waits until it is asked for. Start connects OnLevelUp,
 * which stores both levels and fills the labels without showing anything. Show later makes the
 * group visible and starts the animator, whose clip calls back into AddLevel and OnShowBooster.
 * OnClose hides the group, announces completion and makes the new level the base for the next
 * rise.
 */
#include "client/metagame/XpLevelUpView.h"

#include <algorithm>

#include "client/backend/DataManager.h"
#include "client/backend/UserRecords.h"
#include "client/localization/Localization.h"
#include "client/match/SoundHelpers.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/ViewControllers.h"
#include "platform/engine/ComponentRegistry.h"

namespace client::metagame {

namespace {

std::int32_t CachedPlayerLevel() {
  const auto user = backend::DataManagerBase::GetUserData();
  return user ? user->playerLevel : 0;
}

void SetLabel(const engine::Ref<DropShadowText>& label, const std::string& text) {
  if (DropShadowText* live = label.Get()) live->SetText(text);
}

void PlayInThenLoop(const engine::Ref<SwfAnimatorUI>& clip) {
  if (SwfAnimatorUI* live = clip.Get()) live->Play(XpLevelUpView::Animations::IN, false, XpLevelUpView::Animations::LOOP, true);
}

}  // namespace

void XpLevelUpView::Start() {
  if (animator.IsNull()) animator = GetComponent<engine::Animator>();
  // CachedPlayerLevel gives 0 while no user record is cached, so the result is raised to at least
  // 1.
  oldLevel_ = std::max(1, CachedPlayerLevel());
  if (engine::Button* button = closeButton.Get()) button->onClick.AddListener([this] { OnClose(); });
  // The flag keeps a second Start from connecting again and tells OnDestroy whether there is a
  // connection to drop.
  if (!subscribed_) {
    Resubscribe(MetagameEvents::Instance()->EventXpLevelUp, Listen(this, &XpLevelUpView::OnLevelUp));
    subscribed_ = true;
  }
  hasNewLevel_ = false;
}

void XpLevelUpView::OnDestroy() {
  if (subscribed_) MetagameEvents::Instance()->EventXpLevelUp.Disconnect(Listen(this, &XpLevelUpView::OnLevelUp));
}

void XpLevelUpView::OnLevelUp(std::int32_t oldLevelBooster, std::int32_t newLevelBooster) {
  // Must come before SetNewLevel, which reads oldLevel_ for both labels. For a rise from 4 to 6
  // the level label ends in 4 and the amount label reads 2.
  oldLevel_ = std::max(1, oldLevelBooster);
  SetNewLevel(newLevelBooster);
  hasNewLevel_ = true;
}

void XpLevelUpView::SetNewLevel(std::int32_t level) {
  newLevel_ = level;
  SetLabel(levelText, Localization::GetLocalizedString(LevelKey) + std::to_string(oldLevel_));
  SetLabel(amountLevelText, std::to_string(newLevel_ - oldLevel_));
}

// Replaces the old number that SetNewLevel wrote: in a rise from 4 to 6 the label now ends in 6.
void XpLevelUpView::AddLevel() { SetLabel(levelText, Localization::GetLocalizedString(LevelKey) + std::to_string(newLevel_)); }

void XpLevelUpView::Show() {
  showCompleted_ = false;
  SetLabel(iconLevelText, std::to_string(CachedPlayerLevel()));
  // OnClose makes the two levels equal, so a showing without a further rise takes the plain flag.
  if (engine::Animator* a = animator.Get()) a->SetBool(oldLevel_ == newLevel_ ? "show" : "showBooster", true);
  PlayInThenLoop(iconLevel);
  if (MetagameUI* menu = MetagameUI::Instance()) menu->HideHudMenues();
  // The animator drives no properties: the pop-up shows through its group.
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  if (CardInfoController* cardInfo = CardInfoController::Instance()) cardInfo->CloseView();
  UtilsAudio::PlaySound(FanfareSound);
}

void XpLevelUpView::OnShowBooster() { PlayInThenLoop(boosterLevel); }

void XpLevelUpView::OnClose() {
  hasNewLevel_ = false;
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  // Listeners find the pop-up already hidden, while OldLevel still gives the level before the rise
  // because oldLevel_ moves up after this.
  MetagameEvents::Instance()->EventXpLevelUpAnimCompleted.Emit();
  if (MetagameUI* menu = MetagameUI::Instance()) menu->ShowFooterMenu();
  oldLevel_ = newLevel_;
  if (engine::Animator* a = animator.Get()) {
    // Show set one of these two flags; clearing both saves remembering which.
    a->SetBool("show", false);
    a->SetBool("showBooster", false);
  }
}

void RegisterXpLevelUpComponents(engine::ComponentRegistry& r) {
  r.Register<XpLevelUpView>("XpLevelUpView")
      .Field("levelText", &XpLevelUpView::levelText)
      .Field("amountLevelText", &XpLevelUpView::amountLevelText)
      .Field("closeButton", &XpLevelUpView::closeButton)
      .Field("iconLevel", &XpLevelUpView::iconLevel)
      .Field("boosterLevel", &XpLevelUpView::boosterLevel)
      .Field("iconLevelText", &XpLevelUpView::iconLevelText)
      .Field("canvasGroup", &XpLevelUpView::canvasGroup)
      .Field("animator", &XpLevelUpView::animator);
}

}  // namespace client::metagame
