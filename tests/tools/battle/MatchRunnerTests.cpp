#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/lockstep/Transport.h"
#include "simulation/core/Commands.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedDebugText.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/Report.h"

namespace battle {
namespace {

using sim::EGameplayState;
using sim::authoring::AssetIdOfName;

const lockstep::AssetDatabase& SampleContent() {
  static const auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  EXPECT_TRUE(content.Ok()) << content.Errors.front();
  return content.Assets;
}

StageSetup Stage(const char* stage, std::int32_t seed = 1) {
  StageSetup setup;
  EXPECT_EQ(ResolveStage(SampleContent(), stage, seed, setup), "") << stage;
  return setup;
}

TEST(MatchRunner, AStageIsPlayedOnItsMapWithTheEventItsTerrainIsListedFor) {
  const StageSetup sample = Stage("sample", 77);
  EXPECT_EQ(sample.Config.Map, AssetIdOfName("stages/sample/map"));
  EXPECT_EQ(sample.Config.GameplaySettings.Id, AssetIdOfName("settings/gameplay"));
  EXPECT_EQ(sample.Config.Seed, 77);
  EXPECT_EQ(sample.Config.InGameEventType, 0) << "the sample terrain is no event's";
  EXPECT_FALSE(sample.Settings->Waves.empty());

  const StageSetup onslaught = Stage("onslaught");
  EXPECT_EQ(onslaught.Config.Map, AssetIdOfName("stages/onslaught/map"));
  EXPECT_EQ(onslaught.Config.InGameEventType, static_cast<std::uint8_t>(sim::EInGameEvent::ONSLAUGHT));
}

// Every event the rules know can be chosen by a name, and the report names the event played.
TEST(MatchRunner, EveryInGameEventHasANameTheCommandLineTakes) {
  std::int32_t members = 0;
  for (std::int32_t raw = 0; raw < 64; ++raw) {
    const auto event = static_cast<sim::EInGameEvent>(raw);
    if (sim::DebugValue(event).find("(no member)") != std::string::npos) continue;
    ++members;
    const auto names = EventNames();
    const auto named = std::find_if(names.begin(), names.end(), [&](const EventName& name) { return name.Event == event; });
    ASSERT_NE(named, names.end()) << sim::DebugValue(event) << " has no name";
    StageSetup setup = Stage("sample");
    ASSERT_TRUE(SetEvent(setup, named->Name));
    EXPECT_EQ(setup.Config.InGameEventType, raw);
    EXPECT_EQ(EventSuffix(setup).empty(), event == sim::EInGameEvent::NONE) << named->Name;
  }
  EXPECT_EQ(static_cast<std::size_t>(members), EventNames().size());
  StageSetup setup = Stage("onslaught");
  EXPECT_FALSE(SetEvent(setup, "COINFARM"));
  EXPECT_EQ(setup.Config.InGameEventType, static_cast<std::uint8_t>(sim::EInGameEvent::ONSLAUGHT)) << "left as it was";
}

TEST(MatchRunner, AStageTheContentCannotPlayIsRefusedWithTheReason) {
  StageSetup setup;
  EXPECT_EQ(ResolveStage(SampleContent(), "moon", 1, setup), "no stage 'moon': the content has no map \"stages/moon/map\"");

  const auto bare = sim::authoring::LoadContentDocuments(
      {{"a.json", R"({"assets": [{"kind": "Map", "name": "stages/bare/map", "entities": []},
                                 {"kind": "StageSettings", "name": "stages/full/settings"},
                                 {"kind": "Map", "name": "stages/full/map", "UserAsset": "stages/full/settings",
                                  "entities": []}]})"}});
  ASSERT_TRUE(bare.Ok()) << bare.Errors.front();
  EXPECT_EQ(ResolveStage(bare.Assets, "bare", 1, setup), "stage 'bare': its map names no stage settings (UserAsset)");
  EXPECT_EQ(ResolveStage(bare.Assets, "full", 1, setup), "the content has no gameplay settings \"settings/gameplay\"");
}

struct DifferenceCase {
  const char* why;
  std::array<std::vector<std::uint64_t>, 2> peers;
  std::vector<std::uint64_t> restored;  // from the snapshot tick, 3
  std::int32_t tick;                    // 0: none
  std::string way;
  bool missing;
};

TEST(MatchRunner, TheComparisonNamesTheFirstTickAnyWayDisagreesOn) {
  LocalRun local;
  local.Checksums = {11, 12, 13, 14, 15, 16};
  local.Ticks = 6;
  const std::vector<std::uint64_t> same = local.Checksums;
  const DifferenceCase cases[] = {
      {"every way agrees", {{same, same}}, {13, 14, 15, 16}, 0, "", false},
      {"a peer from tick 4 on, the restored run later", {{same, {11, 12, 13, 99, 99, 99}}}, {13, 14, 98, 16}, 4,
       "two peers, peer 1", false},
      {"the restored run earlier than a peer", {{{11, 12, 13, 14, 15, 99}, same}}, {13, 97, 15, 16}, 4, "restored from tick 3", false},
      {"the restored frame itself", {{same, same}}, {96, 14, 15, 16}, 3, "restored from tick 3", false},
      {"a peer that stopped verifying", {{{11, 12, 13, 14}, same}}, {13, 14, 15, 16}, 5, "two peers, peer 0", true},
      {"a snapshot that did not restore", {{same, same}}, {}, 3, "restored from tick 3", true},
  };
  for (const auto& c : cases) {
    PeerRun peers;
    peers.Checksums = c.peers;
    RestoredRun restored;
    restored.SnapshotTick = 3;
    restored.Checksums = c.restored;
    const auto difference = FirstDifference(local, peers, std::vector<RestoredRun>{restored});
    if (c.tick == 0) {
      EXPECT_FALSE(difference.has_value()) << c.why;
      continue;
    }
    ASSERT_TRUE(difference.has_value()) << c.why;
    EXPECT_EQ(difference->Tick, c.tick) << c.why;
    EXPECT_EQ(difference->Way, c.way) << c.why;
    EXPECT_EQ(difference->Missing, c.missing) << c.why;
    EXPECT_EQ(difference->Expected, local.Checksums[static_cast<std::size_t>(c.tick - 1)]) << c.why;
  }
}

TEST(MatchRunner, AMatchThatDoesNotEndStopsAtTheTickLimit) {
  const LocalRun run = PlayLocal(Stage("sample"), SampleContent(), MatchInputs(DefaultScript()), 50);
  EXPECT_TRUE(run.ReachedLimit);
  EXPECT_EQ(run.Ticks, 50);
  EXPECT_EQ(run.EndTick, 0);
  EXPECT_EQ(run.Checksums.size(), 50u);
  EXPECT_NE(UnfinishedMessage(run).find("did not end within 50 ticks"), std::string::npos);
}

// The tutorial's holds end only by its own commands: a run stopped at the limit while one holds
// names the commands it waits for, and one that holds nothing names none.
TEST(MatchRunner, ARunTheTutorialHoldsNamesTheCommandsItWaitsFor) {
  auto at = [](int tick, int type) {
    return ", {\"tick\": " + std::to_string(tick) + R"(, "player": 0, "command": "Tutorial", "Type": )" + std::to_string(type) + "}";
  };
  struct Case {
    const char* name;
    std::string commands;
    const char* waits;  // null: the message names no tutorial
  };
  const Case cases[] = {
      {"no hold", "", nullptr},
      {"stage paused", at(2, 1), "(state TutorialPhasePaused; the tutorial waits for ResumeStage (the stage is paused))"},
      {"paused and resumed", at(2, 1) + at(3, 2), nullptr},
      {"state time, wave end and units", at(2, 18) + at(3, 12) + at(4, 23),
       "the tutorial waits for ResumeStateTime (the state's time is paused), EnableEndWave (waves do not end), "
       "EnableEntities (the waves and units are paused))"},
  };
  // Tutorial commands count only in a match on one machine: player 1 is the bot.
  StageSetup setup = Stage("tutorial");
  SetBots(setup, {false, true}, sim::EBotDifficulty::Normal);
  for (const Case& c : cases) {
    auto script = ParseScript(R"([{"tick": 1, "player": 0, "command": "PlayerReady"})" + c.commands + "]", "tutorial.json",
                              SampleContent());
    ASSERT_TRUE(script.Ok()) << c.name << ": " << script.Errors.front();
    const LocalRun run = PlayLocal(setup, SampleContent(), MatchInputs(script.Parsed), 60);
    const std::string message = UnfinishedMessage(run);
    ASSERT_TRUE(run.ReachedLimit) << c.name;
    if (c.waits != nullptr) {
      EXPECT_NE(message.find(c.waits), std::string::npos) << c.name << ": " << message;
    } else {
      EXPECT_EQ(message.find("tutorial"), std::string::npos) << c.name << ": " << message;
    }
  }
}

// Player 1 gets ready on tick 300, after the snapshot of a 400-tick run: the peers must roll back a
// command that changes the state, and the restored frame must apply it on the same tick.
TEST(MatchRunner, ALateCommandTakesEffectOnItsTickInEveryWayOfPlaying) {
  const StageSetup setup = Stage("sample");
  auto script = ParseScript(R"([{"tick": 1, "player": 0, "command": "PlayerReady"},
                                {"tick": 300, "player": 1, "command": "PlayerReady"}])",
                            "late.json", SampleContent());
  ASSERT_TRUE(script.Ok()) << script.Errors.front();
  std::vector<MatchOutcome> outcomes;
  const VerifyRun run = Verify(setup, SampleContent(), MatchInputs(script.Parsed), 400,
                               [&](std::int32_t, const MatchOutcome& outcome) { outcomes.push_back(outcome); });
  ASSERT_EQ(run.Local.Ticks, 400);
  EXPECT_EQ(run.Restored.at(0).SnapshotTick, 200);
  ASSERT_FALSE(run.FirstDifference.has_value())
      << "tick " << run.FirstDifference->Tick << " differs: " << run.FirstDifference->Way;
  EXPECT_GT(run.Peers.Rollbacks[0], 0);
  EXPECT_GT(run.Peers.ResimulatedTicks[0], 0);
  EXPECT_TRUE(run.Peers.PeerMismatches.empty());
  ASSERT_EQ(outcomes.size(), 400u);
  ASSERT_TRUE(outcomes.back().HasGameplay) << "no match rules ran";
  EXPECT_EQ(outcomes[298].State, EGameplayState::WaitingForPlayers) << "tick 299";
  EXPECT_EQ(outcomes[299].State, EGameplayState::Warmup) << "tick 300";
}

