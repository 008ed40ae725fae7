/*
 * Checks how a bot's utility reasoner scores its considerations, chooses one per depth and holds
 * or bars choices over time. Each test describes assets as JSON, starts the fixture, sets
 * blackboard values or seeds momentum, then ticks and reads the choice, the recorded actions or
 * the reasoner's lists. Rank is compared before score, and momentum supplies the rank, so a
 * consideration in momentum can beat one that scores higher. Cooldowns run down before the
 * selection in a tick, while momentum decays after it, and the exact tick numbers below rest on
 * that order. Fixed-point values are compared as raw integers, where 65536 is 1.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/lockstep/BitStream.h"
#include "tests/simulation/bot/BotFixture.h"

namespace sim::bottest {
namespace {

struct ScoreCase {
  const char* why;
  std::vector<double> curves;
  std::int64_t raw;
};

TEST(ConsiderationScore, CurvesMultiplyWithTheMakeUpForTheirCount) {
  const std::vector<ScoreCase> cases = {
      {"no curves: the base score", {}, 0},
      {"one curve 0.5", {0.5}, 32768},
      {"two curves at 0.5: 0.34375, not 0.25", {0.5, 0.5}, 22528},
      {"three curves at 1", {1, 1, 1}, 65536},
      {"0.75, 0.5 and 0.25", {0.75, 0.5, 0.25}, 9855},
      {"a curve above 1 counts as 1", {1.5}, 65536},
      {"a negative curve counts as 0", {-0.5}, 0},
  };
  for (const auto& c : cases) {
    BotFixture bot;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.curves.size(); ++i) {
      names.push_back("curve" + std::to_string(i));
      bot.Add(BotFixture::Curve(names.back(), c.curves[i]));
    }
    bot.Add(BotFixture::Consideration("A", 1, names));
    bot.Start("");
    AIContext context;
    const auto& a = *bot.Get<Consideration>("A");
    EXPECT_EQ(ConsiderationExtensions::Score(bot.F(), a, bot.Agent(), context).Raw, c.raw) << c.why;
  }
}

TEST(ConsiderationScore, AFirstCurveOfZeroGivesTheBaseScoreAndSkipsTheRest) {
  BotFixture bot;
  bot.Add(BotFixture::Curve("zero", 0));
  // Reading a key the blackboard does not declare writes a log line, so an empty log proves that
  // this curve was never evaluated.
  bot.Add(BotFixture::BlackboardCurve("unread", "missing"));
  auto a = BotFixture::Consideration("A", 1, {"zero", "unread"});
  a["BaseScore"] = 0.125;
  bot.Add(a);
  bot.Start("");
  lockstep::LogCapture capture;
  AIContext context;
  EXPECT_EQ(ConsiderationExtensions::Score(bot.F(), *bot.Get<Consideration>("A"), bot.Agent(), context).Raw, 8192);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(capture.Lines().empty()) << "the second curve read the blackboard: " << capture.Lines().front().Text;
}

TEST(ResponseCurve, ClampOffAndAFactorOfTwoGiveOneAndAHalfAtThreeQuarters) {
  BotFixture bot;
  auto curve = BotFixture::Curve("c", 0.75);
  // 0.75 * 2 = 1.5, raw 98304. The function itself may go above 1; the limit to the range 0 to 1
  // is applied when a consideration is scored.
  curve["ResponseCurve"]["MultiplyFactor"] = 2;
  bot.Add(curve);
  bot.Start("");
  AIContext context;
  EXPECT_EQ(AIFunctionExtensions::ExecuteFP(bot.F(), *bot.Get<AIFunction>("c"), bot.Agent(), context).Raw, 98304);
}

TEST(FixedCurve, LinearBetweenKeysAndFlatOutsideThem) {
  FixedCurve curve;
  // The keys are (0, 0), (1, 2) and (2, 0). An input of 1.5, raw 98304, lies halfway down the
  // second segment and gives 1, raw 65536.
  curve.Keys = {{Raw(0), Raw(0)}, {Raw(65536), Raw(131072)}, {Raw(131072), Raw(0)}};
  const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
      {-65536, 0}, {0, 0}, {32768, 65536}, {65536, 131072}, {98304, 65536}, {131072, 0}, {1 << 20, 0}};
  for (const auto& [x, y] : cases) EXPECT_EQ(FixedCurveExtensions::Evaluate(curve, Raw(x)).Raw, y) << "x = " << x;
  EXPECT_EQ(FixedCurveExtensions::Evaluate(FixedCurve{}, Raw(5)).Raw, 0) << "no keys give 0";
}

// Ranks other than 0 come from momentum entries: a consideration in momentum ranks its value.
void SeedMomentum(BotFixture& bot, const std::string& name, std::int32_t value) {
  UTMomentumPack pack{};
  pack.ConsiderationRef.Id = BotFixture::Id(name);
  pack.MomentumData.Value = value;
  // Appends straight to the list and bypasses InsertMomentum, so several entries of one depth can
  // stand side by side. The list lives in the frame's heap, so this may run only after Start.
  bot.F().Heap().ResolveList(bot.Reasoner().MomentumList).Add(pack);
}

struct SelectionCase {
  const char* why;
  std::vector<std::int32_t> ranks;  // per candidate, by momentum; 0 = none
  std::vector<double> scores;
  std::string chosen;
};

TEST(UtilityReasoner, OnlyTheHighestRankIsScoredAndTiesGoToTheEarlier) {
  const std::vector<SelectionCase> cases = {
      {"ranks 3, 5, 5: the two 5s compete, the 3 is never scored", {3, 5, 5}, {-1, 0.5, 0.5}, "C1"},
      {"a higher score among the top rank wins", {3, 5, 5}, {-1, 0.25, 0.5}, "C2"},
      {"-1 can win when nothing ranks higher", {-2, -1}, {0.5, 0.25}, "C1"},
      {"-2 never wins", {-2}, {1}, ""},
      {"equal ranks and scores: the earlier", {0, 0}, {0.5, 0.5}, "C0"},
  };
  for (const auto& c : cases) {
    BotFixture bot;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.ranks.size(); ++i) {
      names.push_back("C" + std::to_string(i));
      // A score of -1 reads an undeclared key, which would log were it scored.
      if (c.scores[i] < 0) {
        bot.Add(BotFixture::BlackboardCurve("curve" + std::to_string(i), "unscored"));
      } else {
        bot.Add(BotFixture::Curve("curve" + std::to_string(i), c.scores[i]));
      }
      bot.Add(BotFixture::Consideration(names.back(), 1, {"curve" + std::to_string(i)}));
    }
    bot.Add(BotFixture::Root("root", names));
    bot.Start();
    for (std::size_t i = 0; i < c.ranks.size(); ++i) {
      // Rank 0 is what a candidate has without a momentum entry, so none is seeded for it.
      if (c.ranks[i] != 0) SeedMomentum(bot, names[i], c.ranks[i]);
    }
    bot.Tick();
    EXPECT_EQ(bot.Chosen(1), c.chosen) << c.why;
    // An empty log shows that the lower-ranked candidate, whose curve reads an undeclared key, was
    // passed over before scoring.
    EXPECT_TRUE(bot.LastLog().empty()) << c.why << ": " << bot.LastLog().front().Text;
  }
}

TEST(UtilityReasoner, ATieGoesToTheEarlierOnEveryTick) {
  BotFixture bot;
  bot.Add(BotFixture::Curve("half", 0.5));
  auto first = BotFixture::Consideration("First", 1, {"half"});
  auto second = BotFixture::Consideration("Second", 1, {"half"});
  bot.Record(first);
  bot.Record(second);
  bot.Add(first);
  bot.Add(second);
  bot.Add(BotFixture::Root("root", {"First", "Second"}));
  bot.Start();
  EXPECT_EQ(bot.Tick(), (std::vector<std::string>{"First.enter", "First.update"}));
  // An update without a second enter shows that First was kept as the same choice, not left and
  // chosen again.
  EXPECT_EQ(bot.Tick(), (std::vector<std::string>{"First.update"}));
}

// X1 and X3 end on either side of X2, so removing entries during the pass must neither skip a
// neighbour nor drop the wrong one.
TEST(UtilityReasoner, EntriesEndingInOneTickAreAllRemovedAndAllStartTheirCooldowns) {
  BotFixture bot;
  for (int depth = 1; depth <= 3; ++depth) {
    auto x = BotFixture::Consideration("X" + std::to_string(depth), depth);
    // The seeded entries differ only in the consideration they name, so whether one decays depends
    // on this asset's DecayAmount.
    x["MomentumData"] = {{"Value", 2}, {"DecayAmount", depth == 2 ? 0 : 1}};
    x["Cooldown"] = depth;
    x["CooldownCancelsMomentum"] = false;
    bot.Add(x);
  }
  bot.Add(BotFixture::Root("root", {}));
  bot.Start();
  for (int depth = 1; depth <= 3; ++depth) SeedMomentum(bot, "X" + std::to_string(depth), 1);
  // One raw unit is left on the timer, so a single tick uses it up and triggers a decay step.
  bot.Reasoner().TimeToTick = Raw(1);  // this tick decays
  AIContext context;
  bot.Reasoner().TickMomentum(bot.F(), bot.Agent(), context);
  const auto momentum = bot.F().Heap().ResolveList(bot.Reasoner().MomentumList);
  ASSERT_EQ(momentum.Count(), 1) << "X1 and X3 end; X2 does not decay";
  EXPECT_EQ(momentum.Get(0).ConsiderationRef.Id, BotFixture::Id("X2"));
  const auto cooldowns = bot.F().Heap().ResolveDictionary(bot.Reasoner().CooldownsDict);
  ASSERT_EQ(cooldowns.Count(), 2);
  EXPECT_EQ(cooldowns.EntryAt(0).Key.Id, BotFixture::Id("X1"));
  // Each cooldown starts at its full length: 1 s for X1 is raw 65536 and 3 s for X3 is raw 196608.
  EXPECT_EQ(cooldowns.EntryAt(0).Value.Raw, 65536);
  EXPECT_EQ(cooldowns.EntryAt(1).Key.Id, BotFixture::Id("X3"));
  EXPECT_EQ(cooldowns.EntryAt(1).Value.Raw, 196608);
}

// A root A over B over C, and a rival root D, each recording its actions.
struct Chain : BotFixture {
  Chain() {
    Layout({{"a", "FP"}, {"d", "FP"}});
    Add(BlackboardCurve("scoreA", "a"));
    Add(BlackboardCurve("scoreD", "d"));
    auto a = Consideration("A", 1, {"scoreA"}, {"B"});
    // B and C have no curves and score 0, yet each is chosen as the sole candidate of its parent.
    // Only A and D compete, through the blackboard keys a and d.
    auto b = Consideration("B", 2, {}, {"C"});
    auto c = Consideration("C", 3);
    auto d = Consideration("D", 1, {"scoreD"});
    for (auto* consideration : {&a, &b, &c, &d}) Record(*consideration);
    for (auto* consideration : {&a, &b, &c, &d}) Add(*consideration);
    Add(Root("root", {"A", "D"}));
  }
};

TEST(UtilityReasoner, AChangeOfChoiceExitsTheOldChainTopDownBeforeTheNewEnters) {
  Chain bot;
  bot.Start();
  bot.SetFP("a", 1);
  bot.SetFP("d", 0.5);
  EXPECT_EQ(bot.Tick(), (std::vector<std::string>{"A.enter", "A.update", "B.enter", "B.update", "C.enter", "C.update"}));
  EXPECT_EQ(bot.Tick(), (std::vector<std::string>{"A.update", "B.update", "C.update"}))
      << "a repeated choice runs no exit or enter";
  bot.SetFP("a", 0.25);
  // A falls to 0.25 against D's 0.5. The whole old chain exits, parent before child, before D
  // enters, and D has no children, so depths 2 and 3 end up empty.
  EXPECT_EQ(bot.Tick(), (std::vector<std::string>{"A.exit", "B.exit", "C.exit", "D.enter", "D.update"}));
  EXPECT_EQ(bot.Chosen(1), "D");
  EXPECT_EQ(bot.Chosen(2), "");
  EXPECT_EQ(bot.Chosen(3), "");
}

TEST(UtilityReasoner, AnEmptyRootListExitsEveryDepthOnce) {
  Chain bot;
  bot.Start();
  bot.SetFP("a", 1);
  bot.Tick();
  // Empties the reasoner's runtime list, not the asset. With no candidate left, the next tick must
  // still exit the running chain, and the tick after it must not exit it again.
  bot.F().Heap().ResolveList(bot.Reasoner().Considerations).Clear();
  EXPECT_EQ(bot.Tick(), (std::vector<std::string>{"A.exit", "B.exit", "C.exit"}));
  EXPECT_TRUE(bot.Tick().empty());
  for (int depth = 1; depth <= 6; ++depth) EXPECT_EQ(bot.Chosen(depth), "");
}

// M: momentum 3 decaying by 1, its 2 s cooldown after the momentum; R: the rival scoring 0.5.
struct MomentumMatch : BotFixture {
  // The commitment is optional and given by asset name. The asset itself can be added later, as
  // long as that happens before Start.
  explicit MomentumMatch(double cooldown = 2, const char* commitment = nullptr, bool cancels = false) {
    Layout({{"m", "FP"}});
    Add(BlackboardCurve("scoreM", "m"));
    Add(Curve("half", 0.5));
    auto m = Consideration("M", 1, {"scoreM"});
    m["MomentumData"] = {{"Value", 3}, {"DecayAmount", 1}};
    m["Cooldown"] = cooldown;
    m["CooldownCancelsMomentum"] = cancels;
    if (commitment != nullptr) m["CommitmentRef"] = commitment;
    Add(m);
    Add(Consideration("R", 1, {"half"}));
    Add(Root("root", {"M", "R"}));
  }
};

TEST(UtilityReasoner, MomentumHoldsAChoiceForThreeDecaysThenItsCooldownBars) {
  MomentumMatch bot;
  bot.Start();
  bot.SetFP("m", 1);
  bot.Tick();
  ASSERT_EQ(bot.Chosen(1), "M");
  bot.SetFP("m", 0);  // M now scores below R; only its momentum rank keeps it
  // A decay step every 61 ticks (1 s less than a raw unit of 1092 per tick): ticks 61, 122, 183.
  for (int tick = 2; tick <= 183; ++tick) {
    // With m at 0, M loses to R on score, so each of these ticks relies on the entry's value
    // staying above 0. It goes from 3 to 2 at tick 61, to 1 at tick 122 and to 0 at tick 183. Tick
    // 183 still chooses M because the selection comes before that last decay.
    bot.Tick();
    ASSERT_EQ(bot.Chosen(1), "M") << "tick " << tick;
  }
  EXPECT_EQ(bot.F().Heap().ResolveList(bot.Reasoner().MomentumList).Count(), 0);
  // The overshoot is dropped: 60 ticks of 1092 leave raw 16, the 61st passes zero, and the next
  // step starts from a full second again.
  EXPECT_EQ(bot.Reasoner().TimeToTick.Raw, 65536) << "a decay step resets to exactly 1";
  // M would now beat R on score, so a choice of R can only come from the cooldown.
  bot.SetFP("m", 1);
  // 2 s of cooldown: 121 ticks of 1092 bring raw 131072 below 1.
  for (int tick = 184; tick <= 303; ++tick) {
    bot.Tick();
    ASSERT_EQ(bot.Chosen(1), "R") << "tick " << tick;
  }
  // The cooldown began in tick 183. Ticks 184 to 303 take off 120 * 1092 = 131040 and leave raw
  // 32, which still bars M. Tick 304 uses up the rest before it selects.
  bot.Tick();
  EXPECT_EQ(bot.Chosen(1), "M") << "tick 304";
}

// C has no momentum to wait for, so its 2 s start in tick 1. After 120 more ticks raw 32 remains,
// and tick 122 clears it before the selection.
TEST(UtilityReasoner, ACooldownWithoutMomentumStartsAtTheWin) {
  BotFixture bot;
  bot.Add(BotFixture::Curve("high", 1));
  bot.Add(BotFixture::Curve("half", 0.5));
  auto c = BotFixture::Consideration("C", 1, {"high"});
  c["Cooldown"] = 2;
  bot.Add(c);
  bot.Add(BotFixture::Consideration("R", 1, {"half"}));
  bot.Add(BotFixture::Root("root", {"C", "R"}));
  bot.Start();
  bot.Tick();
  EXPECT_EQ(bot.Chosen(1), "C");
  for (int tick = 2; tick <= 121; ++tick) {
    bot.Tick();
    ASSERT_EQ(bot.Chosen(1), "R") << "tick " << tick;
  }
  bot.Tick();
  EXPECT_EQ(bot.Chosen(1), "C") << "tick 122";
}

TEST(UtilityReasoner, ACommitmentEndsMomentumAtOnceAndStartsEvenAZeroCooldown) {
  MomentumMatch bot(0, "always");
  // Negating a constant false makes a commitment that always holds, so M's momentum ends in the
  // very tick in which M wins.
  bot.Add({{"kind", "AIFunction"}, {"name", "always"}, {"Variant", "AIFunctionNOT"}, {"AIFunctionNOT", {{"Value", {{"DefaultValue", false}}}}}});
  bot.Start();
  bot.SetFP("m", 1);
  bot.Tick();
  EXPECT_EQ(bot.Chosen(1), "M");
  EXPECT_EQ(bot.F().Heap().ResolveList(bot.Reasoner().MomentumList).Count(), 0);
  auto cooldowns = bot.F().Heap().ResolveDictionary(bot.Reasoner().CooldownsDict);
  FixedPoint left{};
  // The entry must exist even with nothing left to run, so its presence is checked apart from its
  // value.
  ASSERT_TRUE(cooldowns.TryGet(AssetRefConsideration{BotFixture::Id("M")}, left));
  EXPECT_EQ(left.Raw, 0);
  bot.Tick();
  EXPECT_EQ(bot.Chosen(1), "M") << "a zero cooldown expires before the next selection";
}

TEST(UtilityReasoner, WinningAgainInMomentumKeepsTheDecayingValue) {
  MomentumMatch bot;
  bot.Start();
  bot.SetFP("m", 1);
  // M wins on each of these ticks, and exactly one decay step falls among them, at tick 61, which
  // takes the value from 3 to 2.
  bot.Ticks(61);
  const auto momentum = bot.F().Heap().ResolveList(bot.Reasoner().MomentumList);
  ASSERT_EQ(momentum.Count(), 1);
  EXPECT_EQ(momentum.Get(0).MomentumData.Value, 2);
}

TEST(UtilityReasoner, ANestedMomentumRanksItsParent) {
  BotFixture bot;
  bot.Layout({{"p", "FP"}});
  bot.Add(BotFixture::BlackboardCurve("scoreP", "p"));
  bot.Add(BotFixture::Curve("half", 0.5));
  auto p = BotFixture::Consideration("P", 1, {"scoreP"}, {"Q"});
  // Lets P take its rank from momentum held further down its chain. Q gains its entry by winning
  // at depth 2 in the first tick.
  p["UseNestedMomentum"] = true;
  bot.Add(p);
  auto q = BotFixture::Consideration("Q", 2);
  q["MomentumData"] = {{"Value", 4}, {"DecayAmount", 1}};
  bot.Add(q);
  bot.Add(BotFixture::Consideration("R", 1, {"half"}));
  bot.Add(BotFixture::Root("root", {"P", "R"}));
  bot.Start();
  bot.SetFP("p", 1);
  bot.Tick();
  EXPECT_EQ(bot.Chosen(2), "Q");
  // P now scores 0 against R's 0.5, so it can keep its place only through rank.
  bot.SetFP("p", 0);
  bot.Tick();
  EXPECT_EQ(bot.Chosen(1), "P") << "P has no entry of its own but ranks Q's 4";
}

TEST(UtilityReasoner, ADepthOneInsertionReplacesTheWholeChain) {
  BotFixture bot;
  for (int depth = 1; depth <= 3; ++depth) bot.Add(BotFixture::Consideration("X" + std::to_string(depth), depth));
  auto y = BotFixture::Consideration("Y", 1);
  y["MomentumData"] = {{"Value", 5}, {"DecayAmount", 2}};
  bot.Add(y);
  bot.Add(BotFixture::Root("root", {}));
  bot.Start();
  for (int depth = 1; depth <= 3; ++depth) SeedMomentum(bot, "X" + std::to_string(depth), 9);
  // Y has depth 1, so its insertion removes X1 at the same depth as well as the deeper X2 and X3.
  // No tick runs here, so nothing else could have emptied the list.
  UtilityReasoner::InsertMomentum(bot.F(), bot.Reasoner().MomentumList, *bot.Get<Consideration>("Y"));
  const auto momentum = bot.F().Heap().ResolveList(bot.Reasoner().MomentumList);
  ASSERT_EQ(momentum.Count(), 1);
  EXPECT_EQ(momentum.Get(0).ConsiderationRef.Id, BotFixture::Id("Y"));
  EXPECT_EQ(momentum.Get(0).MomentumData.Value, 5);
  EXPECT_EQ(momentum.Get(0).MomentumData.DecayAmount, 2);
  EXPECT_TRUE(bot.F().Heap().ResolveDictionary(bot.Reasoner().CooldownsDict).Count() == 0)
      << "a displaced momentum starts no cooldown";
}

TEST(UtilityReasoner, ARestoredSnapshotMidMomentumMakesTheSameChoices) {
  MomentumMatch bot;
  bot.Start();
  bot.SetFP("m", 1);
  bot.Tick();
  bot.SetFP("m", 0);
  // This stops at tick 101, between two decay steps: M's value is 2 and raw 21856 is left on the
  // timer. The snapshot must carry both, or the replay would switch to R on another tick.
  bot.Ticks(100);
  auto writer = lockstep::BitStream::Writer();
  bot.F().Serialize(writer);
  const auto bytes = writer.TakeBytes();

  std::vector<std::string> original;
  for (int tick = 0; tick < 250; ++tick) {
    bot.Tick();
    original.push_back(bot.Chosen(1));
  }
  auto reader = lockstep::BitStream::Reader(bytes);
  // The same Serialize call reads when given a reader, and it overwrites the frame that has
  // already run 250 ticks further.
  bot.F().Serialize(reader);
  for (int tick = 0; tick < 250; ++tick) {
    bot.Tick();
    ASSERT_EQ(bot.Chosen(1), original[static_cast<std::size_t>(tick)]) << "tick " << tick;
  }
  // Without this check the comparison could pass on a run that never changes its choice. Momentum
  // ends at tick 183, so the first 82 recorded choices are M and the remaining 168 are R.
  EXPECT_NE(std::count(original.begin(), original.end(), "R"), 0) << "the run reaches past the momentum";
}

}  // namespace
}  // namespace sim::bottest
