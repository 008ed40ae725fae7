#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/shell/Scene.h"
#include "client/shell/UIView.h"

namespace client {

// A scene's view manager: registers every view of its hierarchy, opens the default views,
// keeps the opened views (the last is topmost) and the current one, routes "Cancel" from the
// top down, updates the open views and closes everything when the scene ends.
class UIFrontend : public engine::Component, public IUpdatableSceneComponent, public ILateUpdatableSceneComponent {
 public:
  engine::Ref<engine::Canvas> canvas;
  std::vector<engine::Ref<UIView>> defaultViews;

  void Initialize(Scene& scene) override;
  void Deinitialize() override;
  void OnUpdate(SceneContext& context) override;
  void OnLateUpdate(SceneContext& context) override;

  UIView* OpenView(UIView& view);
  template <typename T>
  T* OpenView(const std::string& objectName = "") {
    T* view = FindView<T>(objectName);
    if (view == nullptr) return nullptr;
    current_ = view;
    OpenView(static_cast<UIView&>(*view));
    return view;
  }
  bool CloseView(UIView& view, int nextTabIndex);
  template <typename T>
  bool CloseView(const std::string& objectName = "") {
    T* view = FindView<T>(objectName);
    return view != nullptr && CloseView(*view, 0);
  }
  template <typename T>
  [[nodiscard]] T* FindView(const std::string& objectName = "") const {
    for (UIView* v : registered_) {
      auto* t = dynamic_cast<T*>(v);
      if (t != nullptr && (objectName.empty() || v->Owner()->Name() == objectName)) return t;
    }
    return nullptr;
  }
  void RegisterView(UIView& view, bool addToRegistered);

  [[nodiscard]] engine::Canvas* Canvas() const { return canvas.Get(); }
  [[nodiscard]] client::Scene* Scene() const { return scene_; }
  [[nodiscard]] UIView* CurrentView() const { return current_; }
  [[nodiscard]] const std::vector<UIView*>& RegisteredViews() const { return registered_; }
  [[nodiscard]] const std::vector<UIView*>& OpenedViews() const { return opened_; }
  [[nodiscard]] int LastOpenedTabIndex() const { return lastOpenedTabIndex_; }

 private:
  [[nodiscard]] bool IsOpened(const UIView& view) const;
  static int TabIndexOf(const UIView& view);
  client::Scene* scene_ = nullptr;
  UIView* current_ = nullptr;
  std::vector<UIView*> registered_;
  std::vector<UIView*> opened_;
  std::vector<UIView*> pass_;
  std::unique_ptr<engine::BaseEventData> backEvent_;
  int lastOpenedTabIndex_ = 0;
};

}  // namespace client
