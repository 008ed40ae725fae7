// The sample stage with the bot playing one player or both: what each bot did through the signals of
// players' commands, read from the verified frames, with every tick agreeing three ways.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "simulation/match/GeneratedRecords.h"
#include "simulation/rules/CardManagerMethods.h"
#include "tools/battle/MatchRunner.h"
#include "tests/tools/battle/SampleMatch.h"

namespace battle {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

constexpr std::int32_t MaxTicks = 20000;

// What one bot did in the match, each noted on the first verified frame that shows it.
struct Deeds {
  bool Built = false;
  bool Upgraded = false;
  bool Skilled = false;
  bool Cast = false;
  bool Moved = false;
  bool Picked = false;
  bool Answered = false;
};

// Reads the bots' deeds off every verified frame of the local run. A cast shows as a power's
// cooldown rising, a move as a bot squad's rally point leaving where it was first seen, an answer
// as the bot's sent-emote count rising after an emote was received.
class DeedWatch {
 public:
  void Observe(sim::Frame& frame) {
    auto& store = frame.Entities();
    store.ForEach<sim::AIBot>([&](EntityHandle, sim::AIBot& bot) {
      const int p = bot.Owner.Index();
      if (p < 0 || p > 1) return;
      Deeds& deeds = deeds_[p];
      auto [sent, fresh] = firstSent_.try_emplace(p, bot.EmotesSent);
      if (!fresh && bot.EmotesReceived > 0 && bot.EmotesSent > sent->second) deeds.Answered = true;
      if (sim::CardManager* cards = sim::CardManager::Instance(frame, bot.Owner)) {
        auto powers = frame.Heap().ResolveList(cards->AvailablePowers);
        auto& last = cooldowns_[p];
        last.resize(static_cast<std::size_t>(powers.Count()), FixedPoint::Zero());
        for (std::int32_t i = 0; i < powers.Count(); ++i) {
          const FixedPoint now = powers.Get(i).CooldownRemaining;
          if (now > last[static_cast<std::size_t>(i)]) deeds.Cast = true;
          last[static_cast<std::size_t>(i)] = now;
        }
      }
    });
    store.ForEach<sim::Tower, sim::Unit, sim::Owner>([&](EntityHandle entity, sim::Tower& tower, sim::Unit& unit,
                                                         sim::Owner& owner) {
      Deeds* deeds = Of(owner.Player);
      if (deeds == nullptr) return;
      deeds->Built = true;
      // A tower is built at its first level; an upgrade raises it.
      auto [built, fresh] = levels_.try_emplace(entity, unit.UpgradeLevel);
      if (!fresh && unit.UpgradeLevel > built->second) deeds->Upgraded = true;
      if (tower.IsSkill1Unlocked || tower.IsSkill2Unlocked) deeds->Skilled = true;
    });
    store.ForEach<sim::Squad, sim::Owner>([&](EntityHandle squad, sim::Squad& component, sim::Owner& owner) {
      Deeds* deeds = Of(owner.Player);
      if (deeds == nullptr) return;
      auto [first, fresh] = rally_.try_emplace(squad, component.IdlePosition);
      if (!fresh && !(first->second == component.IdlePosition)) deeds->Moved = true;
    });
    store.ForEach<sim::WaveModifier>([&](EntityHandle, sim::WaveModifier& modifier) {
      if (Deeds* deeds = Of(modifier.Player)) deeds->Picked = true;
    });
  }
  void SetBots(std::array<bool, 2> bots) { bots_ = bots; }
  [[nodiscard]] const Deeds& Of(int player) const { return deeds_[static_cast<std::size_t>(player)]; }