MatchInputs LateReadyInputs() {
  auto script = ParseScript(R"([{"tick": 300, "player": 0, "command": "PlayerReady"},
                                {"tick": 1, "player": 1, "command": "PlayerReady"}])",
                            "late.json", SampleContent());
  EXPECT_TRUE(script.Ok()) << script.Errors.front();
  return MatchInputs(script.Parsed);
}

// With the default links only player 1's inputs are late; delaying player 0's makes peer 1 predict
// them, and the late PlayerReady of tick 300 rolls it back.
TEST(MatchRunner, PeerOneRollsBackWhenPlayerZerosInputsAreLate) {
  const StageSetup setup = Stage("sample");
  const MatchInputs inputs = LateReadyInputs();
  const PeerRun prompt = PlayPeers(setup, SampleContent(), inputs, 400);
  EXPECT_EQ(prompt.Rollbacks[1], 0);
  EXPECT_GT(prompt.Rollbacks[0], 0);

  VerifyOptions options;
  options.Link.Delay = {3, 3};
  options.Link.Jitter = {2, 5};
  const VerifyRun run = Verify(setup, SampleContent(), inputs, 400, {}, {}, options);
  ASSERT_FALSE(run.FirstDifference.has_value())
      << "tick " << run.FirstDifference->Tick << " differs: " << run.FirstDifference->Way;
  EXPECT_GE(run.Peers.Rollbacks[1], 2) << "player 0's data on tick 1 and its ready on tick 300";
  EXPECT_GT(run.Peers.ResimulatedTicks[1], 0);
  EXPECT_GT(run.Peers.Rollbacks[0], 0);
}

TEST(MatchRunner, ThreeRestorePointsAgreeWithTheLocalRun) {
  VerifyOptions options;
  options.RestoreAt = {350, 100, 299};
  const VerifyRun run = Verify(Stage("sample"), SampleContent(), LateReadyInputs(), 400, {}, {}, options);
  ASSERT_FALSE(run.FirstDifference.has_value())
      << "tick " << run.FirstDifference->Tick << " differs: " << run.FirstDifference->Way;
  ASSERT_EQ(run.Restored.size(), 3u);
  const std::int32_t ticks[] = {100, 299, 350};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(run.Restored[i].SnapshotTick, ticks[i]);
    EXPECT_TRUE(run.Restored[i].Error.empty()) << run.Restored[i].Error;
    EXPECT_EQ(run.Restored[i].Checksums.size(), static_cast<std::size_t>(400 - ticks[i] + 1));
  }
  EXPECT_EQ(VerifyReport(Stage("sample"), run).find("restored  from the snapshots of ticks 100, 299, 350\n") != std::string::npos, true);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One run of a verification is made to diverge on purpose: player 0 gains 7 gold on tick 80 in
// that run's frames only. The report names the first tick, the run, the entity, the component and
// the field, with both values, and both frames' texts are written.
TEST(MatchRunner, ADesyncIsReportedDownToTheFieldWithBothFramesWritten) {
  struct Case {
    const char* Run;
    const char* Way;
    bool PeersNoticeIt;
  };
  const Case cases[] = {
      {"peer 1", "two peers, peer 1", true},
      {"peer 0", "two peers, peer 0", true},
      {"restored", "restored from tick 50", false},
  };
  const StageSetup setup = Stage("sample");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Run);
    VerifyOptions options;
    options.RestoreAt = {50};
    // Left empty for one case: the report makes a folder of its own then.
    if (c.PeersNoticeIt) {
      options.DesyncDirectory = ::testing::TempDir() + "battle-desync-" + std::to_string(getpid());
      std::filesystem::create_directories(options.DesyncDirectory);
    }
    options.Hook = [&c](const std::string& run, sim::Frame& frame, bool) {
      if (run != c.Run || frame.Number() != 80) return;
      if (sim::Player* player = sim::rules::PlayerOf(frame, lockstep::PlayerIndex::FromIndex(0))) player->Gold += 7;
    };
    const VerifyRun run = Verify(setup, SampleContent(), MatchInputs(DefaultScript()), 120, {}, {}, options);
    ASSERT_TRUE(run.FirstDifference.has_value());
    EXPECT_EQ(run.FirstDifference->Tick, 80);
    EXPECT_EQ(run.FirstDifference->Way, c.Way);
    ASSERT_TRUE(run.Desync.has_value());
    EXPECT_EQ(run.Desync->Error, "");
    std::smatch match;
    const std::regex named(R"(^entity (\d+):(\d+), component Player, field Gold: (\d+) in local, (\d+) in (.*)$)");
    ASSERT_TRUE(std::regex_match(run.Desync->Description, match, named)) << run.Desync->Description;
    EXPECT_EQ(std::stoi(match[4].str()), std::stoi(match[3].str()) + 7);
    EXPECT_EQ(match[5].str(), c.Way);
    const std::string gold = "entity " + match[1].str() + ":" + match[2].str() + "  Player.Gold = ";
    EXPECT_NE(ReadText(run.Desync->Files[0]).find(gold + match[3].str() + "\n"), std::string::npos) << run.Desync->Files[0];
    EXPECT_NE(ReadText(run.Desync->Files[1]).find(gold + match[4].str() + "\n"), std::string::npos) << run.Desync->Files[1];
    const std::string report = VerifyReport(setup, run);
    EXPECT_NE(report.find("desync    tick 80: " + run.Desync->Description + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("desync    frames written to " + run.Desync->Files[0] + " and " + run.Desync->Files[1] + "\n"),
              std::string::npos)
        << report;
    if (!c.PeersNoticeIt) {
      EXPECT_FALSE(run.PeerDesync.has_value());
      EXPECT_NE(run.Desync->Files[0].find("battle-desync-"), std::string::npos) << run.Desync->Files[0];
      std::filesystem::remove_all(std::filesystem::path(run.Desync->Files[0]).parent_path());
      continue;
    }
    // The peers' own checksum exchange caught it too, and their mismatch callback's snapshots say where.
    ASSERT_TRUE(run.PeerDesync.has_value());
    EXPECT_EQ(run.PeerDesync->Tick, 80);
    EXPECT_NE(run.PeerDesync->Description.find(", component Player, field Gold: "), std::string::npos) << run.PeerDesync->Description;
    EXPECT_NE(run.PeerDesync->Description.find(" in peer 0, "), std::string::npos) << run.PeerDesync->Description;
    EXPECT_FALSE(ReadText(run.PeerDesync->Files[1]).empty());
  }
  std::filesystem::remove_all(::testing::TempDir() + "battle-desync-" + std::to_string(getpid()));
}

