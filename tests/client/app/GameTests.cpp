/*
 * Drives Game through whole scene changes on a test engine: start, loading scene, data load,
 * activation, errors, restarts, loss of focus and teardown. The fixture supplies its own service
 * list and registers watched scenes that write to one shared log, while FakeDataLoader decides how
 * long a load lasts and whether it fails. Tests boot, finish the current scene and step frames
 * until things settle, then read the log, the mixer and the list of loading scenes shown. Game
 * keeps its state in statics, so a test that boots again first destroys the Game object, steps a
 * frame and resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/app/Game.h"
#include "client/ui/LoadingScene.h"
#include "client/app/MainScene.h"
#include "client/app/SceneChangeServices.h"
#include "client/app/Services.h"
#include "client/app/StandIns.h"
#include "client/match/SoundHelpers.h"
#include "client/match/StageMusicSystem.h"
#include "client/session/MatchManager.h"
#include "client/session/Network.h"
#include "client/app/StartScene.h"
#include "client/shell/RoutineRunner.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::Game;
using client::IService;
using client::IServiceProvider;
using client::Scene;
using client::ServiceSlot;
using client::Services;
using client::ServiceWay;

// A static list, because the services and scenes that write to it have no pointer to the fixture.
// The tests compare the order of its entries, and the fixture's constructor empties it.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

std::shared_ptr<client::GameplayInfo> Info(const std::string& scene, bool reconnecting, const std::string& matchId) {
  auto info = std::make_shared<client::GameplayInfo>();
  info->SceneName = scene;
  info->IsReconnecting = reconnecting;
  info->MatchId = matchId;
  return info;
}

// Leaves a mark whenever the services are ticked, which places that step among the others of a
// frame.
class TickNote final : public IService {
 public:
  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override { Log().push_back("services:Tick"); }
};

// The scene data loader as the tests set it: how many frames a load takes and whether it fails.
class FakeDataLoader final : public IService, public client::ISceneDataLoad {
 public:
  int framesPerLoad = 0;
  bool fail = false;
  std::vector<std::string> begun;
  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override {}
  // Starts the countdown and drops the error of the load before, so a load after a failed one
  // begins without it.
  void BeginDataLoad(const std::string& sceneName) override {
    begun.push_back(sceneName);
    left_ = framesPerLoad;
    error_ = false;
  }
  [[nodiscard]] bool IsLoadingData() const override { return left_ > 0; }
  [[nodiscard]] bool HasErrors() const override { return error_; }
  // Uses up one count per frame and reads fail only at the end, so a test may change fail while a
  // load runs. With 3 frames it suspends three times. The count drops before each suspension, so
  // IsLoadingData is already false during the third one, and HasErrors is settled only when the
  // routine ends. With 0 frames it never suspends.
  engine::Routine WaitForDataLoad() override {
    while (left_ > 0) {
      --left_;
      co_await engine::NextFrame{};
    }
    error_ = fail;
  }

 private:
  int left_ = 0;
  bool error_ = false;
};

// A scene whose update and activation the tests watch; "hold" keeps it from becoming Active.
template <typename Base>
class Watched : public Base {
 public:
  std::string tag;
  bool hold = false;
  std::function<void()> onActivate;

 protected:
  void OnInitialize() override { Log().push_back(tag + ":Initialize"); }
  void OnDeinitialize() override { Log().push_back(tag + ":Deinitialize"); }
  void OnUpdate() override { Log().push_back(tag + ":Update"); }
  // The callback runs before the state is set, so a test can act at the moment just before the
  // scene becomes Active. With hold set, the scene stays short of that state. SetState is
  // qualified because Base is a template parameter, and an unqualified call would not find its
  // members.
  void OnActivate() override {
    Log().push_back(tag + ":Activate");
    if (onActivate) onActivate();
    if (!hold) Base::SetState(Scene::EState::Active);
  }
};
using TestStart = Watched<client::StartScene>;
using TestMain = Watched<client::MainScene>;
using TestStage = Watched<client::GameScene>;
using TestPlain = Watched<client::Scene>;

class GameTests : public enginetest::EngineFixture {
 protected:
  GameTests() {
    Log().clear();
    Game::ResetStatics();
    // Each slot makes or finds one service and returns it. Network and MatchManager are also
    // stored in the fields through which tests reach them, and the loader is kept in the fixture.
    // MatchManager is looked up and not created, so one must exist before the services are set up.
    Game::UseServiceSlots(std::vector<ServiceSlot>{
        {"TickNote", ServiceWay::Plain, [](Services& s) -> IService* { return s.CreatePlain<TickNote>(); }},
        {"Network", ServiceWay::Component, [](Services& s) -> IService* { return s.Network = s.CreateComponent<::Services::Network>(); }},
        {"MatchManager", ServiceWay::Found, [](Services& s) -> IService* { return s.MatchManager = s.Find<client::MatchManager>(); }},
        {"ScenesDataLoader", ServiceWay::Plain, [this](Services& s) -> IService* { return loader = s.CreatePlain<FakeDataLoader>(); }},
    });
    // The start scene is the one that brings a MatchManager for the slot that looks it up, which
    // is why Boot loads this scene before it creates Game.
    RegisterScene<TestStart>(Game::START_SCENE_NAME, "start", true);
    RegisterScene<TestMain>(Game::MAIN_SCENE_NAME, "main");
    RegisterScene<TestStage>("Stage_01", "stage");
    RegisterScene<TestStage>("Tutorial_Stage", "tutorial");
    RegisterScene<TestPlain>("TestScene", "test");
    RegisterScene<TestStage>(Game::GAME_SCENE_NAME, "ingame-ui");
    for (const char* name : {Game::LOADING_SCENE_NAME, Game::MATCH_LOADING_SCENE_NAME}) {
      engine.Scenes().Register(name, [this, name](engine::EngineScene& scene) {
        // Noted each time the scene is built, so the list shows which loading scene was used and
        // also whether it was loaded a second time.
        loadingShown.push_back(name);
        scene.CreateRoot(name)->AddComponent<client::LoadingScene>();
      });
    }
  }
  ~GameTests() override {
    // A test may have destroyed Game already, in which case the reference reads as false. The step
    // lets the destruction take effect while the service slots are still in place.
    if (game) engine.Destroy(game->Owner());
    Step();
    // The loader's slot captures this fixture, so the list must not stay behind after it.
    Game::UseServiceSlots(std::nullopt);
    Game::ResetStatics();
    // Game's start filters the engine logger to errors; the next tests read every entry.
    engine::Logger::SetFilter(engine::LogType::Exception);
  }

  template <typename T>
  void RegisterScene(const std::string& name, const std::string& tag, bool withMatchManager = false) {
    // The builder runs at each load, long after this call has returned, so it holds the tag by
    // value. Each load gets a new component. Registering a name again replaces its builder, which
    // the IsError test relies on.
    engine.Scenes().Register(name, [tag, withMatchManager](engine::EngineScene& scene) {
      auto* root = scene.CreateRoot(tag);
      root->AddComponent<T>()->tag = tag;
      if (withMatchManager) scene.CreateRoot("MatchManager")->AddComponent<client::MatchManager>();
    });
  }

  // Loads the start scene and creates Game in it, as the application's start does.
  void Boot() {
    auto load = engine.Scenes().LoadSceneAsync(Game::START_SCENE_NAME, engine::LoadSceneMode::Single);
    for (int i = 0; i < 10 && !load->IsDone(); ++i) Step();
    engine.Scenes().SetActiveScene(load->Scene());
    // The template's children stand before Game wakes.
    engine::SceneObject* object = engine.CreateObject("Game");
    music = object->CreateChild("Music")->AddComponent<client::StageMusicSystem>();
    game = object->AddComponent<Game>();
    // Game's music system made the sound manager; the match-found sound is authored content.
    if (client::SoundManager::Mixer() != nullptr) client::SoundManager::Mixer()->AddSoundGroup(Game::MATCH_FOUND_SOUND, {"found"}, "UI");
    RunUntil([&] { return game->Started(); }, "the start routine");
  }
  // The sound manager's plays so far, by group.
  static std::vector<std::string> Played() {
    std::vector<std::string> names;
    if (const auto* mixer = client::SoundManager::Mixer()) {
      for (const auto& line : mixer->Log()) {
        if (line.kind == "play") names.push_back(line.name);
      }
    }
    return names;
  }
  // The last fade of the music; a default line without one.
  static engine::SoundLogLine LastMusicFade() {
    engine::SoundLogLine last;
    if (const auto* mixer = client::SoundManager::Mixer()) {
      for (const auto& line : mixer->Log()) {
        if (line.kind == "fade" && line.bus == "Music") last = line;
      }
    }
    return last;
  }
  // The condition is checked before each step, so one that already holds costs no frame. It may
  // run up to 200 times, so a condition with side effects has to bear being repeated.
  bool RunUntil(const std::function<bool()>& done, const std::string& what, int frames = 200) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Step();
    }
    ADD_FAILURE() << "not reached within " << frames << " frames: " << what;
    return false;
  }
  // Gives null both when there is no current scene and when it is of another type, so it also
  // serves as the check of which scene runs. The stage and the tutorial share TestStage and cannot
  // be told apart this way.
  template <typename T>
  T* Current() {
    return dynamic_cast<T*>(Game::CurrentScene());
  }
  // The name is set before the scene finishes, because finishing is what leads to the change. An
  // empty name leaves the choice to the kind of scene.
  void Finish(const std::string& next = "") {
    Game::CurrentScene()->SetNextStage(next);
    Game::CurrentScene()->FinishScene();
  }
  // Tests wait on this straight after Finish. They count on a finished scene no longer being
  // Active, as otherwise the wait would end at once on the old scene.
  bool Settled() { return !Game::IsLoading() && Game::CurrentScene() != nullptr && Game::CurrentScene()->Active(); }

  // The reference turns false once the object is destroyed, whereas the two raw pointers below do
  // not. Each Boot sets all three again, the loader through its service slot.
  engine::Ref<Game> game;
  client::StageMusicSystem* music = nullptr;
  FakeDataLoader* loader = nullptr;
  std::vector<std::string> loadingShown;
};

TEST_F(GameTests, StartsTheStartSceneThenChangesToTheMainSceneBehindTheLoadingScene) {
  Boot();
  ASSERT_NE(Current<TestStart>(), nullptr);
  EXPECT_TRUE(Game::CurrentScene()->Active());
  // Game was created inside the start scene and has to move to the persistent one, or it would go
  // away when the start scene is unloaded.
  EXPECT_EQ(game->Owner()->Scene(), &engine.Scenes().PersistentScene());
  EXPECT_TRUE(music->IsInitialized());
  ASSERT_NE(client::SoundManager::Mixer(), nullptr) << "the music system made the sound manager";
  ASSERT_NE(Game::Services(), nullptr);
  EXPECT_TRUE(Game::Services()->IsInitialized());

  Finish();  // an empty name from the start scene leads to the main scene
  Step();
  EXPECT_TRUE(Game::IsLoading());
  EXPECT_EQ(loader->begun, std::vector<std::string>{"MainScene"});
  // The music fades to 0 as the change begins, and the checks further down expect it back at 1
  // over one second.
  EXPECT_EQ(LastMusicFade().volume, 0);
  // The network is paused only during the change, so the condition samples it at each check and
  // remembers a true. Read afterwards, it would be false again.
  bool paused = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        paused = paused || Game::Services()->Network->IsPaused();
        return Settled();
      },
      "the main scene active"));
  EXPECT_TRUE(paused) << "the network only acknowledges while a scene loads";
  ASSERT_NE(Current<TestMain>(), nullptr);
  EXPECT_EQ(loadingShown, std::vector<std::string>{"LoadingScene"});
  EXPECT_FALSE(Game::Services()->Network->IsPaused());
  EXPECT_EQ(game->Loading(), nullptr) << "the loading scene is gone";
  EXPECT_EQ(engine.Scenes().GetSceneByName("LoadingScene"), nullptr);
  EXPECT_EQ(engine.Scenes().GetSceneByName("StartScene"), nullptr);
  EXPECT_EQ(LastMusicFade().volume, 1);
  EXPECT_EQ(LastMusicFade().seconds, 1);
  EXPECT_TRUE(music->IsConfigured()) << "the playlist was built again for the main scene";
  EXPECT_EQ(music->TerrainName(), "start");
  EXPECT_TRUE(Played().empty());
  // The start scene was deinitialized before the main one was initialized.
  auto at = [&](const std::string& entry) { return std::find(Log().begin(), Log().end(), entry) - Log().begin(); };
  // An entry that is missing gives the length of the log, so a start scene that was never
  // deinitialized fails this comparison.
  EXPECT_LT(at("start:Deinitialize"), at("main:Initialize"));
}

TEST_F(GameTests, EachFrameTicksServicesThenTheSceneThenTheLoadingSceneThenTheRunner) {
  Boot();
  // The lambda captures nothing, and it must stay so: it is a temporary called in place, and
  // captures would be gone while the coroutine still runs.
  client::RoutineRunner::StartRoutine([]() -> engine::Routine {
    for (;;) {
      Log().push_back("runner:step");
      co_await engine::NextFrame{};
    }
  }(), false);
  // Drops what Boot and the start of the routine have logged, leaving exactly the two frames that
  // follow.
  Log().clear();
  Step();
  Step();
  EXPECT_EQ(Log(), (std::vector<std::string>{"services:Tick", "start:Update", "runner:step", "services:Tick", "start:Update", "runner:step"}));
}

TEST_F(GameTests, EmptyNextStageNamesFollowTheSceneKind) {
  Boot();
  // The condition does the work and returns true at once, so the scene is finished and one frame
  // is stepped exactly once.
  ASSERT_TRUE(RunUntil([&] { Finish(); Step(); return true; }, "finish"));
  ASSERT_TRUE(RunUntil([&] { return Settled(); }, "main"));
  ASSERT_NE(Current<TestMain>(), nullptr);

  // The main scene leads to the gameplay info's scene, then the stage back to the main scene.
  Game::GameplayInfo() = Info("Stage_01", false, "m1");
  // The gameplay info is in place before the scene finishes, since an empty name makes the main
  // scene take its target from there.
  Finish();
  ASSERT_TRUE(RunUntil([&] { return Settled() && Current<TestStage>() != nullptr; }, "the stage"));
  EXPECT_NE(engine.Scenes().GetSceneByName("GameScene"), nullptr) << "a stage loads the in-match interface additively";
  Finish();
  ASSERT_TRUE(RunUntil([&] { return Settled() && Current<TestMain>() != nullptr; }, "main again"));

  // Without gameplay info the main scene leads to the start scene.
  Game::GameplayInfo().reset();
  Finish();
  ASSERT_TRUE(RunUntil([&] { return Settled() && Current<TestStart>() != nullptr; }, "start"));

  // A test scene leads nowhere and stays Finished.
  Finish("TestScene");
  ASSERT_TRUE(RunUntil([&] { return Settled() && Game::CurrentScene() != nullptr && Current<TestPlain>() != nullptr; }, "test"));
  Finish();
  // Five frames give a wrongly started change time to show itself.
  Steps(5);
  EXPECT_FALSE(Game::IsLoading());
  EXPECT_TRUE(Game::CurrentScene()->Finished());
}

// One change by name with its expected outcome; the reconnecting flag travels in the gameplay
// info.
struct LookCase {
  const char* name;
  bool reconnecting;
  const char* loadingScene;
  bool sound;
};

// The match look and the sound go together, and of these cases only a stage entered afresh has
// them. Reconnecting to the same stage uses the plain loading scene without the sound.
TEST_F(GameTests, MatchLoadingLookAndSoundFollowTheSceneName) {
  const LookCase cases[] = {
      {"Stage_01", false, "MatchLoadingScene", true},
      {"Stage_01", true, "LoadingScene", false},
      {"Tutorial_Stage", false, "LoadingScene", false},
      {"MainScene", false, "LoadingScene", false},
      {"StartScene", false, "LoadingScene", false},
  };
  Boot();
  // The cases run in one game, so each starts from the scene where the last one ended: the second
  // goes from Stage_01 to Stage_01 again. The records are cleared in each pass because they would
  // otherwise add up.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.reconnecting ? " reconnecting" : ""));
    loadingShown.clear();
    client::SoundManager::Mixer()->ClearLog();
    Game::GameplayInfo() = Info(c.name, c.reconnecting, "");
    Finish(c.name);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, c.name));
    EXPECT_EQ(loadingShown, std::vector<std::string>{c.loadingScene});
    EXPECT_EQ(Played(), c.sound ? std::vector<std::string>{"UI_MenuBattle_Match_Found"} : std::vector<std::string>{});
    EXPECT_EQ(Game::CurrentScene()->NextStage(), "") << "the next-stage name is cleared after the change";
  }
}

TEST_F(GameTests, ADataLoadFailureRestartsAtTheStartSceneWithTheLoadingSceneStillShown) {
  Boot();
  loader->framesPerLoad = 3;
  loader->fail = true;
  Finish();
  // The request can be seen between frames because the restart is carried out in a later step.
  ASSERT_TRUE(RunUntil([&] { return Game::IsRestarting(); }, "the restart request"));
  EXPECT_NE(game->Loading(), nullptr) << "the loading scene stays up";
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "main:Initialize"), 0) << "the failed scene is not initialized";
  // Cleared before the start scene's own data load ends, as that load would fail too.
  loader->fail = false;
  ASSERT_TRUE(RunUntil([&] { return Settled(); }, "the start scene"));
  ASSERT_NE(Current<TestStart>(), nullptr);
  EXPECT_EQ(loader->begun, (std::vector<std::string>{"MainScene", "StartScene"}));
  EXPECT_EQ(loadingShown, std::vector<std::string>{"LoadingScene"}) << "the restart's change kept the shown loading scene";
}

TEST_F(GameTests, IsErrorStopsTheChangeAtEitherCheckAndLeavesIsLoadingUntilRestart) {
  // Each pass is a full life of Game: boot, break, refuse a change, restart and teardown.
  for (const bool afterActive : {false, true}) {
    SCOPED_TRACE(afterActive ? "set when the new scene becomes active" : "set while the loading scene shows");
    Boot();
    if (afterActive) {
      // Replaces the main scene's builder with one that breaks the game from the activation
      // callback, just before the scene becomes Active.
      engine.Scenes().Register(Game::MAIN_SCENE_NAME, [](engine::EngineScene& scene) {
        auto* main = scene.CreateRoot("main")->AddComponent<TestMain>();
        main->tag = "main";
        main->onActivate = [] { Game::BreakGame(); };
      });
    }
    Finish();
    // One step gets the change under way, so the break below lands in the middle of it, before the
    // old scene is replaced.
    Step();
    if (!afterActive) Game::BreakGame();
    Steps(60);
    EXPECT_TRUE(Game::IsLoading());
    EXPECT_NE(game->Loading(), nullptr) << "the loading scene is not hidden";
    if (afterActive) {
      ASSERT_NE(Current<TestMain>(), nullptr);
    } else {
      ASSERT_NE(Current<TestStart>(), nullptr) << "the old scene was not touched";
    }
    // Further changes are refused until a restart.
    const auto begun = loader->begun.size();
    game->LoadNextScene("TestScene");
    Step();
    // An unchanged count shows that the refused change did not even reach its data load.
    EXPECT_EQ(loader->begun.size(), begun);
    Game::Restart();
    EXPECT_FALSE(Game::IsError());
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, "the restart"));
    EXPECT_NE(Current<TestStart>(), nullptr);
    // The object goes first, then a step completes its destruction, and the statics are reset
    // last, so the next pass can boot anew.
    engine.Destroy(game->Owner());
    Step();
    RegisterScene<TestMain>(Game::MAIN_SCENE_NAME, "main");
    Game::ResetStatics();
  }
}

TEST_F(GameTests, ARestartMidChangeEndsAtTheStartScene) {
  Boot();
  // A load of 30 frames keeps the change open, so the restart after five steps interrupts it
  // halfway.
  loader->framesPerLoad = 30;
  Finish();
  Steps(5);
  ASSERT_TRUE(Game::IsLoading());
  Game::Restart();
  ASSERT_TRUE(RunUntil([&] { return Settled(); }, "the start scene"));
  EXPECT_NE(Current<TestStart>(), nullptr);
  // Forty further frames outlast the 30 of the interrupted load, so anything left of that change
  // would have shown by now.
  Steps(40);
  EXPECT_NE(Current<TestStart>(), nullptr) << "the interrupted change does not come back";
  EXPECT_EQ(game->Loading(), nullptr);
}

TEST_F(GameTests, FocusLostForThreeHundredSecondsQuitsToTheStartScene) {
  // The limit itself counts: 299 seconds away keeps the main scene, and 300 leads to the start
  // scene.
  for (const double away : {299.0, 300.0}) {
    SCOPED_TRACE(away);
    Boot();
    Finish();
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, "main"));
    engine.SetFocus(false);
    // The clock is moved by hand and no frame is stepped between loss and gain, so the time away
    // is measured by the clock and not by frames.
    clock.Advance(away);
    engine.SetFocus(true);
    Steps(3);
    if (away < 300) {
      EXPECT_NE(Current<TestMain>(), nullptr);
      EXPECT_FALSE(Game::IsLoading());
    } else {
      ASSERT_TRUE(RunUntil([&] { return Settled() && Current<TestStart>() != nullptr; }, "start"));
    }
    // A focus gain with no loss before it does nothing.
    engine.SetFocus(true);
    Steps(3);
    EXPECT_FALSE(Game::IsLoading());
    engine.Destroy(game->Owner());
    Step();
    Game::ResetStatics();
  }
}

TEST_F(GameTests, QuitToStartSceneSendsTheCurrentSceneToTheStartSceneWhichRunsFromItsBeginning) {
  // Without an application object there is no current scene: nothing is quitting, nothing happens.
  auto* loose = engine.CreateObject("LooseMatchManager")->AddComponent<client::MatchManager>();
  EXPECT_FALSE(loose->QuittingToStartScene());
  loose->QuitToStartScene();
  EXPECT_EQ(Game::CurrentScene(), nullptr);

  Boot();
  // Taken while the start scene is loaded and used after it is gone, so the manager must outlive
  // the scene that brought it.
  client::MatchManager* matches = Game::Services()->MatchManager;
  ASSERT_NE(matches, nullptr);
  Finish();
  ASSERT_TRUE(RunUntil([&] { return Settled() && Current<TestMain>() != nullptr; }, "main"));
  struct Case {
    const char* next;
    bool quitting;
  };
  // Quitting is read from the next-stage name by exact match: another letter case does not count,
  // and neither does an empty name.
  for (const Case& c : {Case{"", false}, Case{"MainScene", false}, Case{"StartScene", true}, Case{"startscene", false}}) {
    Game::CurrentScene()->SetNextStage(c.next);
    EXPECT_EQ(matches->QuittingToStartScene(), c.quitting) << c.next;
  }
  Game::CurrentScene()->SetNextStage("");
  // Boot has already logged a start:Initialize, so without this the search below would find the
  // old entry.
  Log().clear();
  // This pointer is used only before the next step, since the change to come takes the main scene
  // away.
  Scene* main = Game::CurrentScene();
  matches->QuitToStartScene();
  EXPECT_TRUE(main->Finished());
  EXPECT_TRUE(matches->QuittingToStartScene()) << "until the change has begun";
  ASSERT_TRUE(RunUntil([&] { return Settled() && Current<TestStart>() != nullptr; }, "start"));
  EXPECT_NE(std::find(Log().begin(), Log().end(), "start:Initialize"), Log().end()) << "the start scene runs afresh";
  EXPECT_FALSE(matches->QuittingToStartScene());
}

TEST_F(GameTests, ASecondGameDestroysItselfAndTheFirstKeepsItsServices) {
  Boot();
  Services* services = Game::Services();
  // The reference shows the second Game's end: it turns false once the component is destroyed.
  engine::Ref<Game> second(engine.CreateObject("Game2")->AddComponent<Game>());
  Steps(3);
  EXPECT_FALSE(second);
  // The second Game's destruction must leave the statics alone, as they belong to the first.
  EXPECT_EQ(Game::Instance(), game.Get());
  EXPECT_EQ(Game::Services(), services);
  EXPECT_TRUE(services->IsInitialized());

  engine.Destroy(game->Owner());
  Step();
  // Destroying the owning Game clears both statics by itself, with no call to ResetStatics.
  EXPECT_EQ(Game::Instance(), nullptr);
  EXPECT_EQ(Game::Services(), nullptr);
}

}  // namespace
