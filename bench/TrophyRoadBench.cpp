// The trophy road from its prefab with ten arenas of three prizes each, opened through a
// frontend and laid out, drawn by the offscreen presenter. TrophyRoadScrolling moves the road's
// scroll a step every frame from the top to the bottom and back with the automatic layout off
// (as the opening leaves it); TrophyRoadClosed runs the same frames, scroll steps included,
// with the road closed, so the difference between the two is what the open road costs. Both
// report the frame time and the allocations per frame after a warm-up of two sweeps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/FrameAllocations.h"
#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/TrophyRoadView.h"
#include "client/shell/ShellComponents.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/EventSystem.h"

namespace {

using client::metagame::TrophyRoadView;

constexpr int Arenas = 10;
constexpr int PrizesPerArena = 3;
constexpr int SweepFrames = 120;

// Ten arenas of 400 trophies each, a prize every 100 trophies from the arena's minimum + 100,
// each with its client arena (no cards: the card catalogue is not loaded); the player in the
// sixth arena with every prize below claimed.
void LoadRoad() {
  auto road = std::make_shared<backend::ArenasTrophyRoadData>();
  std::vector<backend::ArenaTrophyRoadData> arenas;
  std::vector<std::string> claimed;
  for (int a = 0; a < Arenas; ++a) {
    backend::ArenaTrophyRoadData arena;
    backend::ArenaData data;
    data._Id = "arena-" + std::to_string(a);
    data.Name = "Arena " + std::to_string(a);
    data.MinTrophis = 400 * a;
    data.MaxTrophis = 400 * a + 399;
    arena.Arena = data;
    std::vector<backend::TrophyRoadData> steps;
    for (int p = 0; p < PrizesPerArena; ++p) {
      backend::TrophyRoadData step;
      backend::TrophyRoadDetailsData details;
      details.TrophyRequirement = 400 * a + 100 * (p + 1);
      step.trophyRoad = details;
      backend::TrophyRoadRewardData reward;
      reward._id = "reward-" + std::to_string(a) + "-" + std::to_string(p);
      reward.Type = "SoftCoin";
      reward.SoftCoin = 50;
      if (details.TrophyRequirement <= 2150) claimed.push_back(*reward._id);
      step.Rewards = std::vector<backend::TrophyRoadRewardData>{reward};
      steps.push_back(step);
    }
    arena.TrophyRoads = steps;
    arenas.push_back(arena);
  }
  road->ArenaTrophyRoad = arenas;
  backend::TrophyRoadDataManager::Instance()->SetTrophyRoadArenaData(road);
  client::metagame::TrophyRoadArenaContainer::ClientArenas() = [](const std::string& id) {
    client::metagame::RoadClientArena arena;
    arena.name = id;
    arena.isLast = id == "arena-" + std::to_string(Arenas - 1);
    return std::optional<client::metagame::RoadClientArena>(arena);
  };
  backend::UserData user;
  user.trophies = 2150;
  user.currentArena = "arena-5";
  backend::DataManagerBase::SetUserData(user, std::nullopt);
  backend::AdminSettingsData admin;
  admin.capTrophies = 1000000;
  admin.coliseumId = "colosseum";
  backend::SettingsDataManager::Instance()->SetAdminSettings(admin);
  backend::UserActionsData actions;
  actions.trophyRoadRewardsClaimed = claimed;
  backend::SettingsDataManager::Instance()->SetUserActions(actions);
}

struct TrophyRoadWorld {
  engine::ManualClock clock;
  std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>(clock);
  std::unique_ptr<engine::Presenter> presenter;
  client::UIFrontend* frontend = nullptr;
  TrophyRoadView* view = nullptr;
  engine::ScrollRect* scroll = nullptr;
  int frame = 0;

  explicit TrophyRoadWorld(bool open) {
    engine::Device& device = engine->GetDevice();
    presenter = std::make_unique<engine::Presenter>(device.screenWidth, device.screenHeight, false);
    engine->SetPresenter(presenter.get());
    backend::DataManagerBase::Cache().RemoveAll();
    LoadRoad();

    engine->CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::SceneObject* root = engine->CreateObject("Menu");
    root->rect = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}};
    root->AddComponent<engine::Canvas>();
    frontend = root->AddComponent<client::UIFrontend>();
    std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/TrophyRoadView.prefab");
    if (!file.good()) throw std::runtime_error("no TrophyRoadView prefab");
    const engine::Json document = engine::Json::parse(file);
    engine::SceneObject* built = engine::ComponentRegistry::Global().Build(document["root"], engine->Scenes().ActiveScene(), root);
    view = built != nullptr ? built->GetComponent<TrophyRoadView>() : nullptr;
    if (view == nullptr) throw std::runtime_error("the prefab holds no trophy road");
    frontend->RegisterView(*view, true);
    view->OnSceneActivated();
    if (view->GetArenaContainers().size() != Arenas) throw std::logic_error("the road must hold ten blocks");
    scroll = view->_scrollLinksView->scrollRect.Get();
    if (scroll == nullptr) throw std::logic_error("the road has no scroll rect");
    // Opened and closed once either way, so that both runs have laid the road out.
    frontend->OpenView(*view);
    for (int i = 0; i < 120; ++i) Frame(false);
    if (view->IsOpeningRunning() || view->LayoutsEnabled()) throw std::logic_error("the opening must have switched the layout off");
    if (!open) frontend->CloseView(*view, 0);
  }
  ~TrophyRoadWorld() {
    client::metagame::TrophyRoadArenaContainer::ClientArenas() = nullptr;
    backend::DataManagerBase::Cache().RemoveAll();
    engine->SetPresenter(nullptr);
    engine.reset();
  }
  TrophyRoadWorld(const TrophyRoadWorld&) = delete;
  TrophyRoadWorld& operator=(const TrophyRoadWorld&) = delete;

  void Frame(bool scrolling) {
    if (scrolling) scroll->SetNormalizedPosition({0, bench::SweepPosition(++frame, SweepFrames)});
    clock.Advance(1.0 / 60.0);
    engine->RunFrame();
  }
};

void Measure(benchmark::State& state, bool open) {
  client::RegisterShellComponents();
  client::RegisterUiComponents();
  client::metagame::RegisterMetagameComponents();
  TrophyRoadWorld world(open);
  for (int i = 0; i < 4 * SweepFrames; ++i) world.Frame(true);  // warm-up: two full sweeps
  if (world.view->LayoutsEnabled()) throw std::logic_error("the layouts must stay off while scrolling");
  bench::MeasureFrameTimes(state, [&] { world.Frame(true); });
  state.counters["blocks"] = static_cast<double>(world.view->GetArenaContainers().size());
}

void TrophyRoadScrolling(benchmark::State& state) { Measure(state, true); }
void TrophyRoadClosed(benchmark::State& state) { Measure(state, false); }
BENCHMARK(TrophyRoadScrolling)->Unit(benchmark::kMicrosecond);
BENCHMARK(TrophyRoadClosed)->Unit(benchmark::kMicrosecond);

}  // namespace
