/*
 * Runs the waiting layer, the slow-connection hint, the disconnection signs and the chooser
 * between two saves. The first two share a cycle: Init puts the object away once, Show activates
 * and animates it, Hide starts the closing animation, and the "OnHideCompleted" event deactivates
 * it. The disconnection view has no animation and switches its object and canvas group together.
 * The chooser compares the two saves to colour its buttons, then fills in both sides, with the XP
 * figures worked out from the XP road.
 */
#include "client/ui/Overlays.h"

#include <algorithm>
#include <exception>

#include "client/backend/XpRoadDataManager.h"
#include "platform/engine/Logger.h"

namespace client {

void GenericLoadingView::Awake() {
  if (!_init) Init();
}

void GenericLoadingView::Init() {
  if (engine::Animator* a = animator.Get()) a->Play("Hide", 1.0f);
  _init = true;
  _visible = false;
  Owner()->SetActive(false);
}

void GenericLoadingView::OnAnimationEvent(const std::string& function) {
  if (function == "OnHideCompleted") OnHideCompleted();
}

void GenericLoadingView::Show() {
  // Init clears _visible and deactivates the object, so it must precede both the check and the
  // activation. An Awake that comes later finds _init set and leaves the layer shown.
  if (!_init) Init();
  if (_visible) return;
  Owner()->SetActive(true);
  if (engine::Animator* a = animator.Get()) a->Play("Show", 0);
  if (LoadingTextAnimator* text = loadingText.Get()) text->Show();
  _visible = true;
}

void GenericLoadingView::Hide() {
  // A second Hide while the closing animation runs stops here and does not restart it.
  if (!Owner()->ActiveSelf() || !_visible) return;
  if (LoadingTextAnimator* text = loadingText.Get()) text->Hide();
  if (engine::Animator* a = animator.Get()) a->Play("Hide", 0);
  // IsVisible reads the object's active flag, so it stays true until the animation event. A Show
  // before then is accepted because _visible is already false.
  _visible = false;
}

void GenericSlowConnectionView::Awake() {
  if (!_init) Init();
}

void GenericSlowConnectionView::Init() {
  if (engine::Animator* a = animator.Get()) a->Play("Hide", 1.0f);
  _init = true;
  _isVisible = false;
  Owner()->SetActive(false);
}

void GenericSlowConnectionView::OnAnimationEvent(const std::string& function) {
  if (function == "OnHideCompleted") OnHideCompleted();
}

void GenericSlowConnectionView::Show() {
  if (!_init) Init();
  // Activation comes before the check, so a repeated Show brings back an object that was
  // deactivated while _isVisible stayed true, without replaying the animation.
  Owner()->SetActive(true);
  if (_isVisible) return;
  if (engine::Animator* a = animator.Get()) a->Play("Show", 0);
  _isVisible = true;
}

void GenericSlowConnectionView::Hide() {
  if (_forceShow) return;
  if (engine::Animator* a = animator.Get()) a->Play("Hide", 0);
  _isVisible = false;
}

// The flag is set before showing, so a Hide from then on is ignored. Clearing it does not hide the
// hint; that takes a separate Hide call afterwards.
void GenericSlowConnectionView::SetForceShow(bool forceShow) {
  _forceShow = forceShow;
  if (forceShow) Show();
}

void PlayerDisconnectedView::Initialize() {
  SetVisible(false);
  if (engine::Button* b = reconnectButton.Get()) {
    // Dropping the previous listener first keeps a repeated Initialize from handling one press
    // twice.
    b->onClick.RemoveListener(reconnectListener_);
    reconnectListener_ = b->onClick.AddListener([this] { OnReconnectButtonPressed(); });
  }
}

// Keeps the active flag, the canvas group and _isVisible in step. Without a canvas group, the
// active flag alone shows or hides the view.
void PlayerDisconnectedView::SetVisible(bool visible) {
  Owner()->SetActive(visible);
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = visible ? 1.0f : 0.0f;
    group->interactable = visible;
    group->blocksRaycasts = visible;
  }
  _isVisible = visible;
}

void PlayerDisconnectedView::ShowDisconnectionSign() {
  // The two sets are swapped before the view is made visible, so it appears with the right sign.
  // Empty entries in either list are skipped.
  for (auto& o : connectionLostViews) {
    if (o) o->SetActive(true);
  }
  for (auto& o : reconnectingViews) {
    if (o) o->SetActive(false);
  }
  SetVisible(true);
}

void PlayerDisconnectedView::ShowReconnecting() {
  for (auto& o : reconnectingViews) {
    if (o) o->SetActive(true);
  }
  for (auto& o : connectionLostViews) {
    if (o) o->SetActive(false);
  }
  SetVisible(true);
}

