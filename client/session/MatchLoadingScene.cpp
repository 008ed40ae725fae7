/*
 * Carries the versus view through a stage load in two coroutines. ShowRoutine instantiates the
 * template, initialises and opens the view, waits until it is fully visible and sets the scene
 * Active; HideRoutine plays it out, releases its sprites, then the template, and sets the scene
 * Finished. They share instantiation_, which the first fills and the second gives back. After a
 * wait each tests its own Ref before touching members, since the scene or view may be gone by
 * then.
 */
#include "client/session/MatchLoadingScene.h"

#include "client/session/MatchLoadingView.h"
#include "client/shell/UIFrontend.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

engine::Routine MatchLoadingScene::ShowRoutine() {
  engine::Ref<MatchLoadingScene> self(this);
  engine::SceneObject* parent = matchLoadingParent.Get() != nullptr ? matchLoadingParent.Get() : Owner();
  std::string failure = "no content catalogue";
  if (Catalog != nullptr) {
    // Kept in a member rather than a local, because HideRoutine needs the same operation to
    // release the instance.
    instantiation_ = Catalog->InstantiateAsync(matchLoadingViewRef, parent);
    while (!instantiation_->IsDone()) co_await engine::NextFrame{};
    if (!self) co_return;
    failure = instantiation_->error;
    if (instantiation_->instance != nullptr) {
      view_ = instantiation_->instance->GetComponentInChildren<MatchLoadingView>(true);
      if (!view_) failure = "the template has no MatchLoadingView";
    }
  }
  MatchLoadingView* view = view_.Get();
  // A missing catalogue, a failed load, a template without the view and a missing frontend all end
  // here. The state still becomes Active, but nothing is published.
  if (view == nullptr || Frontend() == nullptr) {
    // The stage still loads, behind no versus screen.
    engine::Logger::LogError("MatchLoadingScene: the view '" + matchLoadingViewRef + "' was not made: " + failure);
    SetState(EState::Active);
    co_return;
  }
  // Set before initialisation, because MatchLoadingView::OnInitialize hands this pointer to its
  // icons.
  view->contentCatalog = Catalog;
  view->Owner()->SetActive(true);
  view->Initialize_Internal(*Frontend());
  Frontend()->OpenView(*view);
  view->Show();
  while (self && view_ && !view_->FullyVisible()) co_await engine::NextFrame{};
  if (!self) co_return;
  // A view destroyed during the wait is not published, yet the scene still becomes Active.
  if (view_) Publish(view_.Get());
  SetState(EState::Active);
}

engine::Routine MatchLoadingScene::HideRoutine() {
  engine::Ref<MatchLoadingScene> self(this);
  // Null when no versus view was published, as after a failed show; the routine then goes straight
  // to the release.
  engine::Ref<MatchLoadingView> view(dynamic_cast<MatchLoadingView*>(LoadingScene::LoadingView()));
  Publish(nullptr);
  if (view) {
    view->Hide();
    while (view && !view->FullyHidden()) co_await engine::NextFrame{};
    // The sprites go only after the view is fully hidden, so the icons keep their images while
    // playing out, and before the release below takes the instance that holds them.
    if (view) view->ReleaseAssets();
  }
  if (!self) co_return;
  // Also reached when the load failed or the template had no view, so such an operation is given
  // back too.
  if (instantiation_ != nullptr && Catalog != nullptr) Catalog->Release(instantiation_);
  instantiation_ = nullptr;
  SetState(EState::Finished);
}

void RegisterMatchLoadingComponents() {
  RegisterUiComponents();
  auto& r = engine::ComponentRegistry::Global();
  // The three types are registered together, so finding this one means that a former call did the
  // work.
  if (r.Find("MatchLoadingScene") != nullptr) return;
  r.Register<MatchLoadingScene>("MatchLoadingScene")
      .Field("eventSystem", &MatchLoadingScene::eventSystem)
      .Field("matchLoadingParent", &MatchLoadingScene::matchLoadingParent)
      .Field("matchLoadingViewRef", &MatchLoadingScene::matchLoadingViewRef);
  r.Register<MatchLoadingIcon>("MatchLoadingIcon")
      .Field("iconImage", &MatchLoadingIcon::iconImage)
      .Field("background", &MatchLoadingIcon::background)
      .Field("frameImage", &MatchLoadingIcon::frameImage)
      .Field("levelImage", &MatchLoadingIcon::levelImage)
      .Field("powerFrameCommon", &MatchLoadingIcon::_powerFrameCommon)
      .Field("powerFrameRare", &MatchLoadingIcon::_powerFrameRare)
      .Field("powerFrameEpic", &MatchLoadingIcon::_powerFrameEpic)
      .Field("powerFrameLegendary", &MatchLoadingIcon::_powerFrameLegendary)
      .Field("animator", &MatchLoadingIcon::animator)
      .Field("levelText", &MatchLoadingIcon::levelText)
      .Field("canvasGroup", &MatchLoadingIcon::canvasGroup);
  r.Register<MatchLoadingView>("MatchLoadingView")
      .Field("swfClipController", &MatchLoadingView::swfClipController)
      .Field("viewAnimator", &MatchLoadingView::viewAnimator)
      .Field("contentCanvasGroup", &MatchLoadingView::contentCanvasGroup)
      .Field("opponentIcons", &MatchLoadingView::opponentIcons)
      .Field("localPlayerIcons", &MatchLoadingView::localPlayerIcons)
      .Field("opponentUserName", &MatchLoadingView::opponentUserName)
      .Field("opponentTrophies", &MatchLoadingView::opponentTrophies)
      .Field("opponentMedals", &MatchLoadingView::opponentMedals)
      .Field("localUserName", &MatchLoadingView::localUserName)
      .Field("localTrophies", &MatchLoadingView::localTrophies)
      .Field("localMedals", &MatchLoadingView::localMedals)
      .Field("stageRandomizerTitle", &MatchLoadingView::stageRandomizerTitle)
      .Field("positiveRandomizerText", &MatchLoadingView::positiveRandomizerText)
      .Field("negativeRandomizerText", &MatchLoadingView::negativeRandomizerText)
      .Field("loadingTextContainer", &MatchLoadingView::loadingTextContainer)
      .Field("minLoadingTime", &MatchLoadingView::minLoadingTime);
  r.Inherit<MatchLoadingView, LoadingView>();
}

}  // namespace client
