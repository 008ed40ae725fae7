/*
 * Checks how the stage music system picks and starts songs by running it under a real sound
 * manager and reading the outcome from the mixer's log. The fixture loads one small sound document
 * into the global templates, then creates the manager and the music system. A test configures the
 * playlist either by handing over a frame built in PlayStage, or through LateUpdate once
 * EnterScene has made a menu scene active. After that, phases change through PlayMusic or through
 * a dispatched simulation event. The last test builds its own engine and covers the static sound
 * helpers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/match/SoundHelpers.h"
#include "client/match/StageMusicSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineScene.h"
#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/core/Frame.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/rules/GeneratedAssets.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::SoundGroupTemplates;
using client::SoundManager;
using client::StageMusicSystem;
using sim::EStagePhaseType;

constexpr lockstep::AssetId MapId{9001};
constexpr lockstep::AssetId StageId{9002};
constexpr lockstep::AssetId TerrainId{9003};

// The music system under a sound manager, with a small sound document: a stage terrain without a
// name whose Battle phase has two songs, and menu music without a Boss song.
class StageMusicTest : public enginetest::EngineFixture {
 protected:
  StageMusicTest() {
    // The key under terrainMusic must equal the Path that PlayStage gives its terrain, or the
    // stage would find no songs. The offlineMusic list serves the menu scene.
    SoundGroupTemplates::Global().Load(nlohmann::json::parse(R"({
      "buses": ["UI"],
      "menuTemplates": ["Menu"],
      "templates": {"Menu": [{"group": "UI_Click", "bus": "UI"}]},
      "terrainMusic": {"test/terrain": [
        {"Type": "PreBattle", "Clip": "calm"}, {"Type": "Battle", "Clip": "drums"},
        {"Type": "Battle", "Clip": "horns"}, {"Type": "Boss", "Clip": "boss"}]},
      "offlineMusic": [{"Type": "PreBattle", "Clip": "menu"}, {"Type": "Battle", "Clip": "menu_battle"}]
    })"));
    manager = engine.CreateObject("SoundManager")->AddComponent<SoundManager>();
    music = engine.CreateObject("Game")->AddComponent<StageMusicSystem>();
    music->Initialize();
  }
  // The templates are one global object that outlives the fixture, so they are cleared here;
  // otherwise the next test would start with these songs.
  ~StageMusicTest() override { SoundGroupTemplates::Global().Clear(); }

  // A match frame whose stage's terrain has an empty name.
  void PlayStage() {
    // The songs are reached through a chain of ids: the config names map 9001, its UserAsset names
    // stage 9002, and the stage's Terrain names 9003, whose Path is the key into terrainMusic.
    // Call this once per test, since a second call would add the same ids again.
    auto map = std::make_unique<sim::MapAsset>();
    map->Id = MapId;
    map->UserAsset = StageId;
    auto stage = std::make_unique<sim::StageSettings>();
    stage->Id = StageId;
    stage->Terrain = sim::AssetRefTerrainSettings{TerrainId};
    auto terrain = std::make_unique<sim::TerrainSettings>();
    terrain->Id = TerrainId;
    terrain->Path = "test/terrain";
    // The database takes ownership and the local pointers are empty afterwards, so every field has
    // to be filled in before this point.
    assets.Add(std::move(map));
    assets.Add(std::move(stage));
    assets.Add(std::move(terrain));
    sim::RuntimeConfig config;
    config.Map = MapId;
    context = std::make_unique<sim::SimulationContext>(config, std::vector<sim::SystemPtr>{}, 60, &assets);
    frame = std::make_unique<sim::Frame>(*context);
  }
  void EnterScene(const std::string& name) {
    engine.Scenes().Register(name, [name](engine::EngineScene& scene) { scene.CreateRoot(name); });
    auto load = engine.Scenes().LoadSceneAsync(name, engine::LoadSceneMode::Additive);
    // Loading finishes over several frames, so the engine is stepped until it is done. The limit
    // of ten keeps a load that never completes from hanging the test.
    for (int i = 0; i < 10 && !load->IsDone(); ++i) Step();
    // An additive load puts the scene beside those already open, so it is made the active one
    // explicitly.
    engine.Scenes().SetActiveScene(load->Scene());
  }
  // Keeps only the song entries, because the same log also records volume fades and sound plays.
  // Each result is the song's name and its clip, as in "terrain_forest_boss boss".
  [[nodiscard]] std::vector<std::string> Songs() const {
    std::vector<std::string> songs;
    for (const auto& line : manager->mixer.Log()) {
      if (line.kind == "song") songs.push_back(line.name + " " + line.where);
    }
    return songs;
  }

  SoundManager* manager = nullptr;
  StageMusicSystem* music = nullptr;
  // The order of these three matters: members are destroyed in reverse, so the frame goes before
  // the context it was built on, and the context before the database whose address it was given.
  lockstep::AssetDatabase assets;
  std::unique_ptr<sim::SimulationContext> context;
  std::unique_ptr<sim::Frame> frame;
};

TEST_F(StageMusicTest, AnUnnamedTerrainPlaysTheForestSongsOfEachPhase) {
  music->LateUpdate();
  EXPECT_FALSE(music->IsConfigured()) << "a stage scene waits for the first predicted frame";
  PlayStage();
  music->ConfigureSoundManager(frame.get());
  ASSERT_TRUE(music->IsConfigured());
  // PlayStage leaves the terrain's name unset, and the songs are then filed under "forest".
  EXPECT_EQ(music->TerrainName(), "forest");
  // The simulation announces the boss on a verified frame.
  sim::events::PlayMusic(context->Events(), true, 1, EStagePhaseType::Boss);
  // The test never calls the music system for this change: the dispatcher delivers the event and
  // the system switches phase in answer.
  lockstep::EventDispatcher::Default().Dispatch(context->Events(), 1);
  EXPECT_EQ(music->CurrentPhase(), EStagePhaseType::Boss);
  // Configuring starts the PreBattle song by itself, so two songs are logged although only Boss
  // was announced.
  EXPECT_EQ(Songs(), (std::vector<std::string>{"terrain_forest_prebattle calm", "terrain_forest_boss boss"}));
}

// The errors reported to analytics.
struct ErrorRecorder final : backend::RecordingBase {
  // The other channels are swallowed, so the test compares error texts alone.
  void Log(const std::string&) override {}
  void LogError(const std::string& text) override { errors.push_back(text); }
  void LogExceptionMessage(const std::string&) override {}
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
  std::vector<std::string> errors;
};

TEST_F(StageMusicTest, AStageWithoutAudioSettingsIsReportedAndPlaysNothing) {
  ErrorRecorder recorder;
  client::AnalyticsBridge::Install(&recorder);
  // A default config names no map, so there is no stage to follow to a terrain, even though the
  // context has a database.
  sim::SimulationContext bare(sim::RuntimeConfig{}, std::vector<sim::SystemPtr>{}, 60, &assets);
  sim::Frame noStage(bare);
  music->ConfigureSoundManager(&noStage);
  // The bridge was given the address of a local recorder, so it is detached before that recorder
  // goes out of scope.
  client::AnalyticsBridge::Install(nullptr);
  EXPECT_EQ(recorder.errors, std::vector<std::string>{"AudioSettings not found"});
  const auto* playlist = manager->mixer.FindPlaylist("StagePlaylist");
  ASSERT_NE(playlist, nullptr) << "the playlist is registered, empty";
  EXPECT_TRUE(playlist->songs.empty());
  EXPECT_TRUE(Songs().empty());
}

TEST_F(StageMusicTest, ASongIsDrawnAtRandomAmongTheSongsOfThePhase) {
  PlayStage();
  music->ConfigureSoundManager(frame.get());
  std::set<std::string> clips;
  // A fixed seed makes the thirty draws the same on each run.
  engine.GetRandom().Seed(3);
  for (int i = 0; i < 30; ++i) {
    music->PlayMusic(EStagePhaseType::Battle);
    // Read right after the call, the last entry is the song just started, and its where field
    // holds the clip.
    clips.insert(manager->mixer.Log().back().where);
  }
  // If both songs are equally likely, thirty draws miss one of them about twice in a billion, so a
  // missing clip points to the draw and not to chance.
  EXPECT_EQ(clips, (std::set<std::string>{"drums", "horns"}));
}

TEST_F(StageMusicTest, TheMainScenePlaysTheStartSongAndAPhaseWithoutASongKeepsTheLast) {
  EnterScene("MainScene");
  // Unlike in a stage scene, no frame is needed here: the menu's songs come from offlineMusic, so
  // LateUpdate can configure at once.
  music->LateUpdate();
  ASSERT_TRUE(music->IsConfigured());
  EXPECT_EQ(music->TerrainName(), "start");
  EXPECT_TRUE(manager->mixer.HasGroup("UI_Click")) << "the menu sound groups are instantiated";
  // offlineMusic has no Boss entry, so this starts nothing and leaves no song in the log; the list
  // below goes straight from PreBattle to Battle.
  music->PlayMusic(EStagePhaseType::Boss);
  EXPECT_EQ(manager->mixer.CurrentSong(), "terrain_start_prebattle");
  music->PlayMusic(EStagePhaseType::Battle);
  EXPECT_EQ(Songs(), (std::vector<std::string>{"terrain_start_prebattle menu", "terrain_start_battle menu_battle"}));
  // A reload builds the playlist again for the scene, from PreBattle.
  music->ReloadPlaylist();
  music->LateUpdate();
  EXPECT_EQ(music->CurrentPhase(), EStagePhaseType::PreBattle);
  EXPECT_EQ(manager->mixer.CurrentSong(), "terrain_start_prebattle");
}

TEST_F(StageMusicTest, StopAndResumeFadeOverTheirSecondsAndTheVolumesGoToTheMixer) {
  EnterScene("MainScene");
  music->LateUpdate();
  music->StopMusic(1);
  // Thirty steps are half of the one-second fade, hence 0.5. The tolerance of 0.02 is a little
  // more than one step's change of 1/60.
  Steps(30);
  EXPECT_NEAR(manager->mixer.PlaylistVolume(), 0.5f, 0.02f);
  // This makes 61 steps, one more than the fade lasts, so the end value is reached exactly and not
  // just approached.
  Steps(31);
  EXPECT_FLOAT_EQ(manager->mixer.PlaylistVolume(), 0);
  music->ResumeMusic(1);
  Steps(61);
  EXPECT_FLOAT_EQ(manager->mixer.PlaylistVolume(), 1);
  client::SoundManagerPlaylistHandler::SetCurrentPlaylistVolume(0.4f);
  const auto& fades = manager->mixer.Log();
  // The indices below count back from an unsigned size, which would wrap around if fewer than
  // three entries existed.
  ASSERT_GE(fades.size(), 3u);
  const std::vector<std::pair<float, float>> got = {{fades[fades.size() - 3].volume, fades[fades.size() - 3].seconds},
                                                    {fades[fades.size() - 2].volume, fades[fades.size() - 2].seconds},
                                                    {fades.back().volume, fades.back().seconds}};
  // The pairs are volume and seconds: the stop, the resume, and the direct volume change, which is
  // itself a short fade of 0.1 seconds.
  EXPECT_EQ(got, (std::vector<std::pair<float, float>>{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.4f, 0.1f}}));
  music->SetMusicVolume(0.3f);
  music->SetSoundsVolume(0.6f);
  // The master volumes are kept apart from the playlist's own volume, which the fades above move.
  EXPECT_FLOAT_EQ(manager->mixer.playlistMasterVolume, 0.3f);
  EXPECT_FLOAT_EQ(manager->mixer.masterVolume, 0.6f);
}

TEST(UtilsAudioTests, PlaysNothingWithoutASoundManagerOrWhileMutedExceptThePositionalPlays) {
  // The fixture would already have created a sound manager, so this test builds a bare engine to
  // begin without one.
  engine::ManualClock clock;
  engine::Engine engine(clock);
  EXPECT_TRUE(client::UtilsAudio::IsMuted());
  EXPECT_FALSE(client::UtilsAudio::PlaySound("UI_Click"));
  auto* manager = engine.CreateObject("SoundManager")->AddComponent<SoundManager>();
  manager->mixer.AddSoundGroup("UI_Click", {"click"}, "UI");
  manager->mixer.muted = true;
  EXPECT_TRUE(client::UtilsAudio::IsMuted());
  EXPECT_FALSE(client::UtilsAudio::PlaySound("UI_Click", 0.5f));
  manager->mixer.muted = false;
  const engine::SoundPlay played = client::UtilsAudio::PlaySound("UI_Click", 0.5f);
  ASSERT_TRUE(played);
  ASSERT_EQ(manager->mixer.Log().size(), 1u);
  // The second argument is a delay and not a volume: 0.5 was passed, yet the volume stays 1 and
  // the start time moves by half a second.
  EXPECT_FLOAT_EQ(manager->mixer.Log()[0].volume, 1);
  EXPECT_DOUBLE_EQ(manager->mixer.Log()[0].time, engine.GetTime().UnscaledTime() + 0.5) << "started after its delay";
  client::UtilsAudio::PlaySound("UI_Click", engine::Vector2{2, -1});
  // A two-dimensional position is played at depth zero and logged with two decimals.
  EXPECT_EQ(manager->mixer.Log().back().where, "2.00,-1.00,0.00");
}

}  // namespace
