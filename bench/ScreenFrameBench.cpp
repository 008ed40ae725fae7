// One engine frame of a 300-element menu screen under a scene frontend, with and without 100
// running routines; allocations per frame are counted after a warm-up.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchScene.h"
#include "bench/FrameAllocations.h"
#include "client/shell/RoutineUtils.h"
#include "client/shell/Scene.h"
#include "client/shell/ShellComponents.h"
#include "client/shell/UIFrontend.h"
#include "client/shell/WaitFor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/EventSystem.h"

namespace {

using benchsupport::BenchScene;
using benchsupport::SceneDriver;

engine::Routine Pulse(engine::Image* image) {
  float t = 0;
  for (;;) {
    t += engine::Engine::Get().GetTime().DeltaTime();
    image->color.a = 0.5f + 0.5f * (t - static_cast<float>(static_cast<int>(t)));
    co_await engine::NextFrame{};
  }
}

// Toggles the object every quarter of a second, about every 15 frames at 60 a second, so it spends
// the frames between waiting. It never finishes either.
engine::Routine Blink(engine::SceneObject* object) {
  for (;;) {
    co_await client::WaitFor::Seconds(0.25f);
    object->SetActive(!object->ActiveSelf());
  }
}

// The engine keeps time by the manual clock and is declared after it, so it is destroyed first.
// The scene, images and badges are plain pointers to objects that the engine creates.
struct ScreenWorld {
  engine::ManualClock clock;
  std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>(clock);
  BenchScene* scene = nullptr;
  std::vector<engine::Image*> images;
  std::vector<engine::SceneObject*> badges;

  ScreenWorld() {
    engine->CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::SceneObject* root = engine->CreateObject("Menu");
    root->rect = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}};
    root->AddComponent<engine::Canvas>();
    scene = root->AddComponent<BenchScene>();
    auto* frontend = root->AddComponent<client::UIFrontend>();
    // 10 views of 30 elements: the view, 9 rows of an image, a text and a button.
    int elements = 0;
    // Each view counts itself and its 29 rows, so 10 views make 300 elements.
    for (int v = 0; v < 10; ++v) {
      engine::SceneObject* view = root->CreateChild("View" + std::to_string(v));
      view->AddComponent<client::UIView>();
      view->AddComponent<engine::CanvasGroup>();
      ++elements;
      // The remainder by 3 picks the kind of row: 10 images, 10 texts and 9 buttons in each view.
      // Across the screen that gives 100 entries in images and 90 in badges.
      for (int r = 0; r < 29; ++r) {
        engine::SceneObject* row = view->CreateChild("Row" + std::to_string(r));
        row->rect.sizeDelta = {400, 40};
        row->localPosition = {0, 400.0f - 30.0f * r, 0};
        if (r % 3 == 0) images.push_back(row->AddComponent<engine::Image>());
        if (r % 3 == 1) row->AddComponent<engine::Text>()->SetText("Row " + std::to_string(r));
        if (r % 3 == 2) {
          row->AddComponent<engine::Image>();
          row->AddComponent<engine::Button>();
          badges.push_back(row);
        }
        ++elements;
      }
      frontend->defaultViews.emplace_back(view->GetComponent<client::UIView>());
    }
    // Stops the benchmark if a change to the layout makes its element count differ from the 300 it
    // stands for.
    if (elements != 300) throw std::logic_error("the screen must hold 300 elements");
    engine->CreateObject("Game")->AddComponent<SceneDriver>()->scene = scene;
    engine->Routines().Start(scene, scene->Initialize());
    // Initialize runs as a routine, so it is given three frames to advance before the scene is
    // activated.
    for (int i = 0; i < 3; ++i) Frame();
    scene->Activate();
  }
  void StartRoutines() {
    // Sixty routines over 100 images and forty over 90 badges give each routine a target of its
    // own. The remainder only matters if there are fewer targets than routines.
    for (int i = 0; i < 60; ++i) engine->Routines().Start(scene, Pulse(images[static_cast<std::size_t>(i) % images.size()]));
    for (int i = 0; i < 40; ++i) engine->Routines().Start(scene, Blink(badges[static_cast<std::size_t>(i) % badges.size()]));
  }
  void Frame() {
    // The clock moves before the frame runs, always by a sixtieth of a second, so the routines see
    // the same time steps however long a frame really takes.
    clock.Advance(1.0 / 60.0);
    engine->RunFrame();
  }
};

// Registers the shell components before the world is built, because the world adds some of them.
// The routines start before the warm-up, whose 120 frames are two seconds of clock time and take
// every Blink through several toggles.
void Measure(benchmark::State& state, bool withRoutines) {
  client::RegisterShellComponents();
  ScreenWorld world;
  if (withRoutines) world.StartRoutines();
  for (int i = 0; i < 120; ++i) world.Frame();  // warm-up: every pool and list at its size
  bench::MeasureFrames(state, [&] { world.Frame(); });
  // Counted after the measurement, so it shows whether the routines were still running at the end.
  state.counters["routines"] = static_cast<double>(world.engine->Routines().RunningCount());
}

void ScreenFrameWith100Routines(benchmark::State& state) { Measure(state, true); }
void ScreenFrameWithoutRoutines(benchmark::State& state) { Measure(state, false); }
BENCHMARK(ScreenFrameWith100Routines)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScreenFrameWithoutRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace
