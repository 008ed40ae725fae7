// The simulation's sounds in the bot match of the sample stage, read from the sound manager's log.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/match/Entities.h"
#include "client/match/Entity.h"
#include "client/match/SfxSystem.h"
#include "client/match/SoundHelpers.h"
#include "client/match/StageMusicSystem.h"
#include "client/match/ViewLooks.h"
#include "simulation/core/Extensions.h"
#include "simulation/units/EntityExtensions.h"
#include "tests/client/match/BoardScreenFixture.h"

namespace {

using client::Audio::SfxSystem;

// The bot match with a sound manager over the authored sound groups and a few test groups, one on
// each kind of bus; every tower of the content shares one extra group template.
class SoundBoardTest : public boardtest::BotMatchBoardTest {
 protected:
  // Runs before any test calls StartScene, so the templates and looks are in place when the sound
  // system loads its groups in its first late update.
  SoundBoardTest() {
    manager = engine.CreateObject("SoundManager")->AddComponent<client::SoundManager>();
    nlohmann::json sounds = engine::ReadJsonFile(boardtest::fs::path(BATTLE_CONTENT_DIR) / "settings/SoundGroups.asset");
    sounds["templates"]["Shared_Towers"] = nlohmann::json::parse(R"([{"group": "shared_fx", "bus": "Match"}])");
    client::SoundGroupTemplates::Global().Load(sounds);
    nlohmann::json looks = {{"soundGroups", nlohmann::json::object()}};
    // Each tower settings asset names the same shared template, so the system meets that name once
    // per tower. The template test below counts how often it is really added.
    battle::testing::Content().ForEach([&](const lockstep::Asset& asset) {
      if (asset.IsKind("TowerSettings")) looks["soundGroups"][asset.Path] = {"Shared_Towers", "Towers_Archer"};
    });
    client::ViewLooks::Global().Load(looks);
    client::ViewAssets::Reset();
    // The tests pick a group by its bus. bare_fx names no bus, and the tables below expect it to
    // behave like a group on the Match bus.
    mixer().AddSoundGroup("global_fx", {"global_fx"}, "Global");
    mixer().AddSoundGroup("local_fx", {"local_fx"}, "Local");
    mixer().AddSoundGroup("other_fx", {"other_fx"}, "Match");
    mixer().AddSoundGroup("bare_fx", {"bare_fx"});
    mixer().AddSoundGroup("loop_fx", {"loop_fx"}, "Match", true);
    sfx = engine.FindObjectOfType<SfxSystem>();
  }
  // The template registry and the view assets are global, so the test groups would otherwise reach
  // later tests.
  ~SoundBoardTest() override {
    client::SoundGroupTemplates::Global().Clear();
    client::ViewAssets::Reset();
  }
  engine::AudioMixer& mixer() { return manager->mixer; }

  // x stays at 1.5 because only y decides whose half a sound is on. With no entity the sound plays
  // at the board position; a looping request in these tests names the entity whose view carries
  // it.
  static sim::SfxInfo Request(const std::string& group, float y, lockstep::EntityHandle entity = lockstep::EntityHandle::None, bool loop = false) {
    sim::SfxInfo info{};
    info.Prefix = sim::Utf8String32::FromString(group);
    info.Postition = {lockstep::FixedPoint::FromFloat(1.5f), lockstep::FixedPoint::FromFloat(y)};
    info.Entity = entity;
    info.isLoop = loop;
    return info;
  }
  // One engine frame after the request: the system's late update plays it or drops it.
  bool PlaysNow(const sim::SfxInfo& info) {
    // The same group is requested many times in a test, so only lines logged after this point
    // count. An index is kept because the log may grow and move while the frame runs.
    const std::size_t before = mixer().Log().size();
    sfx->OnPlaySfx(info);
    driver_.RunFrames(1);
    const std::string group = info.Prefix.ToString();
    return std::any_of(mixer().Log().begin() + static_cast<std::ptrdiff_t>(before), mixer().Log().end(),
                       [&](const engine::SoundLogLine& line) { return line.kind == "play" && line.name == group; });
  }
  static sim::EGameplayState State() {
    const sim::Gameplay* gameplay = client::VeyBehaviour::GetGameplay();
    // Before there is a match to read, the state counts as WaitingForPlayers, so tests can poll
    // this from the moment the scene starts.
    return gameplay != nullptr ? gameplay->State : sim::EGameplayState::WaitingForPlayers;
  }
  // The player has a living wave creep (the test's oracle for a quiet opponent).
  static bool HasLivingWaveCreep(std::int32_t player) {
    // Needs a running match, since the frame is dereferenced unchecked; the callers wait for the
    // Match state first.
    const sim::Frame& frame = *client::VeyBehaviour::Frame();
    bool alive = false;
    frame.Entities().ForEach<sim::WaveCreep>([&](lockstep::EntityHandle entity, const sim::WaveCreep&) {
      alive = alive || (sim::EntityExtensions::Owner(entity, frame).Index() == player && sim::EntityExtensions::IsAlive(entity, frame));
    });
    return alive;
  }
  // Returns where each matching line was played: a board position, the path of a view, or an empty
  // string for a sound without position. The number of entries doubles as a count of the sounds.
  [[nodiscard]] std::vector<std::string> Lines(const std::string& kind, const std::string& group) const {
    std::vector<std::string> lines;
    for (const auto& line : manager->mixer.Log()) {
      if (line.kind == kind && line.name == group) lines.push_back(line.where);
    }
    return lines;
  }