 private:
  Deeds* Of(PlayerIndex player) {
    const int p = player.Index();
    if (p < 0 || p > 1 || !bots_[static_cast<std::size_t>(p)]) return nullptr;
    return &deeds_[static_cast<std::size_t>(p)];
  }
  std::array<bool, 2> bots_{};
  std::array<Deeds, 2> deeds_{};
  std::map<int, std::uint16_t> firstSent_;
  std::array<std::vector<FixedPoint>, 2> cooldowns_;
  std::map<EntityHandle, FixedVector2> rally_;
  std::map<EntityHandle, std::uint8_t> levels_;
};

std::string Describe(const Deeds& d) {
  std::string text;
  auto add = [&](const char* name, bool done) { text += std::string(name) + (done ? " yes, " : " no, "); };
  add("built", d.Built);
  add("upgraded", d.Upgraded);
  add("skilled", d.Skilled);
  add("cast", d.Cast);
  add("moved", d.Moved);
  add("picked", d.Picked);
  add("answered", d.Answered);
  return text;
}

struct BotRun {
  VerifyRun Verified;
  DeedWatch Watch;
};

// Plays the stage's match with these bots, watching the local run's verified frames, and verifies it.
void PlayVerified(std::array<bool, 2> bots, const MatchInputs& inputs, BotRun& out, const char* stage = "sample") {
  StageSetup setup;
  ASSERT_EQ(ResolveStage(testing::Content(), stage, 1, setup), "");
  SetBots(setup, bots, sim::EBotDifficulty::Normal);
  out.Watch.SetBots(bots);
  VerifyOptions options;
  options.Hook = [&](const std::string& run, sim::Frame& frame, bool verified) {
    if (run == "local" && verified) out.Watch.Observe(frame);
  };
  out.Verified = Verify(setup, testing::Content(), inputs, MaxTicks, {}, {}, options);
}

void ExpectAgreement(const VerifyRun& run) {
  EXPECT_TRUE(run.Error.empty()) << run.Error;
  EXPECT_TRUE(run.Local.Outcome.Ended()) << "the match ends before the tick limit";
  EXPECT_FALSE(run.FirstDifference.has_value()) << "tick " << run.FirstDifference->Tick;
  EXPECT_TRUE(run.Peers.PeerMismatches.empty());
  ASSERT_FALSE(run.Restored.empty()) << "a snapshot is restored mid-match";
  for (const RestoredRun& restored : run.Restored) EXPECT_TRUE(restored.Error.empty()) << restored.Error;
  EXPECT_GT(run.Peers.Rollbacks[0] + run.Peers.Rollbacks[1], 0) << "the late inputs roll the peers back";
}

// What a bot does in the sample match: it starts with enough gold to build, upgrade and skill its
// towers. Only a bot that builds a barrack has a squad to move.
void ExpectDeeds(const Deeds& d, bool moves, bool answers, const std::string& who, bool skills = true) {
  SCOPED_TRACE(who + ": " + Describe(d));
  EXPECT_TRUE(d.Built);
  EXPECT_TRUE(d.Upgraded);
  if (skills) {
    EXPECT_TRUE(d.Skilled);
  }
  EXPECT_TRUE(d.Cast);
  if (moves) {
    EXPECT_TRUE(d.Moved);
  }
  EXPECT_TRUE(d.Picked);
  if (answers) {
    EXPECT_TRUE(d.Answered);
  }
}

TEST(BotMatch, TheBotAgainstAnEmotingPlayerBuildsCastsPicksAndAnswersAndEveryTickAgrees) {
  BotRun run;
  PlayVerified({false, true}, testing::ScriptInputs("sample-bot-emotes.json"), run);
  ExpectAgreement(run.Verified);
  ExpectDeeds(run.Watch.Of(1), false, true, "the bot");
}

TEST(BotMatch, BotAgainstBotBothPlayAndEveryTickAgrees) {
  BotRun run;
  PlayVerified({true, true}, MatchInputs(Script{}), run);
  ExpectAgreement(run.Verified);
  // Neither bot starts an exchange of emotes: they only answer. Player 1's deck draws a barrack,
  // whose squad it moves. Each deck draws its hero first, and with both heroes on the board neither
  // bot buys a skill in this match.
  ExpectDeeds(run.Watch.Of(0), false, false, "player 0", false);
  ExpectDeeds(run.Watch.Of(1), true, false, "player 1", false);
}

// The onslaught stage's bots play from the same bot settings as the sample's, on the stage's own
// wave data and tile weights: each draws its name and deck and builds there, with every tick
// agreeing three ways.
TEST(BotMatch, OnslaughtBotsDrawTheirNamesAndBuildAndEveryTickAgrees) {
  BotRun run;
  PlayVerified({true, true}, MatchInputs(Script{}), run, "onslaught");
  ExpectAgreement(run.Verified);
  const LocalRun& local = run.Verified.Local;
  for (const LoggedLine& line : local.Log) {
    EXPECT_EQ(line.Text.find("not configured"), std::string::npos) << line.Text;
    EXPECT_EQ(line.Text.find("misconfigured"), std::string::npos) << line.Text;
  }
  for (std::size_t player = 0; player < 2; ++player) {
    EXPECT_TRUE(local.Outcome.IsBot[player]);
    const std::string& name = local.Outcome.Names[player];
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find("player"), std::string::npos) << name << ": a drawn name, not the default";
    EXPECT_TRUE(run.Watch.Of(static_cast<int>(player)).Built) << "player " << player;
  }
  EXPECT_GT(local.Kills[0] + local.Kills[1], 0);
}

}  // namespace
}  // namespace battle