// Without a checksum per tick a local run reports the same match: the last tick's checksum, the
// judged commands and the captured frame.
TEST(MatchRunner, ALocalRunWithoutEveryChecksumReportsTheSameMatch) {
  const StageSetup setup = Stage("sample");
  const MatchInputs inputs(DefaultScript());
  LocalRun runs[2];
  SnapshotCapture captures[2] = {{50, {}}, {50, {}}};
  for (const bool every : {true, false}) {
    LocalOptions options;
    options.EveryChecksum = every;
    options.JudgeCommands = true;
    options.Capture = &captures[every ? 0 : 1];
    runs[every ? 0 : 1] = PlayLocal(setup, SampleContent(), inputs, 400, {}, options);
  }
  ASSERT_EQ(runs[0].Checksums.size(), 400u);
  ASSERT_EQ(runs[1].Checksums.size(), 400u);
  EXPECT_EQ(runs[1].Checksums.back(), runs[0].Checksums.back());
  EXPECT_EQ(PlayReport(setup, runs[1]), PlayReport(setup, runs[0]));
  ASSERT_FALSE(runs[0].Commands.empty());
  ASSERT_EQ(runs[1].Commands.size(), runs[0].Commands.size());
  for (std::size_t i = 0; i < runs[0].Commands.size(); ++i) {
    EXPECT_EQ(runs[1].Commands[i].Tick, runs[0].Commands[i].Tick);
    EXPECT_EQ(runs[1].Commands[i].Accepted, runs[0].Commands[i].Accepted) << "command " << i;
  }
  ASSERT_FALSE(captures[0].Bytes.empty());
  EXPECT_EQ(captures[1].Bytes, captures[0].Bytes);
}