  // Borrowed pointers: the objects belong to the engine and are not deleted here.
  client::SoundManager* manager = nullptr;
  SfxSystem* sfx = nullptr;
};

TEST(SfxSystemSides, ASoundIsLocalOnTheLocalPlayersHalfAndYZeroIsTheOpponentsForBoth) {
  struct Case {
    std::int32_t local;
    float y;
    bool isLocal;
  };
  // Player 1's half is y > 0 and player 0's is y < 0, so y = 0 is local for neither. This differs
  // from EntityUtils::IsOnLocalPlayerSide, which gives y = 0 to player 1.
  const Case cases[] = {{1, 3, true}, {0, 3, false}, {0, -3, true}, {1, -3, false}, {0, 0, false}, {1, 0, false}};
  for (const Case& c : cases) {
    client::Entities::LocalPlayer = c.local;
    EXPECT_EQ(SfxSystem::IsLocalSound(0, c.y), c.isLocal) << "player " << c.local << " y " << c.y;
  }
  client::Entities::LocalPlayer = -1;
}

TEST_F(SoundBoardTest, NothingPlaysBeforeTheMatchProperWhateverItsBusOrSide) {
  ASSERT_NE(sfx, nullptr) << "the stage document carries the sound system";
  StartScene();
  // Collects the states in which a request was really judged, so that the test cannot pass without
  // having made any.
  std::vector<sim::EGameplayState> silent;
  // The checks run inside the polling condition: each call makes its requests and returns false to
  // go on, until the state has left the warmup.
  driver_.RunUntil([&] {
    if (State() != sim::EGameplayState::WaitingForPlayers && State() != sim::EGameplayState::Warmup) return true;
    // Without loaded groups nothing could play anyway, and the silence would prove nothing.
    if (client::VeyBehaviour::HasGameStarted() && sfx->GroupsLoaded()) {
      for (const char* group : {"global_fx", "other_fx", "bare_fx"}) {
        const bool played = PlaysNow(Request(group, -3));
        // The late update judges by the state of its own frame.
        const sim::EGameplayState judged = State();
        // PlaysNow runs a frame, and the warmup may end in it. Such a request may rightly play, so
        // it is left out.
        if (judged != sim::EGameplayState::WaitingForPlayers && judged != sim::EGameplayState::Warmup) continue;
        EXPECT_FALSE(played) << group << " in state " << static_cast<int>(judged);
        if (std::find(silent.begin(), silent.end(), judged) == silent.end()) silent.push_back(judged);
      }
    }
    return false;
  }, 60 * 60, "the end of the warmup");
  EXPECT_NE(std::find(silent.begin(), silent.end(), sim::EGameplayState::Warmup), silent.end()) << "requests were made in Warmup";
  // The same group at the same place now plays, so it was the state that kept it silent before.
  EXPECT_TRUE(PlaysNow(Request("global_fx", -3))) << "and play once the warmup is over";
}

TEST_F(SoundBoardTest, TheOpponentsHalfPlaysGlobalSoundsAlwaysOthersOnlyWhileItsWaveCreepsAreDeadLocalOnesNever) {
  StartScene();
  driver_.RunUntil([] { return State() == sim::EGameplayState::Match; }, 60 * 60, "the match");
  driver_.RunFrames(2);  // the groups load in the first late update
  // On the local half all the tested groups play. On the other half, y = 0 included, Global plays
  // regardless, Local never does, and Match or no bus plays only while the opponent has no living
  // wave creep.
  struct Case {
    std::int32_t local;
    float y;
    const char* group;
    bool played;
  };
  // Player 0 is the local player; the bot's half is y > 0.
  const Case quiet[] = {
      {0, -3, "other_fx", true}, {0, 3, "global_fx", true}, {0, 3, "other_fx", true}, {0, 0, "other_fx", true},
      {0, 3, "bare_fx", true},   {0, 3, "local_fx", false}, {0, 0, "local_fx", false}, {1, 3, "local_fx", true},
      {1, -3, "local_fx", false},
  };
  // other_fx shows the rule: at y = -3 it plays despite the creeps, at y = 3 and y = 0 it is held
  // back, while global_fx is heard at both.
  const Case busy[] = {
      {0, -3, "other_fx", true}, {0, -3, "local_fx", true}, {0, 3, "global_fx", true}, {0, 0, "global_fx", true},
      {0, 3, "other_fx", false}, {0, 0, "other_fx", false}, {0, 3, "bare_fx", false},  {0, 3, "local_fx", false},
  };
  // The local player is changed only for the one frame in which the request is judged, then put
  // back to 0, the player this match really runs for.
  const auto run = [&](const Case& c, const char* when) {
    client::Entities::LocalPlayer = c.local;
    EXPECT_EQ(PlaysNow(Request(c.group, c.y)), c.played) << when << ": player " << c.local << " y " << c.y << " " << c.group;
    client::Entities::LocalPlayer = 0;
  };
  // Each case takes one frame, so a creep has to outlive the whole table for its silent rows to
  // hold. The busy table comes first because the wait that follows ends only when those creeps are
  // dead.
  driver_.RunUntil([] { return HasLivingWaveCreep(1); }, 60 * 120, "a living wave creep of the opponent");
  for (const Case& c : busy) run(c, "opponent's creeps alive");
  driver_.RunUntil([] { return !HasLivingWaveCreep(1); }, 60 * 240, "the opponent's wave creeps dead");
  for (const Case& c : quiet) run(c, "opponent's creeps dead");
  const auto others = Lines("play", "other_fx");
  // One play comes from the busy table (y = -3) and three from the quiet one (y = -3, 3 and 0, in
  // that order). Index 0 is therefore the busy one and index 2 the one at y = 3.
  ASSERT_EQ(others.size(), 4u);
  EXPECT_EQ(others[0], "1.50,-3.00,0.00") << "at the board position, in simulation coordinates";
  EXPECT_EQ(others[2], "1.50,3.00,0.00") << "not mirrored";
}

TEST_F(SoundBoardTest, MutedRequestsAreDroppedAndTowerSoundsAreTheLocalPlayersOnly) {
  StartScene();
  driver_.RunUntil([] { return State() == sim::EGameplayState::Match; }, 60 * 60, "the match");
  driver_.RunFrames(2);
  // Sound is muted only while the requests arrive and is back on before the late update that would
  // play them. A mute test made at playing time would let other_fx through.
  mixer().muted = true;
  sfx->OnPlaySfx(Request("other_fx", -3));
  sfx->OnTowerAction(lockstep::PlayerIndex::FromIndex(0), "Tower_Build");
  mixer().muted = false;
  driver_.RunFrames(1);
  EXPECT_TRUE(Lines("play", "other_fx").empty()) << "dropped when it came, not when it would have played";
  // The match may already have logged builds of its own, so the check compares with this count
  // instead of expecting zero.
  const std::size_t builds = Lines("play", "Tower_Build").size();
  sfx->OnTowerAction(lockstep::PlayerIndex::FromIndex(1), "Tower_Build");
  EXPECT_EQ(Lines("play", "Tower_Build").size(), builds) << "the opponent's tower makes no sound";
  sfx->OnTowerAction(lockstep::PlayerIndex::FromIndex(0), "Tower_Sell");
  // Played at once, with no frame run in between, unlike the queued requests of OnPlaySfx.
  // Comparing the whole list also shows that it played exactly once.
  EXPECT_EQ(Lines("play", "Tower_Sell"), std::vector<std::string>{""}) << "without position";
}

TEST_F(SoundBoardTest, ASharedGroupTemplateIsInstantiatedOnceAndLoopsStopWithTheirEffect) {
  StartScene();
  driver_.RunUntil([] { return State() == sim::EGameplayState::Match; }, 60 * 60, "the match");
  driver_.RunFrames(2);
  ASSERT_TRUE(sfx->GroupsLoaded());
  const auto& added = sfx->GroupsAdded();
  EXPECT_EQ(std::count(added.begin(), added.end(), "Shared_Towers"), 1);
  EXPECT_NE(std::find(added.begin(), added.end(), "Terrain_Meadow"), added.end()) << "the terrain's templates";
  const engine::EngineScene& scene = *engine.Scenes().ActiveScene();
  int sharedObjects = 0;
  // Counts the objects themselves, since a second one in the scene would not show in the list of
  // names.
  for (std::size_t i = 0; i < scene.RootCount(); ++i) sharedObjects += scene.Root(i)->Name() == "Shared_Towers" ? 1 : 0;
  EXPECT_EQ(sharedObjects, 1) << "one template object in the scene";
  EXPECT_TRUE(mixer().HasGroup("shared_fx"));

  // Two loops on one entity's view, one on another's; the effect of the first is removed.
  std::vector<lockstep::EntityHandle> withViews;
  // Takes the first two entities that have a view. The loop cannot be left early, so the size test
  // makes it skip the rest.
  client::VeyBehaviour::Frame()->Entities().ForEach<sim::VeyTransform>([&](lockstep::EntityHandle entity, const sim::VeyTransform&) {
    if (withViews.size() < 2 && client::Entities::Instance()->FindView(entity) != nullptr) withViews.push_back(entity);
  });
  ASSERT_EQ(withViews.size(), 2u);
  // The mixer ties voices to scene objects, so the object behind each view is needed to ask for
  // its voices.
  const engine::SceneObject& first = *dynamic_cast<client::Entity*>(client::Entities::Instance()->FindView(withViews[0]))->Owner();
  const engine::SceneObject& second = *dynamic_cast<client::Entity*>(client::Entities::Instance()->FindView(withViews[1]))->Owner();
  // Two equal requests in the same frame are not merged: both start, which gives two voices on the
  // first view.
  sfx->OnPlaySfx(Request("loop_fx", -3, withViews[0], true));
  sfx->OnPlaySfx(Request("loop_fx", -3, withViews[0], true));
  sfx->OnPlaySfx(Request("loop_fx", -3, withViews[1], true));
  driver_.RunFrames(1);
  EXPECT_EQ(mixer().VoicesOn(first, "loop_fx"), 2);
  EXPECT_EQ(Lines("play", "loop_fx").front(), engine::AudioMixer::PathOf(first)) << "attached to the view";
  // Stops each loop on this entity at once, without a frame. Of the three started, two get a stop
  // line and the one on the second view plays on.
  sfx->OnVisualEffectRemoved(withViews[0]);
  EXPECT_EQ(mixer().VoicesOn(first, "loop_fx"), 0);
  EXPECT_EQ(Lines("stop", "loop_fx").size(), 2u);
  EXPECT_EQ(sfx->LoopsPlaying(), 1u);
  // A removal request fades the group out on the view.
  sim::SfxInfo removal = Request("loop_fx", -3, withViews[1]);
  // The request is matched by group and entity; its loop flag is not set. The fade is logged at
  // once, but the voice lasts until the fade is over, hence the frames run below.
  sfx->OnRemoveSfx(removal);
  EXPECT_EQ(Lines("fade", "loop_fx"), std::vector<std::string>{engine::AudioMixer::PathOf(second)});
  driver_.RunFrames(30);
  EXPECT_EQ(mixer().VoicesOn(second, "loop_fx"), 0) << "gone after the 0.3 s fade";
}

TEST_F(SoundBoardTest, TheMatchLogHoldsTheLocalTowerBuildAndTheSampleTerrainsPreBattleSong) {
  // Created and initialised before the scene starts, so that the song played ahead of the battle
  // is not missed.
  auto* music = engine.CreateObject("Music")->AddComponent<client::StageMusicSystem>();
  music->Initialize();
  StartScene();
  driver_.RunUntil([] {
    // The wave manager may not exist yet while the scene starts up, so the optional is tested
    // before it is read.
    const auto waves = client::VeyBehaviour::GetWaveManager();
    return waves.has_value() && waves->CurrentWave() >= 1;
  }, 60 * 120, "the first wave");
  // The first wave is only a landmark; the further frames leave time for a tower build of the
  // local player to reach the log.
  driver_.RunFrames(600);
  const std::string log = mixer().LogText();
  // Looks for part of a line, so whatever precedes the kind does not matter. A failure prints the
  // whole log.
  EXPECT_NE(log.find(" play Tower_Build bus=Local"), std::string::npos) << log;
  EXPECT_NE(log.find(" song terrain_meadow_prebattle bus=Music at=meadow_prebattle"), std::string::npos) << log;
}

}  // namespace
