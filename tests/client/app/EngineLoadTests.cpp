/*
 * Checks what OnEngineLoad sets up for the whole program: the main-thread dispatcher, the playing
 * of widget sounds and the sound levels behind the options view. The first two tests call it twice
 * to show that a repeat adds no second effect. The last test follows a level from the stored
 * options to a slider, and from the slider to the mixer and the options file. The option and Game
 * statics outlive a test, so the fixture clears them.
 */
#include "client/app/EngineLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/app/Game.h"
#include "client/app/GameOptions.h"
#include "client/match/SoundHelpers.h"
#include "client/match/StageMusicSystem.h"
#include "client/shell/MainThreadDispatcher.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/UiSound.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using client::GameOptions;

class EngineLoadTests : public enginetest::EngineFixture {
 protected:
  // The folder carries the running test's name and is removed first, so no options file from an
  // earlier run can be read. The data path must be set before anything loads the options.
  EngineLoadTests() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path folder = fs::path(BATTLE_TEST_OUTPUT_DIR) / "engineload" / test->name();
    fs::remove_all(folder);
    engine.GetDevice().persistentDataPath = folder.string();
    GameOptions::Unload();
  }
  ~EngineLoadTests() override {
    GameOptions::Unload();
    client::Game::ResetStatics();
  }
};

TEST_F(EngineLoadTests, TheDispatcherIsInstalledAndRunsAnotherThreadsActionAtTheNextFrame) {
  EXPECT_FALSE(client::MainThreadDispatcher::IsInstalled());
  client::OnEngineLoad(engine);
  ASSERT_TRUE(client::MainThreadDispatcher::IsInstalled());
  client::OnEngineLoad(engine);
  int ran = 0;
  // The join makes Invoke finish before ran is read, so the zero below proves that the action was
  // deferred and not merely late.
  std::thread([&] { client::MainThreadDispatcher::Invoke([&] { ++ran; }); }).join();
  EXPECT_EQ(ran, 0);
  Step();
  EXPECT_EQ(ran, 1) << "once, though loaded twice";
  engine.Scenes().Register("Next", [](engine::EngineScene& scene) { scene.CreateRoot("Next"); });
  auto load = engine.Scenes().LoadSceneAsync("Next", engine::LoadSceneMode::Single);
  // The cap of ten frames turns a stuck load into a failed assertion instead of an endless loop.
  for (int i = 0; i < 10 && !load->IsDone(); ++i) Step();
  ASSERT_TRUE(load->IsDone());
  EXPECT_TRUE(client::MainThreadDispatcher::IsInstalled()) << "it survives scene changes";
}

TEST_F(EngineLoadTests, WidgetSoundsArePlayedThroughTheSoundPlayerOnce) {
  auto* manager = engine.CreateObject("SoundManager")->AddComponent<client::SoundManager>();
  for (const char* group : {"UI_Button_Common", "UI_Star_Arrived"}) manager->mixer.AddSoundGroup(group, {group}, "UI");
  client::OnEngineLoad(engine);
  client::OnEngineLoad(engine);
  client::UiSound::Play("UI_Button_Common");
  client::UiSound::Play("UI_Star_Arrived");
  std::vector<std::string> played;
  for (const auto& line : manager->mixer.Log()) played.push_back(line.kind + " " + line.name + " " + line.bus);
  EXPECT_EQ(played, (std::vector<std::string>{"play UI_Button_Common UI", "play UI_Star_Arrived UI"})) << "each once, though loaded twice";
}

// The options view with its two sliders on the 0 to 10 scale, under a frontend.
struct OptionsView {
  explicit OptionsView(engine::Engine& engine) {
    auto* root = engine.CreateObject("Options");
    view = root->AddComponent<client::UIViewOptions>();
    // The loop walks over the addresses of the two members, so it can fill each one and also tell
    // by address which child it is making.
    for (engine::Slider** slider : {&music, &sounds}) {
      *slider = root->CreateChild(slider == &music ? "Music" : "Sounds")->AddComponent<engine::Slider>();
      (*slider)->maxValue = 10;
    }
    // The sliders and their range are wired before the view is initialized, because the test
    // expects them to show the stored levels as soon as this constructor returns.
    view->musicSlider = music;
    view->soundsSlider = sounds;
    view->Initialize_Internal(*engine.CreateObject("Frontend")->AddComponent<client::UIFrontend>());
  }
  client::UIViewOptions* view = nullptr;
  engine::Slider* music = nullptr;
  engine::Slider* sounds = nullptr;
};

// Sliders run from 0 to 10 and levels from 0 to 1, so a level of 0.7 shows as 7 and a slider at 3
// stores 0.3.
TEST_F(EngineLoadTests, TheOptionsViewReadsAndAppliesTheApplicationsSoundLevels) {
  // The Game template's music system stands before Game wakes.
  engine::SceneObject* gameObject = engine.CreateObject("Game");
  (void)gameObject->CreateChild("Music")->AddComponent<client::StageMusicSystem>();
  gameObject->AddComponent<client::Game>();
  GameOptions::Load();
  GameOptions::SetMusicVolume(0.7f);
  GameOptions::SetSoundsVolume(0.2f);

  client::OnEngineLoad(engine);
  OptionsView options(engine);
  EXPECT_FLOAT_EQ(options.music->Value(), 7);
  EXPECT_FLOAT_EQ(options.sounds->Value(), 2);

  options.music->SetValue(3);
  options.sounds->SetValue(10);
  ASSERT_NE(client::SoundManager::Mixer(), nullptr);
  EXPECT_FLOAT_EQ(client::SoundManager::Mixer()->playlistMasterVolume, 0.3f);
  EXPECT_FLOAT_EQ(client::SoundManager::Mixer()->masterVolume, 1.0f);
  EXPECT_FLOAT_EQ(GameOptions::MusicVolume(), 0.3f);
  // Reloading drops the levels in memory. The test never calls Save, so the 0.3 read next shows
  // that moving the slider also wrote the file.
  GameOptions::Unload();
  GameOptions::Load();
  EXPECT_FLOAT_EQ(GameOptions::MusicVolume(), 0.3f) << "saved";
  EXPECT_FLOAT_EQ(GameOptions::SoundsVolume(), 1.0f);

  // Without an audio controller the levels are still stored.
  client::Game::ResetStatics();
  OptionsView second(engine);
  second.music->SetValue(5);
  EXPECT_FLOAT_EQ(GameOptions::MusicVolume(), 0.5f);
  // The mixer still holds the level from the first view, while the option has moved on to 0.5.
  EXPECT_FLOAT_EQ(client::SoundManager::Mixer()->playlistMasterVolume, 0.3f);
}

}  // namespace