// On links that let a peer's verified frame catch up with its prediction, confirmed predictions are
// promoted instead of stepped, on ticks that raised no synced event, and every tick still verifies as
// the local run does.
TEST(MatchRunner, PeersOnAQuickLinkPromoteConfirmedPredictions) {
  const StageSetup setup = Stage("sample");
  const MatchInputs inputs(DefaultScript());
  const LocalRun local = PlayLocal(setup, SampleContent(), inputs, 600);
  std::int32_t promoted = 0;
  for (const LinkSettings link : {LinkSettings{{0, 1}, {0, 1}}, LinkSettings{{1, 0}, {1, 1}}, LinkSettings{{0, 0}, {2, 2}}}) {
    SCOPED_TRACE(testing::Message() << "delays " << link.Delay[0] << ", " << link.Delay[1] << ", jitters " << link.Jitter[0]
                                    << ", " << link.Jitter[1]);
    const PeerRun peers = PlayPeers(setup, SampleContent(), inputs, 600, link);
    for (std::size_t side = 0; side < 2; ++side) {
      ASSERT_EQ(peers.Checksums[side].size(), local.Checksums.size());
      for (std::size_t i = 0; i < local.Checksums.size(); ++i) {
        ASSERT_EQ(peers.Checksums[side][i], local.Checksums[i]) << "peer " << side << ", tick " << i + 1;
      }
      promoted += peers.Promotions[side];
    }
    EXPECT_TRUE(peers.PeerMismatches.empty());
  }
  EXPECT_GT(promoted, 0);
}

// A bot's AI acts on verified frames only, so the peers of a bot match never promote a predicted
// frame; on the default link both that match and the same stage without bots verify every tick as
// the local run does, and the latter promotes.
TEST(MatchRunner, PeersOfABotMatchNeverPromote) {
  for (const bool withBots : {false, true}) {
    SCOPED_TRACE(withBots ? "bot against bot" : "no bot");
    StageSetup setup = Stage("sample");
    const std::array<bool, 2> bots{withBots, withBots};
    SetBots(setup, bots, sim::EBotDifficulty::Normal);
    const MatchInputs inputs(DefaultScript(bots));
    const LocalRun local = PlayLocal(setup, SampleContent(), inputs, 900);
    const PeerRun peers = PlayPeers(setup, SampleContent(), inputs, 900);
    for (std::size_t side = 0; side < 2; ++side) {
      ASSERT_EQ(peers.Checksums[side].size(), local.Checksums.size());
      for (std::size_t i = 0; i < local.Checksums.size(); ++i) {
        ASSERT_EQ(peers.Checksums[side][i], local.Checksums[i]) << "peer " << side << ", tick " << i + 1;
      }
    }
    EXPECT_TRUE(peers.PeerMismatches.empty());
    if (withBots) {
      EXPECT_EQ(peers.Promotions[0] + peers.Promotions[1], 0);
    } else {
      EXPECT_GT(peers.Promotions[0], 0);
    }
  }
}

// A synced event as a session's context delivered it.
struct SyncedEvent {
  std::int32_t Tick = 0;
  std::int32_t Kind = 0;
  std::vector<std::uint8_t> Bytes;
  friend bool operator==(const SyncedEvent&, const SyncedEvent&) = default;
};

// One side's match: its context, its game, and the synced events dispatched after each step.
struct EventedMatch {
  EventedMatch(const StageSetup& setup)
      : Context(setup.Config, sim::SystemSetup::CreateSystems(), 60, &SampleContent()), Game(Context, *setup.Map) {}
  void Dispatch(std::int32_t verifiedTick) {
    Context.Events().Dispatch(verifiedTick, [&](std::int32_t kind, const lockstep::SimulationEvent& event) {
      const lockstep::EventKindInfo& info = sim::events::GetEventType(kind);
      if (!info.Synced) return;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&event);
      Synced.push_back({event.Tick, kind, std::vector<std::uint8_t>(bytes, bytes + info.Size)});
    });
  }
  sim::SimulationContext Context;
  RunnerGame Game;
  std::vector<SyncedEvent> Synced;
};

// Predicted ticks are promoted with the synced events their steps raised: each peer delivers the
// synced events of a local run, the same ones on the same ticks in the same order, on a link with
// a rollback now and then (player 1's commands) and on one with a rollback every half second
// (player 1 also sends an emote every 30 ticks).
TEST(MatchRunner, PromotingPeersDeliverTheSyncedEventsOfTheLocalRun) {
  constexpr std::int32_t Ticks = 3000;
  const StageSetup setup = Stage("sample");
  for (const bool emotes : {false, true}) {
    SCOPED_TRACE(emotes ? "emotes" : "no emotes");
    std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR).parent_path() / "tools/battle/scripts/sample-towers.json");
    std::ostringstream text;
    text << file.rdbuf();
    auto script = ParseScript(text.str(), "sample-towers.json", SampleContent());
    ASSERT_TRUE(script.Ok()) << script.Errors.front();
    for (std::int32_t tick = 30; emotes && tick <= Ticks; tick += 30) {
      if (std::any_of(script.Parsed.Entries.begin(), script.Parsed.Entries.end(),
                      [&](const ScriptEntry& e) { return e.Tick == tick && e.Player == 1; })) {
        continue;
      }
      auto emote = std::make_unique<sim::UseEmoteCommand>();
      emote->EmoteIndex = static_cast<std::uint8_t>(tick / 30 % 8);
      script.Parsed.Entries.push_back({tick, 1, "UseEmote", std::move(emote), "{\"command\":\"UseEmote\"}"});
    }
    std::stable_sort(script.Parsed.Entries.begin(), script.Parsed.Entries.end(),
                     [](const ScriptEntry& a, const ScriptEntry& b) { return a.Tick < b.Tick; });
    const MatchInputs inputs(script.Parsed);
    const lockstep::SessionConfig config{60, 2, 0, 64, 64};

    EventedMatch local(setup);
    auto session = RunnerSession::Local(local.Game, config);
    while (session.VerifiedTick() < Ticks) {
      for (std::int32_t player = 0; player < 2; ++player) inputs.Feed(session, session.PredictedTick() + 1, player);
      session.Step();
      local.Dispatch(session.VerifiedTick());
    }
    ASSERT_GT(local.Synced.size(), 200u);

    lockstep::InProcessLink link(3, 5, 17);
    EventedMatch sides[2] = {EventedMatch(setup), EventedMatch(setup)};
    RunnerSession peers[2] = {RunnerSession::Peer(sides[0].Game, config, 0, link.Endpoint(0)),
                              RunnerSession::Peer(sides[1].Game, config, 1, link.Endpoint(1))};
    for (std::int32_t step = 0; step < Ticks + 100; ++step) {
      if (peers[0].VerifiedTick() >= Ticks && peers[1].VerifiedTick() >= Ticks) break;
      for (std::int32_t side = 0; side < 2; ++side) inputs.Feed(peers[side], peers[side].PredictedTick() + 1, side);
      for (std::int32_t side = 0; side < 2; ++side) {
        peers[side].Step();
        sides[side].Dispatch(peers[side].VerifiedTick());
      }
    }
    for (std::int32_t side = 0; side < 2; ++side) {
      SCOPED_TRACE(testing::Message() << "peer " << side);
      EXPECT_GT(peers[side].Promotions(), Ticks / 2);
      // Player 1's emotes come late to peer 0.
      EXPECT_GT(peers[side].Rollbacks(), emotes && side == 0 ? Ticks / 60 : 0);
      std::vector<SyncedEvent>& delivered = sides[side].Synced;
      delivered.erase(std::find_if(delivered.begin(), delivered.end(), [](const SyncedEvent& e) { return e.Tick > Ticks; }),
                      delivered.end());
      for (std::size_t i = 0; i < std::min(delivered.size(), local.Synced.size()); ++i) {
        ASSERT_EQ(delivered[i], local.Synced[i]) << "event " << i << " of tick " << local.Synced[i].Tick << ", kind "
                                                 << local.Synced[i].Kind << "; delivered tick " << delivered[i].Tick
                                                 << ", kind " << delivered[i].Kind;
      }
      EXPECT_EQ(delivered.size(), local.Synced.size());
    }
  }
}