// Turns total XP into progress within the level. With 30 XP into a level of 150, the result is 30,
// 150 and a bar of 0.2; with 200 of 150 the bar stops at 1 while the numbers stay 200 and 150. The
// casts matter, since 30 / 150 in integers would be 0.
PlayerSwitchAccountView::XpProgress PlayerSwitchAccountView::ProgressOnRoad(const backend::RoadData* road, std::int32_t xp,
                                                                            std::int32_t level) {
  const backend::UserLvlData progress = backend::XpRoadDataManager::LevelProgress(road, level, xp);
  const std::int32_t span = progress.playerMaxXPInLvl, inLevel = progress.playerCurrentXPInLvl;
  // No road, or a span of 0, divides nothing; a save beyond its level's span shows a full bar.
  const float bar = span > 0 ? std::clamp(static_cast<float>(inLevel) / static_cast<float>(span), 0.0f, 1.0f) : 0.0f;
  return {inLevel, span, bar};
}

void PlayerSwitchAccountView::UpdateXpProgress(std::int32_t xp, std::int32_t level, bool isLocal) {
  const XpProgress p = ProgressOnRoad(backend::XpRoadDataManager::Instance()->GetXpRoadData().get(), xp, level);
  if (DropShadowText* text = (isLocal ? playerLocalXpProgress : playerCloudXpProgress).Get()) {
    text->SetText(std::to_string(p.xp) + "/" + std::to_string(p.span));
  }
  // The fill is drawn by scaling the bar along x only, so a bar of 0.2 is a fifth of its full
  // width.
  if (engine::SceneObject* bar = (isLocal ? playerLocalXpBar : playerCloudXpBar).Get()) bar->localScale = {p.bar, 1, 1};
}

void PlayerSwitchAccountView::ShowView(const std::string& titleKey, const std::string& descriptionKey, const std::string& cloudSaveTitleKey,
                                       const std::string& localSaveTitleKey, std::int32_t playerXpRemote, std::int32_t playerLevelRemote,
                                       std::int32_t trophiesRemote, std::int32_t playerXpLocal, std::int32_t playerLevelLocal,
                                       std::int32_t trophiesLocal, const std::string& okButtonKey, const std::string& redButtonKey,
                                       Callback greenButtonCallback, Callback redButtonCallback, bool confirmEnabled,
                                       GenericButtonColor /*okButtonColor*/, GenericButtonColor /*cancelButtonColor*/,
                                       GenericButtonColor confirmButtonColor, bool /*tapOutsideClose*/, Callback /*closeCallback*/,
                                       bool warningLogoEnabled, const std::string& descriptionWithBackgroundKey,
                                       std::int32_t descriptionAlignment) {
  // A standard exception thrown while filling the box is logged below and does not reach the
  // caller.
  try {
    // Which save is ahead: trophies first, XP on a tie.
    const int ahead = trophiesRemote != trophiesLocal ? (trophiesRemote > trophiesLocal ? 1 : -1)
                                                      : (playerXpRemote == playerXpLocal ? 0 : (playerXpRemote > playerXpLocal ? 1 : -1));
    // The first button belongs to the cloud save, the second to the local one. With 500 cloud
    // trophies against 400, ahead is 1: cloud green, local red, whatever the XP. With equal
    // trophies and 900 XP against 1200, ahead is -1 and the colours swap. Equal on both counts,
    // both are yellow. The level plays no part.
    const GenericButtonColor first = ahead > 0 ? GenericButtonColor::Green : ahead == 0 ? GenericButtonColor::Yellow : GenericButtonColor::Red;
    const GenericButtonColor second = ahead > 0 ? GenericButtonColor::Red : ahead == 0 ? GenericButtonColor::Yellow : GenericButtonColor::Green;
    ShowTwoButtons(titleKey, descriptionKey, okButtonKey, redButtonKey, std::move(greenButtonCallback), std::move(redButtonCallback),
                   confirmEnabled, first, second, confirmButtonColor, descriptionWithBackgroundKey, descriptionAlignment, false);
    if (DropShadowText* t = cloudSaveTitle.Get()) t->SetText(Shown(cloudSaveTitleKey, false));
    if (DropShadowText* t = localSaveTitle.Get()) t->SetText(Shown(localSaveTitleKey, false));
    if (DropShadowText* t = playerCloudXpLevel.Get()) t->SetText(std::to_string(playerLevelRemote));
    if (DropShadowText* t = playerLocalXpLevel.Get()) t->SetText(std::to_string(playerLevelLocal));
    if (DropShadowText* t = playerCloudTrophies.Get()) t->SetText(std::to_string(trophiesRemote));
    if (DropShadowText* t = playerLocalTrophies.Get()) t->SetText(std::to_string(trophiesLocal));
    Owner()->SetActive(true);
    if (engine::Animator* a = animator.Get()) a->Play("Show", 0);
    // With no close button, the player has to pick one of the two saves.
    if (engine::Button* close = closeButton.Get()) close->Owner()->SetActive(false);
    SetWarningLogo(warningLogoEnabled);
    UpdateXpProgress(playerXpRemote, playerLevelRemote, false);
    UpdateXpProgress(playerXpLocal, playerLevelLocal, true);
    StartLayoutRestart();
  } catch (const std::exception& e) {
    engine::Logger::Log(e.what());
  }
}

}  // namespace client
