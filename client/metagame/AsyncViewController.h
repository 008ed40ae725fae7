#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/shell/Scene.h"
#include "client/shell/UIFrontend.h"
#include "client/shell/UIView.h"
#include "client/ui/Fades.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Routine.h"

namespace client::metagame {

// Loads a large main-menu view from downloaded content, registers it with the scene's view
// manager and opens it, behind a loading indicator while it is still on its way. Loading starts
// at scene start, or on the first open on devices with less than 4096 MB of memory. A failed
// load hides the indicator and gives up the open; the next open tries again.
class AsyncViewController : public engine::Component, public ISceneComponent {
 public:
  static constexpr int OnDemandMemoryMb = 4096;

  // How view templates are instantiated and released; by default through Catalog.
  struct ContentAccess {
    std::function<std::shared_ptr<engine::ContentOperation>(const std::string& address, engine::SceneObject* parent)> instantiate;
    std::function<void(const std::shared_ptr<engine::ContentOperation>&)> release;
  };
  static inline engine::ContentCatalog* Catalog = nullptr;
  static ContentAccess& Content();

  // The content address of the view template.
  std::string viewReference;
  bool instantiateOnInit = true;
  engine::Ref<LoadingTextAnimator> loadingText;

  void Initialize(Scene& scene) override;
  void Deinitialize() override;

  void InstantiateView();
  void OpenView();
  void CloseView() { CloseViewInternal(); }
  [[nodiscard]] UIView* GetView() const { return view_.Get(); }
  [[nodiscard]] engine::SceneObject* ViewObject() const { return viewObject_.Get(); }
  [[nodiscard]] UIFrontend* Frontend() const { return frontend_; }
  [[nodiscard]] bool IsWaiting() const { return waitRoutine_.IsRunning(); }
  [[nodiscard]] bool IsLoading() const { return handle_ != nullptr && !handle_->IsDone(); }
  // Whether views load on first open on this device.
  [[nodiscard]] static bool InstantiateViewsOnDemand();

 protected:
  virtual void OnStartInstantiateView() {}
  virtual void OnDeinitialize() {}
  virtual void OpenViewInternal();
  virtual void CloseViewInternal();
  virtual void OnViewInstantiated() {}

  // Instantiates a template under this controller and calls done with the instance once it has
  // arrived, or with none when it failed. The returned operation is the caller's to release.
  std::shared_ptr<engine::ContentOperation> InstantiateChild(const std::string& address, std::function<void(engine::SceneObject*)> done);
  static void ReleaseContent(std::shared_ptr<engine::ContentOperation>& operation, engine::Ref<engine::SceneObject>& instance);

 private:
  void InstantiateViewInternal();
  void OnInstantiated(engine::SceneObject* instance);
  engine::Routine WaitViewInstantiate(std::function<void()> step);
  static engine::Routine WatchOperation(std::shared_ptr<engine::ContentOperation> operation, std::function<void(engine::SceneObject*)> done);
  void ShowIndicator();
  void HideIndicator();

  std::shared_ptr<engine::ContentOperation> handle_;
  engine::Ref<engine::SceneObject> viewObject_;
  engine::Ref<UIView> view_;
  engine::RoutineHandle waitRoutine_;
  UIFrontend* frontend_ = nullptr;
  bool _instantiated = false;
};

}  // namespace client::metagame
