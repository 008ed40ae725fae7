/*
 * Loads a view in the background and opens it once it exists. Early loading and the first open
 * share one guarded load, whose operation is polled every frame by a watch coroutine. When the
 * instance arrives it is stored and registered, and a separate coroutine that waits for it under
 * the loading indicator then opens the view. Shutting down releases the content and ends both
 * kinds of coroutine.
 */
#include "client/metagame/AsyncViewController.h"

#include <utility>

#include "client/metagame/MainMenuHost.h"
#include "client/ui/Fades.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

// The default functions read Catalog when called, so it can be set after this access is created.
// Without a catalog the operation is null, which InstantiateChild treats as a failed load.
AsyncViewController::ContentAccess& AsyncViewController::Content() {
  static ContentAccess access{
      [](const std::string& address, engine::SceneObject* parent) -> std::shared_ptr<engine::ContentOperation> {
        if (Catalog == nullptr) return nullptr;
        return Catalog->InstantiateAsync(address, parent);
      },
      [](const std::shared_ptr<engine::ContentOperation>& operation) {
        if (Catalog != nullptr) Catalog->Release(operation);
      }};
  return access;
}

bool AsyncViewController::InstantiateViewsOnDemand() {
  // Exactly 4096 MB still loads early; 3072 MB waits for the first open.
  return engine::Engine::Get().GetDevice().systemMemoryMb < OnDemandMemoryMb;
}

void AsyncViewController::Initialize(Scene& scene) {
  frontend_ = scene.Frontend();
  // A scene without a view manager of its own uses the loaded one.
  if (frontend_ == nullptr) frontend_ = engine::Engine::Get().FindObjectOfType<UIFrontend>(true);
  if (instantiateOnInit) InstantiateView();
}

void AsyncViewController::InstantiateView() {
  // On low-memory devices this does nothing; OpenView goes straight to the internal load instead.
  if (!InstantiateViewsOnDemand()) InstantiateViewInternal();
}

void AsyncViewController::InstantiateViewInternal() {
  if (_instantiated) return;
  // Set before the load starts, because InstantiateChild may report failure before it returns.
  // OnInstantiated then clears the flag, and setting it afterwards would block the next attempt.
  _instantiated = true;
  handle_ = InstantiateChild(viewReference, [this](engine::SceneObject* instance) { OnInstantiated(instance); });
  OnStartInstantiateView();
}

std::shared_ptr<engine::ContentOperation> AsyncViewController::InstantiateChild(const std::string& address,
                                                                                std::function<void(engine::SceneObject*)> done) {
  auto& instantiate = Content().instantiate;
  std::shared_ptr<engine::ContentOperation> operation = instantiate ? instantiate(address, Owner()) : nullptr;
  if (operation == nullptr) {
    done(nullptr);
    return nullptr;
  }
  // This controller owns the watch, so StopAll in Deinitialize also prevents a late call to done.
  engine::Engine::Get().Routines().Start(this, WatchOperation(operation, std::move(done)));
  return operation;
}

// Both parameters are taken by value so that the coroutine frame keeps them alive across frames.
// Any final status other than Succeeded is reported as no instance.
engine::Routine AsyncViewController::WatchOperation(std::shared_ptr<engine::ContentOperation> operation,
                                                    std::function<void(engine::SceneObject*)> done) {
  while (!operation->IsDone()) co_await engine::NextFrame{};
  done(operation->status == engine::ContentOperation::Status::Succeeded ? operation->instance : nullptr);
}

void AsyncViewController::OnInstantiated(engine::SceneObject* instance) {
  if (instance == nullptr) {
    // Nothing arrived: forget the attempt so that the next open loads again, and end a waiting open.
    engine::Logger::LogError("View failed to load: " + viewReference);
    // The handle is still null when the load failed at once, since InstantiateChild has not
    // returned yet.
    if (handle_ != nullptr) Content().release(handle_);
    handle_ = nullptr;
    _instantiated = false;
    if (waitRoutine_.IsRunning()) {
      // The stopped wait never reaches its own HideIndicator, so the indicator is hidden here.
      engine::RoutineScheduler::Stop(waitRoutine_);
      HideIndicator();
    }
    waitRoutine_ = {};
    return;
  }
  // Storing the instance is what ends WaitViewInstantiate. An instance without a UIView is kept,
  // but the default open and close then do nothing.
  viewObject_ = instance;
  view_ = instance->GetComponent<UIView>();
  if (view_.Get() != nullptr && frontend_ != nullptr) frontend_->RegisterView(*view_.Get(), true);
  OnViewInstantiated();
}

void AsyncViewController::OpenView() {
  // Repeated opens during a wait are ignored, so one indicator and one open result from them.
  if (waitRoutine_.IsRunning()) return;
  if (!_instantiated) InstantiateViewInternal();
  if (viewObject_.Get() != nullptr) {
    OpenViewInternal();
    return;
  }
  // The load may have failed at once.
  if (!_instantiated) return;
  waitRoutine_ = engine::Engine::Get().Routines().Start(this, WaitViewInstantiate([this] { OpenViewInternal(); }));
}

engine::Routine AsyncViewController::WaitViewInstantiate(std::function<void()> step) {
  ShowIndicator();
  while (viewObject_.Get() == nullptr) co_await engine::NextFrame{};
  HideIndicator();
  if (step) step();
  waitRoutine_ = {};
}

void AsyncViewController::ShowIndicator() {
  if (loadingText.Get() != nullptr) {
    loadingText->Show();
  } else {
    MainMenuHost::Current().ShowLoadingView();
  }
}

void AsyncViewController::HideIndicator() {
  if (loadingText.Get() != nullptr) {
    loadingText->Hide();
  } else {
    MainMenuHost::Current().HideLoadingView();
  }
}

void AsyncViewController::OpenViewInternal() {
  if (frontend_ != nullptr && view_.Get() != nullptr) frontend_->OpenView(*view_.Get());
}

void AsyncViewController::CloseViewInternal() {
  if (frontend_ != nullptr && view_.Get() != nullptr) frontend_->CloseView(*view_.Get(), 0);
}

// Both arguments are cleared in place, so a second call with them finds nothing to release or
// destroy.
void AsyncViewController::ReleaseContent(std::shared_ptr<engine::ContentOperation>& operation, engine::Ref<engine::SceneObject>& instance) {
  if (operation != nullptr) Content().release(operation);
  if (engine::SceneObject* live = instance.Get()) engine::Engine::Get().Destroy(live);
  operation = nullptr;
  instance = nullptr;
}

void AsyncViewController::Deinitialize() {
  ReleaseContent(handle_, viewObject_);
  view_ = nullptr;
  // Must precede StopAll, while the handle still tells whether a wait has the indicator up.
  if (waitRoutine_.IsRunning()) HideIndicator();
  // Ends the wait and every pending load watch of this controller.
  engine::Engine::Get().Routines().StopAll(this);
  waitRoutine_ = {};
  OnDeinitialize();
}

}  // namespace client::metagame