// The peers' mismatch callback hands over each peer's frame of exactly the tick that differs, at a
// tick between the verified frames a session keeps: the bytes a local run has at that tick, with the
// divergence for the peer that made it.
TEST(MatchRunner, APeerDesyncSnapshotIsThatPeersFrameOfTheTick) {
  constexpr std::int32_t Tick = 83;
  const StageSetup setup = Stage("sample");
  const MatchInputs inputs(DefaultScript());
  const RunHook diverge = [](const std::string& run, sim::Frame& frame, bool) {
    if ((run != "peer 1" && run != "local") || frame.Number() != Tick) return;
    if (sim::Player* player = sim::rules::PlayerOf(frame, lockstep::PlayerIndex::FromIndex(0))) player->Gold += 7;
  };
  PeerOptions peerOptions;
  peerOptions.Hook = diverge;
  const PeerRun peers = PlayPeers(setup, SampleContent(), inputs, 120, {}, false, peerOptions);
  ASSERT_TRUE(peers.FirstMismatch.has_value());
  EXPECT_EQ(peers.FirstMismatch->Tick, Tick);
  for (std::size_t side = 0; side < 2; ++side) {
    SnapshotCapture capture{Tick, {}};
    LocalOptions local;
    local.Capture = &capture;
    if (side == 1) local.Hook = diverge;
    (void)PlayLocal(setup, SampleContent(), inputs, Tick, {}, local);
    ASSERT_FALSE(capture.Bytes.empty());
    EXPECT_EQ(peers.FirstMismatch->Snapshots[side], capture.Bytes) << "peer " << side;
  }
}

// Every tick of a whole match agrees in the three ways, and the match plays out: warm-up, three
// waves whose creeps cost lives, and a result.
void VerifyWholeMatch(const char* stage) {
  const StageSetup setup = Stage(stage);
  const VerifyRun run = Verify(setup, SampleContent(), MatchInputs(DefaultScript()), 10'000);
  ASSERT_FALSE(run.FirstDifference.has_value())
      << "tick " << run.FirstDifference->Tick << " differs: " << run.FirstDifference->Way;
  EXPECT_GT(run.Peers.Rollbacks[0], 0) << "peer 0 predicted player 1's late inputs";
  EXPECT_TRUE(run.Peers.PeerMismatches.empty());
  EXPECT_TRUE(run.Restored.at(0).Error.empty()) << run.Restored.at(0).Error;
  const MatchOutcome& outcome = run.Local.Outcome;
  ASSERT_TRUE(outcome.Ended()) << UnfinishedMessage(run.Local);
  EXPECT_EQ(outcome.TotalWaves, 3);
  EXPECT_EQ(outcome.WavesPlayed, 3);
  for (std::size_t player = 0; player < 2; ++player) {
    ASSERT_TRUE(outcome.HasPlayer[player]);
    EXPECT_LT(outcome.Lives[player], 20) << "player " << player << ": creeps reached the exit";
  }
  const std::int32_t winner = outcome.Lives[0] > outcome.Lives[1] ? 0 : outcome.Lives[1] > outcome.Lives[0] ? 1 : -1;
  EXPECT_EQ(outcome.Winner, winner);
}

TEST(MatchRunner, TheSampleMatchVerifiesOnEveryTick) { VerifyWholeMatch("sample"); }

TEST(MatchRunner, TheOnslaughtMatchVerifiesOnEveryTick) { VerifyWholeMatch("onslaught"); }

}  // namespace
}  // namespace battle
