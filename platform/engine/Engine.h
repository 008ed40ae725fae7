#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/EngineScene.h"
#include "platform/engine/Input.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace engine {

class Presenter;
class TaskQueue;
class TweenManager;

// What the device reports: screen, memory, language, folders, clipboard, URL opening.
struct Device {
  int screenWidth = 540;
  int screenHeight = 960;
  // The part of the screen clear of notches and rounded corners, in pixels (y up); a rectangle
  // without size stands for the whole screen.
  Rect safeArea;
  float dpi = 160;
  int sleepTimeout = -2;  // -1 never sleeps; -2 the system setting
  int systemMemoryMb = 4096;
  std::string language = "English";
  std::string persistentDataPath = "/tmp/battle";
  std::string clipboard;
  int targetFrameRate = 60;
  // URLs asked to be opened; headless runs only record them.
  std::vector<std::string> openedUrls;
  void OpenUrl(const std::string& url) { openedUrls.push_back(url); }
};

// The engine: scenes, time, input, routines, tasks and the frame loop. One is current at a
// time; components reach it through Engine::Current().
class Engine {
 public:
  explicit Engine(const Clock& clock);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  [[nodiscard]] static Engine* Current() { return current_; }
  [[nodiscard]] static Engine& Get();

  [[nodiscard]] Time& GetTime() { return time_; }
  [[nodiscard]] SceneManager& Scenes() { return scenes_; }
  [[nodiscard]] Input& GetInput() { return input_; }
  [[nodiscard]] RoutineScheduler& Routines() { return routines_; }
  [[nodiscard]] TaskQueue& Tasks() { return *tasks_; }
  [[nodiscard]] TweenManager& Tweens() { return *tweens_; }
  [[nodiscard]] Device& GetDevice() { return device_; }
  [[nodiscard]] Random& GetRandom() { return random_; }
  [[nodiscard]] const Clock& GetClock() const { return *clock_; }

  // A new object at the end of the active scene's roots, or under a parent.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Marks the object destroyed now (it reads as missing at once) and frees it at the end of the
  // frame; a scene object takes its children and components with it.
  void Destroy(Object* object);
  // A copy of a template hierarchy, built through the component registry; references into the
  // template point into the copy. Without a parent it goes to the active scene.
  SceneObject* Instantiate(const SceneObject& templateObject, SceneObject* parent = nullptr);
  // Moves a root object to the persistent scene.
  void DontDestroyOnLoad(SceneObject* object);

  // Every T in the loaded scenes and the persistent scene, in scene and hierarchy order.
  template <typename T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    scenes_.ForEachSceneFast([&](const EngineScene& scene) {
      if (!scene.IsLoaded()) return;
      for (std::size_t i = 0; i < scene.RootCount(); ++i) scene.Root(i)->GetComponentsInChildren(out, includeInactive);
    });
  }
  template <typename T>
  [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    scenes_.ForEachSceneFast([&](const EngineScene& scene) {
      if (found != nullptr || !scene.IsLoaded()) return;
      for (std::size_t i = 0; i < scene.RootCount() && found == nullptr; ++i) {
        found = scene.Root(i)->GetComponentInChildren<T>(includeInactive);
      }
    });
    return found;
  }

  // One frame: time, input, scene loads, pointer events, Start and Update, routines, tasks,
  // tweens and animators, LateUpdate, end-of-frame waits, destruction, drawing.
  void RunFrame();
  // Frames at the device's target frame rate until Quit (or the presenter's window closes).
  void Run();
  void Quit();
  [[nodiscard]] bool QuitRequested() const { return quitRequested_; }
  void SetFocus(bool focused);
  void SetPaused(bool paused);

  // Work polled once per frame after the tasks (downloads, catalogue operations); the id
  // removes it again.
  int AddFrameStep(std::function<void()> step);
  void RemoveFrameStep(int id);

  void SetPresenter(Presenter* presenter) { presenter_ = presenter; }
  [[nodiscard]] Presenter* GetPresenter() const { return presenter_; }

  // Component hooks, guarded so an exception in one is logged and the frame goes on.
  static void CallAwake(Component& c);
  static void CallOnEnable(Component& c);
  static void CallOnDisable(Component& c);
  static void CallOnDestroy(Component& c);
  // True when hooks may run for objects of that scene.
  [[nodiscard]] static bool HooksLive(const SceneObject& object);

 private:
  void Flush();
  void CollectComponents(std::vector<Component*>& out);
  void DestroyNow(SceneObject& object);
  template <typename Hook>
  void BroadcastAll(Hook&& hook);

  static Engine* current_;
  Engine* previous_;
  const Clock* clock_;
  Time time_;
  SceneManager scenes_;
  Input input_;
  RoutineScheduler routines_;
  std::unique_ptr<TaskQueue> tasks_;
  std::unique_ptr<TweenManager> tweens_;
  Device device_;
  Random random_;
  Presenter* presenter_ = nullptr;
  std::vector<Object*> destroyQueue_;
  std::vector<std::pair<int, std::function<void()>>> frameSteps_;
  int nextFrameStep_ = 1;
  bool runningFrameSteps_ = false;
  std::vector<Component*> updateScratch_;
  bool quitRequested_ = false;
};

}  // namespace engine
