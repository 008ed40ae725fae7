// The bot playing a match: its set-up, inputs, tower and power actions, unit weights,
// wave-modifier choice and emotes.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/bot/AIFunctions.h"
#include "simulation/bot/AIUtils.h"
#include "simulation/bot/BotActions.h"
#include "simulation/bot/BotInputs.h"
#include "simulation/bot/BotSystems.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Extensions.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/TowerMethods.h"
#include "tests/simulation/bot/BotMatch.h"

namespace sim::bottest {
namespace {

using lockstep::FrameList;
using lockstep::PlayerIndex;
using rulestest::P0;
using rulestest::P1;
using rulestest::RulesMatch;
using V = EAIFunctionVariant;

FixedPoint Fx(double value) { return FixedPoint::FromRaw(static_cast<std::int64_t>(value * 65536)); }

Owner OwnedBy(PlayerIndex player) {
  Owner owner{};
  owner.Player = player;
  return owner;
}

// A bot match through its set-up, in state Match, with the bot entity at hand.
struct PlayingBot : BotMatch {
  explicit PlayingBot(std::int32_t seed = 1) : BotMatch(seed) {}
  // Kept apart from the constructor so that a test can add assets or change the configuration in
  // between; the inputs test adds its cost curve there. A failed ASSERT in here ends Begin, not
  // the test that called it.
  void Begin() {
    StartReadyMatch(RulesMatch::DeckData(2), RulesMatch::EmptyData("bot"));
    StepUntilState(EGameplayState::Match);
    bot = BotEntity();
    ASSERT_TRUE(bot.IsValid());
  }
  AIBot& Bot() { return F().Entities().Get<AIBot>(bot); }
  AIBlackboardComponent& Board() { return F().Entities().Get<AIBlackboardComponent>(bot); }
  // The result of the look-up is dereferenced at once, so the name must belong to an action in the
  // loaded content.
  const AIAction& ActionNamed(const std::string& name) {
    return *F().Assets().Get<AIAction>(authoring::AssetIdOfName(name));
  }
  // Runs the action's update directly, without the reasoner having chosen it, so a test decides
  // which action acts and when. The results are read back from the blackboard and the bot's
  // components.
  void Run(const std::string& action) {
    AIContext context;
    AIActionExtensions::Update(F(), ActionNamed(action), bot, context);
  }
  // Evaluates a function built on the spot, which need not be an asset, for whichever agent is
  // passed, including one that lacks the bot's components.
  FixedPoint Input(const AIFunction& function, EntityHandle agent) {
    AIContext context;
    return AIFunctionExtensions::ExecuteFP(F(), function, agent, context);
  }
  Player& BotPlayer() { return *rules::PlayerOf(F(), P1); }
  // A free holder of the bot: the first holder of player 0 mirrored onto the bot's board.
  EntityHandle BotHolder() {
    auto& store = F().Entities();
    EntityHandle model{};
    store.ForEach<TowerHolder>([&](EntityHandle entity, TowerHolder&) {
      // The validity test keeps the first holder visited; later ones do not replace it.
      if (!model.IsValid()) model = entity;
    });
    TowerHolder copy = store.Get<TowerHolder>(model);
    // The copy must not share the model's tower, or the new holder would not be free. Rally point
    // and position change sign in Y only, because the two boards mirror each other across that
    // axis.
    copy.Tower = EntityHandle{};
    copy.RallyPoint.Y = -copy.RallyPoint.Y;
    VeyTransform transform = store.Get<VeyTransform>(model);
    transform.Position.Y = -transform.Position.Y;
    // Both components were taken by value above, so nothing here still refers into the store when
    // the new entity is created.
    const EntityHandle holder = store.Create();
    store.Set(holder, copy);
    store.Set(holder, transform);
    store.Set(holder, OwnedBy(P1));
    return holder;
  }
  EntityHandle bot{};
};

// ------------------------------------------------------------------ set-up and the AIBot state

TEST(BotPlaySetUp, OnlyAMatchVersusTheBotGetsABotEntityWithItsReasoner) {
  {
    // Bot against bot is on while play versus bot is off, which shows that the first flag alone is
    // not enough. Both flags have to be set before the match starts.
    BotMatch alone(1, true);
    alone.Config().PlayVersusBot = false;
    alone.StartReadyMatch(RulesMatch::EmptyData("a"), RulesMatch::EmptyData("b"));
    // Stepping on to Match makes the count of 0 meaningful: the bot is absent after the whole
    // set-up, not merely late.
    alone.StepUntilState(EGameplayState::Match);
    EXPECT_EQ(alone.F().Entities().Count<AIBot>(), 0) << "bot against bot alone creates no AI";
  }
  BotMatch match;
  match.StartReadyMatch(RulesMatch::DeckData(2), RulesMatch::EmptyData("bot"));
  const EntityHandle bot = match.BotEntity();
  ASSERT_TRUE(bot.IsValid());
  EXPECT_EQ(match.F().Entities().Count<AIBot>(), 1);
  // No AIBot has player 0 as its owner, so the search ends with the default handle.
  EXPECT_EQ(match.BotEntity(0), EntityHandle{});
  const UTAgent& agent = match.F().Entities().Get<UTAgent>(bot);
  EXPECT_EQ(agent.UtilityReasoner.UTRoot.Id, authoring::AssetIdOfName("bot/root"));
  EXPECT_NE(agent.UtilityReasoner.Considerations.Handle, 0u) << "the reasoner is ready";
  // A PowerIndex of -1 means that no power is chosen. The power scan writes the same value when it
  // clears its choice, so the blackboard has to start out with it and not with 0, which is a real
  // slot.
  EXPECT_EQ(match.F().Entities().Get<AIBlackboardComponent>(bot).GetInteger(match.F(), "PowerIndex"), -1);
}

TEST(BotPlaySetUp, AChanceOf30PercentIgnoresAbout30PercentOfEmotes) {
  PlayingBot match;
  match.Begin();
  int ignored = 0;
  // At 30 percent, 2000 draws give 600 on average with a standard deviation of about 20. The
  // bounds of 500 and 700 lie nearly five deviations away, so a correct chance does not fail by
  // luck.
  for (int i = 0; i < 2000; ++i) ignored += AIBot::CheckChanceToIgnoreEmoteReceived(match.F()) ? 1 : 0;
  EXPECT_GT(ignored, 500);
  EXPECT_LT(ignored, 700);
}

TEST(BotPlaySetUp, EmoteCountersStopAt65535AndCooldownsFallFreely) {
  PlayingBot match;
  match.Begin();
  AIBot& bot = match.Bot();
  // 65535 is the largest value of the 16-bit counter, and one more would wrap it to 0. An emote by
  // P1, the bot's own player, counts as sent; one by P0 counts as received.
  bot.EmotesSent = 65535;
  bot.OnEmoteSent(match.F(), P1);
  EXPECT_EQ(bot.EmotesSent, 65535);
  bot.EmotesReceived = 65535;
  // The repeated calls give the counter twenty chances to pass its ceiling.
  for (int i = 0; i < 20; ++i) bot.OnEmoteSent(match.F(), P0);
  EXPECT_EQ(bot.EmotesReceived, 65535);
  const FixedPoint before = match.Bot().CastSpellCooldown;
  match.Step(60);
  EXPECT_LT(match.Bot().CastSpellCooldown, before) << "not clamped at 0";
  // The bound is 0.99 and not 1 to leave room for rounding. With a step of 1/60 s held as 1092 raw
  // units, sixty steps sum to 65520, just short of 65536.
  EXPECT_GT(match.Bot().LastEmoteReceivedTime, Fx(0.99)) << "the emote timer counts up";
}

// ------------------------------------------------------------------ inputs

TEST(BotInputs, FallbacksAndEdgeValues) {
  PlayingBot match;
  constexpr std::uint64_t Cost100 = 0x7E57000000B00001ull;
  // The constant input 100 on the straight line from (0, 0) to (1000, 1000) yields 100. Clamping
  // has to be off, as it would cut the cost to 1. The cost ratio cases refer to this asset by its
  // id.
  auto& cost = match.AddAsset<AIFunction>(Cost100);
  cost.Variant = V::ResponseCurve;
  cost.ResponseCurve.Input.Source = AIParamSource::Value;
  cost.ResponseCurve.Input.DefaultValue = FixedPoint::FromInt(100);
  cost.ResponseCurve.Curve.Keys = {{FixedPoint::Zero(), FixedPoint::Zero()}, {FixedPoint::FromInt(1000), FixedPoint::FromInt(1000)}};
  cost.ResponseCurve.Clamp01 = false;
  cost.ResponseCurve.MultiplyFactor = FixedPoint::OneValue();
  match.Begin();
  Frame& f = match.F();
  auto& store = f.Entities();
  const EntityHandle bot = match.bot;
  // An entity without components, for the cases that ask what a function returns when the agent
  // has no AIBot or AIBotUnit.
  const EntityHandle bare = store.Create();
  // An agent whose owner has no player at all.
  const EntityHandle orphan = store.Create();
  AIBot orphanBot{};
  orphanBot.Owner = PlayerIndex::FromIndex(5);
  store.Set(orphan, orphanBot);
  store.Set(orphan, AIBlackboardComponent{});
  // The orphan gets a working blackboard, so a case that reads a key such as TowerHolder has one
  // to read and the missing player is what remains to be handled.
  store.Get<AIBlackboardComponent>(orphan).Initialize(f, *f.Assets().Get<AIBlackboard>(authoring::AssetIdOfName("bot/blackboard")));

  // One row of the table. Author fills in the function and Arrange sets up the match just before
  // the evaluation. The rows share one match and run in order, so gold, blackboard entries and
  // emote counters set by one row are still there for the next.
  struct Case {
    const char* Name;
    std::function<void(AIFunction&)> Author;
    EntityHandle Agent;
    std::function<void()> Arrange;
    FixedPoint Expected;
  };
  const auto key = [](const char* name) { return AIBlackboardValueKey{name}; };
  // The outer call returns a closure that runs later, from the loop. The amount is therefore
  // captured by value, and the player is looked up only when the closure runs.
  const auto gold = [&](std::uint16_t value) { return [&f, value] { rules::PlayerOf(f, P1)->Gold = value; }; };
  const auto none = [] {};
  const std::vector<Case> cases = {
      {"cost ratio 150 / 100", [&](AIFunction& fn) {
         // The ratio is gold over cost: 150 gold for a cost of 100 gives 1.5, and the part above 1
         // is kept.
         fn.Variant = V::InputCostToPlayerGoldRatio;
         fn.InputCostToPlayerGoldRatio.GoldCost.Source = AIParamSource::Function;
         fn.InputCostToPlayerGoldRatio.GoldCost.FunctionRef = AssetRefAIFunction{lockstep::AssetId{Cost100}};
       }, bot, gold(150), Fx(1.5)},
      {"cost ratio of a zero cost", [&](AIFunction& fn) {
         // A cost of 0 gives the largest 32-bit raw value, almost 32768, instead of a division by
         // zero. Something free thus ranks as affordable as can be.
         fn.Variant = V::InputCostToPlayerGoldRatio;
         fn.InputCostToPlayerGoldRatio.GoldCost.Source = AIParamSource::Function;
         fn.InputCostToPlayerGoldRatio.GoldCost.FunctionRef = AssetRefAIFunction{authoring::AssetIdOfName("bot/input-mercenary-cost")};
       }, bot, gold(150), FixedPoint::FromRaw(2147483647)},
      {"cost ratio without gold", [&](AIFunction& fn) {
         fn.Variant = V::InputCostToPlayerGoldRatio;
         fn.InputCostToPlayerGoldRatio.GoldCost.Source = AIParamSource::Function;
         fn.InputCostToPlayerGoldRatio.GoldCost.FunctionRef = AssetRefAIFunction{lockstep::AssetId{Cost100}};
       }, bot, gold(0), FixedPoint::Zero()},
      {"last emote after 25 s over 10", [](AIFunction& fn) {
         // 25 s over 10 gives 2.5. The result is not cut to 1, unlike the normalised values
         // further down.
         fn.Variant = V::InputLastEmoteReceivedTime;
         fn.InputLastEmoteReceivedTime.NormalizationValue = FixedPoint::FromInt(10);
       }, bot, [&] { match.Bot().LastEmoteReceivedTime = FixedPoint::FromInt(25); }, Fx(2.5)},
      {"last emote without AIBot", [](AIFunction& fn) { fn.Variant = V::InputLastEmoteReceivedTime; }, bare, none,
       FixedPoint::Zero()},
      {"normalise 6 over 4", [&](AIFunction& fn) {
         // 6 / 4 would be 1.5 and is cut to 1.
         fn.Variant = V::InputNormalizeValue;
         fn.InputNormalizeValue.MaxValue = FixedPoint::FromInt(4);
         fn.InputNormalizeValue.CurrentValue = key("FreeHolders");
       }, bot, [&] { ASSERT_TRUE(match.Board().Set(f, "FreeHolders", FixedPoint::FromInt(6))); }, FixedPoint::OneValue()},
      {"normalise -2 over 4", [&](AIFunction& fn) {
         // -2 / 4 would be -0.5 and is raised to 0, so the result of this variant stays between 0
         // and 1.
         fn.Variant = V::InputNormalizeValue;
         fn.InputNormalizeValue.MaxValue = FixedPoint::FromInt(4);
         fn.InputNormalizeValue.CurrentValue = key("FreeHolders");
       }, bot, [&] { ASSERT_TRUE(match.Board().Set(f, "FreeHolders", FixedPoint::FromInt(-2))); }, FixedPoint::Zero()},
      {"normalise over 0", [&](AIFunction& fn) {
         // MaxValue is not authored here, which is how this row gets a maximum of 0. FreeHolders
         // still holds the -2 of the row before, and the expected 0 shows that nothing is divided.
         fn.Variant = V::InputNormalizeValue;
         fn.InputNormalizeValue.CurrentValue = key("FreeHolders");
       }, bot, none, FixedPoint::Zero()},
      {"mercenary cooldown without a mercenary power", [](AIFunction& fn) { fn.Variant = V::InputMercenaryPowerCooldown; },
       bot, none, FixedPoint::OneValue()},
      {"mercenary cooldown without AIBot", [](AIFunction& fn) { fn.Variant = V::InputMercenaryPowerCooldown; }, bare,
       none, FixedPoint::OneValue()},
      {"upgrade cost of no tower", [&](AIFunction& fn) {
         // Without a tower the cost has to be Unaffordable and not 0, because a cost of 0 produces
         // the highest ratio, as the zero cost row shows, and would make an impossible upgrade
         // look attractive.
         fn.Variant = V::InputUpgradeTowerCost;
         fn.InputUpgradeTowerCost.TowerRef = key("TowerToUpgrade");
         fn.InputUpgradeTowerCost.TowerSettingsIndex = key("TowerIndex");
       }, bot, [&] { ASSERT_TRUE(match.Board().Set(f, "TowerToUpgrade", EntityHandle{})); }, BotInputs::Unaffordable},
      {"upgrade cost with a card index outside the deck", [&](AIFunction& fn) {
         fn.Variant = V::InputUpgradeTowerCost;
         fn.InputUpgradeTowerCost.TowerRef = key("TowerToUpgrade");
         fn.InputUpgradeTowerCost.TowerSettingsIndex = key("TowerIndex");
       }, bot, [&] {
         // The tower is given both a Tower and a Unit component, so the card index of 9 is what
         // makes this upgrade unaffordable, not a missing tower as in the earlier row.
         const EntityHandle tower = store.Create();
         store.Set(tower, Tower{});
         Unit unit{};
         unit.UpgradeLevel = 1;
         store.Set(tower, unit);
         ASSERT_TRUE(match.Board().Set(f, "TowerToUpgrade", tower));
         ASSERT_TRUE(match.Board().Set(f, "TowerIndex", std::uint8_t{9}));
       }, BotInputs::Unaffordable},
      {"skill cost of no tower", [&](AIFunction& fn) {
         fn.Variant = V::InputBuyUnlockableTowerSkillCost;
         fn.InputBuyUnlockableTowerSkillCost.TowerToBuySkill = key("TowerToBuySkill");
       }, bot, none, BotInputs::Unaffordable},
      {"build cost for an owner without a player", [&](AIFunction& fn) {
         // For an owner without a player the answer is 0, not the Unaffordable that the rows with
         // a missing tower expect.
         fn.Variant = V::InputBuyTowerCost;
         fn.InputBuyTowerCost.TowerHolder = key("TowerHolder");
       }, orphan, none, FixedPoint::Zero()},
      {"emotes sent 1, received 3", [](AIFunction& fn) { fn.Variant = V::InputEmotesSentReceivedDifference; }, bot,
       [&] {
         // Sent minus received is 1 - 3 = -2. The result has to be signed although the counters
         // are not; an unsigned difference would wrap to a huge number.
         match.Bot().EmotesSent = 1;
         match.Bot().EmotesReceived = 3;
       }, FixedPoint::FromInt(-2)},
      {"unit block without AIBotUnit", [](AIFunction& fn) { fn.Variant = V::InputUnitBlock; }, bare, none,
       FixedPoint::OneValue()},
      {"game state is Match", [](AIFunction& fn) { fn.Variant = V::InputGameplayStateIsMatch; }, bare, none,
       FixedPoint::OneValue()},
  };
  // Arrange runs before the evaluation because it prepares what the function reads. The check is
  // an EXPECT, so one failing row does not hide the rows after it, and its name is printed.
  for (const Case& c : cases) {
    c.Arrange();
    AIFunction function;
    c.Author(function);
    // Takes up what the evaluation logs; the lines are not examined, only the value is.
    lockstep::LogCapture capture;
    EXPECT_EQ(match.Input(function, c.Agent), c.Expected) << c.Name;
  }

  // An owner without a player entity: 0, and the look-up creates nothing.
  const std::int32_t entities = store.EntityCount();
  // The state is set by hand to the selection phase, so the expected 0 belongs to the orphan's
  // missing player and not to a match in some other phase. Match is put back at the end.
  AIFunction waiting;
  waiting.Variant = V::InputWaitingWaveModifierSelection;
  rules::GameplayOf(match.F())->State = EGameplayState::WaveModifierSelection;
  EXPECT_EQ(match.Input(waiting, orphan), FixedPoint::Zero());
  EXPECT_EQ(store.EntityCount(), entities);
  rules::GameplayOf(match.F())->State = EGameplayState::Match;
}

TEST(BotInputs, BlockingCountsAShootingRangedUnitOnlyWhenItsBlockFights) {
  PlayingBot match;
  match.Begin();
  auto& store = match.F().Entities();
  AIFunction blocking;
  blocking.Variant = V::InputIsBlocking;
  for (const bool ranged : {true, false}) {
    for (const BlockState state : {BlockState::Idle, BlockState::Blocking}) {
      const EntityHandle unit = store.Create();
      Block block{};
      block.State = state;
      store.Set(unit, block);
      AIBotUnit botUnit{};
      botUnit.HasRangedAttack = ranged;
      store.Set(unit, botUnit);
      // The block state alone decides the expected value. All four combinations are tried, and the
      // ranged flag must make no difference: an idle ranged unit gives 0 just like an idle melee
      // unit.
      const bool expected = state == BlockState::Blocking;
      EXPECT_EQ(match.Input(blocking, unit), expected ? FixedPoint::OneValue() : FixedPoint::Zero())
          << (ranged ? "ranged " : "melee ") << static_cast<int>(state);
    }
  }
}

TEST(BotInputs, RemainingFractionOfTheBaseWaveCountsLivingCreepsAndSpawnsToCome) {
  BotMatch match;
  match.StartReadyMatch(RulesMatch::DeckData(2), RulesMatch::EmptyData("bot"));
  Frame& f = match.F();
  WaveManager* waves = WaveManager::Instance(f);
  ASSERT_NE(waves, nullptr);
  FrameList<Wave> list;
  ASSERT_TRUE(f.Heap().TryResolve(waves->Waves, list));
  ASSERT_GT(list.Count(), 0);
  // The wave is a copy, so the changes below reach the match only through the Set that writes it
  // back.
  Wave wave = list.Get(0);
  // The old spawn list is freed first, because the next line overwrites the wave's only reference
  // to it here.
  f.Heap().Free(wave.Spawns);
  wave.Spawns = f.Heap().AllocateList<WaveSpawn>(10);
  for (int i = 0; i < 10; ++i) f.Heap().ResolveList(wave.Spawns).Add(WaveSpawn{});
  // Six of the ten spawns are done, which leaves four to come.
  wave.CurrentSpawnIndex = 6;
  list.Set(0, wave);
  waves->CurrentWaveIndex = 0;
  for (int i = 0; i < 3; ++i) {
    // Three creeps with 1 health each count as living. Together with the four spawns to come they
    // make 7 of 10.
    const EntityHandle creep = match.AddWaveCreep(1);
    f.Entities().Set(creep, OwnedBy(P1));
    f.Entities().Get<Health>(creep).CurrentHealth = FixedPoint::OneValue();
  }
  AIFunction fraction;
  fraction.Variant = V::InputWaveBaseRemainingFraction;
  AIContext context;
  // The expected value is computed by the same fixed-point division, since 0.7 has no exact
  // representation and a converted literal might be rounded differently.
  EXPECT_EQ(AIFunctionExtensions::ExecuteFP(f, fraction, match.BotEntity(), context), FixedPoint::FromInt(7) / FixedPoint::FromInt(10));
}

// ------------------------------------------------------------------ tower actions

TEST(TowerActions, TheScanCountsFreeHoldersAndSkipsKindsOnCooldown) {
  PlayingBot match;
  match.Begin();
  Frame& f = match.F();
  auto& store = f.Entities();
  std::vector<EntityHandle> own;
  store.ForEach<TowerHolder>([&](EntityHandle holder, TowerHolder&) {
    if (EntityExtensions::Owner(holder, f) == P1) own.push_back(holder);
  });
  // The figures checked below need exactly four holders, so the bot's own are topped up with empty
  // ones. The board itself may give the bot at most four.
  while (own.size() < 4) {
    const EntityHandle holder = store.Create();
    store.Set(holder, TowerHolder{});
    store.Set(holder, OwnedBy(P1));
    store.Set(holder, VeyTransform{});
    own.push_back(holder);
  }
  // A tower at its top level with both skills bought stands on the first holder.
  const auto& card = f.GetPlayerData(1).Towers.at(0);
  const TowerSettings* settings = f.Assets().Get<TowerSettings>(card.Settings);
  ASSERT_NE(settings, nullptr);
  const EntityHandle tower = store.Create();
  Tower towerComponent{};
  towerComponent.TowerSettings = card.Settings;
  towerComponent.IsSkill1Unlocked = true;
  towerComponent.IsSkill2Unlocked = true;
  store.Set(tower, towerComponent);
  Unit unit{};
  // At the top level there is nothing to upgrade, and with both skills unlocked above there is
  // nothing to buy, so this one tower rules out two of the three tower choices.
  unit.UpgradeLevel = static_cast<std::uint8_t>(TowerSettingsExtensions::MaxLevel(*settings));
  store.Set(tower, unit);
  store.Get<TowerHolder>(own[0]).Tower = tower;

  // With time left on the build cooldown the third choice, building, is ruled out as well,
  // although free holders exist.
  match.Bot().BuyTowerCooldown = FixedPoint::FromInt(2);
  match.Run("bot/scan-tower");
  AIBlackboardComponent& board = match.Board();
  // Four holders less the occupied one. The count is kept up to date during the cooldown; only the
  // utility and the chosen holder below are cleared.
  EXPECT_EQ(board.GetFP(f, "FreeHolders"), FixedPoint::FromInt(3));
  // The sample curve runs from 0.2 at 0 to 1 at 1: 0.8 at three free holders of four.
  EXPECT_NEAR(static_cast<double>(board.GetFP(f, "FreeHoldersUpgradeValue").Raw), static_cast<double>(Fx(0.8).Raw), 1.0);
  EXPECT_EQ(board.GetFP(f, "UtilityBuyTower"), FixedPoint::Zero()) << "the build cooldown runs";
  EXPECT_EQ(board.GetEntityRef(f, "TowerHolder"), EntityHandle{});
  EXPECT_EQ(board.GetEntityRef(f, "TowerToBuySkill"), EntityHandle{}) << "both skills are bought";
  EXPECT_EQ(board.GetEntityRef(f, "TowerToUpgrade"), EntityHandle{}) << "the tower is at its top level";
}

TEST(TowerActions, ABlockedHolderIsBoughtBeforeTheTowerWhenTheGoldCoversBoth) {
  // Tries both sides of the limit: one gold too little, then exactly enough.
  for (const int shortBy : {1, 0}) {
    PlayingBot match;
    match.Begin();
    Frame& f = match.F();
    auto& store = f.Entities();
    const EntityHandle holder = match.BotHolder();
    // The build cost comes from the game itself, so the test keeps to the limit when the content
    // changes. With a cost of 100, for example, the bot would get 149 gold and then 150.
    const auto build = static_cast<std::uint16_t>(match.BotPlayer().GetTowerBuildCost(f, 0));
    store.Get<TowerHolder>(holder).IsBlocked = true;
    store.Get<TowerHolder>(holder).UnblockCost = 50;
    match.BotPlayer().Gold = static_cast<std::uint16_t>(build + 50 - shortBy);
    ASSERT_TRUE(match.Board().Set(f, "TowerHolder", holder));
    ASSERT_TRUE(match.Board().Set(f, "TowerIndex", std::uint8_t{0}));
    // The cooldown is cleared so that gold is the only thing that can stop the purchase.
    match.Bot().BuyTowerCooldown = FixedPoint::Zero();
    match.Run("bot/buy-tower");
    // The holder request comes first and lifts the block; the tower request then builds on it.
    const std::uint16_t gold = static_cast<std::uint16_t>(build + 50 - shortBy);
    if (shortBy == 1) {
      EXPECT_TRUE(store.Get<TowerHolder>(holder).IsBlocked) << "one gold short: nothing is asked";
      EXPECT_EQ(match.BotPlayer().Gold, gold);
      EXPECT_EQ(match.Bot().BuyTowerCooldown, FixedPoint::Zero());
    } else {
      // These two messages would show the requests arriving in the wrong order or state: an
      // unblock for a holder that is not blocked, or a build on one that still is.
      EXPECT_EQ(match.LogCount("Invalid holder to unblock"), 0) << "the holder was still blocked when asked for";
      EXPECT_EQ(match.LogCount("Holder is blocked"), 0);
      EXPECT_FALSE(store.Get<TowerHolder>(holder).IsBlocked);
      EXPECT_EQ(match.BotPlayer().Gold, 0) << "the unblock's 50 and the build both paid";
      EXPECT_TRUE(store.Get<TowerHolder>(holder).IsOccupied(f)) << "the tower stands on the holder";
      // The cooldown restarts at 3 with the purchase; the case one gold short left it at 0.
      EXPECT_EQ(match.Bot().BuyTowerCooldown, FixedPoint::FromInt(3));
    }
  }
}

// ------------------------------------------------------------------ power actions

struct PowerScan : PlayingBot {
  // Arrange fills in both fields, so it has to run before HolderNearby, Score or TileWeight.
  std::uint16_t tile = 0;
  EntityHandle creep{};

  // A stopping power of 0.5 ready in slot 0, some creep weight on the bot's map and one enemy creep
  // walking on the path tile nearest the exit.
  void Arrange(bool blocked) {
    Begin();
    Frame& f = F();
    AIUtilityManager* utility = AIUtils::GetAIUtilityManager(f, P1);
    ASSERT_NE(utility, nullptr);
    AIPowerData power{};
    power.Stopping = FixedPoint::Half();
    power.GroundDamage = FixedPoint::OneValue();
    auto powers = f.Heap().ResolveList(utility->UtilityByPower);
    // The entries all get the same data, so nothing in the figures favours one power over another.
    // The tests expect slot 0 to be chosen.
    for (std::int32_t i = 0; i < powers.Count(); ++i) powers.Set(i, power);
    CardManager* cards = CardManager::Instance(f, P1);
    ASSERT_NE(cards, nullptr);
    auto hand = f.Heap().ResolveList(cards->AvailablePowers);
    for (std::int32_t i = 0; i < hand.Count(); ++i) {
      // Get yields a copy, so the cleared cooldown has to be written back with Set.
      PowerState state = hand.Get(i);
      state.CooldownRemaining = FixedPoint::Zero();
      hand.Set(i, state);
    }
    // With time left here the scan would clear its choice instead of scoring, which the cooldown
    // test below relies on.
    Bot().CastSpellCooldown = FixedPoint::Zero();
    AIManager* map = AIManager::Instance(f, P1);
    map->LastFrameAbsoluteMaximum = FixedPoint::OneValue();
    const AITileManager* tiles = AITileManager::Instance(f);
    FixedPoint best = FixedPoint::Zero();
    for (const auto entry : f.Heap().ResolveDictionary(tiles->TileDistanceToExitWeightData)) {
      // The search starts at 0 and compares strictly, so tiles of weight 0 are passed over and the
      // first of equal tiles stays. If nothing were found, tile would still be 0, a valid key,
      // hence the assertion after the loop.
      if (entry.Value > best) {
        best = entry.Value;
        tile = entry.Key;
      }
    }
    ASSERT_GT(best, FixedPoint::Zero());
    AITileData weight{};
    weight.CenterWeight = FixedPoint::FromInt(4);
    weight.EnabledDirections = AITileDirection::Center;
    // Puts the weight on the centre section of that one tile, the only direction enabled, in the
    // ground map that the scan and TileWeight read.
    f.Heap().ResolveDictionary(map->GroundTileData).Set(tile, weight);
    const GridManager& grid = *GridManager::Instance(f);
    const FixedVector2 centre = grid.GetTilePosition(tile);
    creep = AddCreep(centre, blocked);
  }
  EntityHandle AddCreep(FixedVector2 centre, bool blocked) {
    auto& store = F().Entities();
    // Both the creep and its owner belong to player 0, which makes it an enemy of the bot.
    const EntityHandle entity = AddWaveCreep(0);
    store.Set(entity, OwnedBy(P0));
    store.Set(entity, FollowPath{});
    Movement movement{};
    movement.Speed = FixedPoint::OneValue();
    store.Set(entity, movement);
    // Tile centres are given for player 0's side. The sign of Y is turned to place the creep on
    // the same tile of the bot's board, as HolderNearby does for its holder.
    store.Get<VeyTransform>(entity).Position = {centre.X, -centre.Y, FixedPoint::Zero()};
    // The Block component in state Blocked is the only difference between a held creep and a
    // walking one; both have a speed of 1.
    if (blocked) {
      Block block{};
      block.State = BlockState::Blocked;
      store.Set(entity, block);
    }
    return entity;
  }
  // An occupied holder of the bot on the tile, on the bot's side of the board.
  void HolderNearby() {
    auto& store = F().Entities();
    const FixedVector2 centre = GridManager::Instance(F())->GetTilePosition(tile);
    const EntityHandle holder = store.Create();
    TowerHolder component{};
    // The tower is an entity with no components, because the scan needs a holder that is occupied,
    // not a tower that works.
    component.Tower = store.Create();
    store.Set(holder, component);
    store.Set(holder, OwnedBy(P1));
    VeyTransform transform{};
    transform.Position = {centre.X, -centre.Y, FixedPoint::Zero()};
    store.Set(holder, transform);
  }
  // Each call runs the scan again, so it also rewrites PowerIndex and PowerTargetTile. Tests read
  // those two after the score.
  FixedPoint Score() {
    Run("bot/scan-power");
    return Board().GetFP(F(), "PowerTargetAbsoluteValue");
  }
  // Asks the game for the weight of the chosen tile with the current settings, so an expected
  // score can be stated as a share of it and survives changes to the content. The sector is an
  // output of the call that is not used here.
  FixedPoint TileWeight() {
    AIManager* map = AIManager::Instance(F(), P1);
    const AISettings* settings = bot::AISettingsOf(F());
    AITileDirection sector{};
    lockstep::DictPtr<std::uint16_t, AITileData> ground{}, flying{};
    map->GetDensityGrid(FixedPoint::Zero(), ground, flying);
    return AIUtils::GetTileWeight(F(), tile, FixedPoint::OneValue(), {}, {}, {}, settings->CustomConfig.Spells.FlyingCreepsWeightMultiplier,
                                  settings->CustomConfig.Spells.ShinyCreepsWeightMultiplier, ground, flying,
                                  map->CoverageByTile, AITileManager::Instance(F())->TileDistanceToExitWeightData, sector);
  }
};

TEST(PowerActions, AMovingCreepNextToTheExitScoresHalfAMillionOrAQuarterMillionAlone) {
  for (const bool nearby : {true, false}) {
    PowerScan scan;
    scan.Arrange(false);
    // The holder is the only difference between the two runs; without one nearby the score is
    // halved.
    if (nearby) scan.HolderNearby();
    EXPECT_EQ(scan.Score(), FixedPoint::FromInt(nearby ? 500000 : 250000)) << nearby;
    EXPECT_EQ(scan.Board().GetInteger(scan.F(), "PowerTargetTile"), scan.tile);
    EXPECT_EQ(scan.Board().GetInteger(scan.F(), "PowerIndex"), 0);
  }
}

TEST(PowerActions, ACreepHeldByABlockerLeavesAQuarterOfTheTileWeightOrAnEighth) {
  for (const bool nearby : {true, false}) {
    PowerScan scan;
    scan.Arrange(true);
    if (nearby) scan.HolderNearby();
    // Taken before the scan runs, from the state that the scan is about to read.
    const FixedPoint weight = scan.TileWeight();
    ASSERT_GT(weight, FixedPoint::Zero());
    // A tile weight of 8 would score 2 with the holder nearby and 1 without it. The halving for a
    // missing holder is the same as for the moving creep above.
    EXPECT_EQ(scan.Score(), nearby ? weight / 4 : weight / 4 / 2) << nearby;
  }
}

TEST(PowerActions, ACooldownClearsTheChoiceAndPlayer1CastsOnItsMirroredBoard) {
  PowerScan scan;
  scan.Arrange(false);
  // Has to follow Arrange, which sets this cooldown to 0.
  scan.Bot().CastSpellCooldown = FixedPoint::FromInt(2);
  EXPECT_EQ(scan.Score(), FixedPoint::Zero());
  EXPECT_EQ(scan.Board().GetInteger(scan.F(), "PowerIndex"), -1);
  EXPECT_EQ(scan.Board().GetInteger(scan.F(), "PowerTargetTile"), -1);

  // A grid made by hand keeps the numbers simple and independent of the match's board. Tiles are
  // counted row by row, so with 4 columns tile 17 is 4 x 4 + 1.
  GridManager grid{};
  grid.ColumnCount = 4;
  grid.RowCount = 6;
  grid.TileSize = FixedPoint::OneValue();
  // Tile 17 (column 1, row 4) has its centre at (1.5, -4.5); its upper section lies a third higher.
  const FixedVector2 mine = UsePowerAction::CastPosition(grid, 17, AITileDirection::Center, P0);
  const FixedVector2 theirs = UsePowerAction::CastPosition(grid, 17, AITileDirection::Center, P1);
  EXPECT_EQ(mine.X, Fx(1.5));
  EXPECT_EQ(mine.Y, Fx(-4.5));
  // Only Y changes sign between the players: (1.5, -4.5) becomes (1.5, 4.5).
  EXPECT_EQ(theirs.X, mine.X);
  EXPECT_EQ(theirs.Y, Fx(4.5));
}

TEST(PowerActions, UsePowerRefusesASlotOrTileOutsideTheBotsHandAndGrid) {
  PowerScan scan;
  scan.Arrange(false);
  Frame& f = scan.F();
  const GridManager& grid = *GridManager::Instance(f);
  const auto tiles = std::int32_t{grid.ColumnCount} * grid.RowCount;
  const auto slots = static_cast<std::int32_t>(f.GetPlayerData(1).Powers.size());
  // Each pair breaks one limit and keeps the other value valid: the first slot past the hand with
  // tile 0, then slot 0 with the first tile past the grid. Both ranges start at 0, so the count
  // itself is already outside.
  for (const auto& [slot, tile] : std::vector<std::pair<std::int32_t, std::int32_t>>{{slots, 0}, {0, tiles}}) {
    ASSERT_TRUE(scan.Board().Set(f, "PowerIndex", slot));
    ASSERT_TRUE(scan.Board().Set(f, "PowerTargetTile", tile));
    scan.Run("bot/use-power");
    // A cast resets the slot to -1, so an unchanged slot shows that the action stopped before
    // casting.
    EXPECT_EQ(scan.Board().GetInteger(f, "PowerIndex"), slot) << "refused before any cast: " << slot << "/" << tile;
    EXPECT_EQ(scan.Bot().CastSpellCooldown, FixedPoint::Zero()) << "no cast restarted the cooldown";
  }
  // The same choice inside the hand and the grid is cast: the cooldown restarts, the slot resets.
  ASSERT_TRUE(scan.Board().Set(f, "PowerIndex", 0));
  ASSERT_TRUE(scan.Board().Set(f, "PowerTargetTile", static_cast<std::int32_t>(scan.tile)));
  scan.Run("bot/use-power");
  EXPECT_EQ(scan.Board().GetInteger(f, "PowerIndex"), -1);
  // The cooldown started from 0, so the 6 can only come from this cast.
  EXPECT_EQ(scan.Bot().CastSpellCooldown, FixedPoint::FromInt(6));
}

// ------------------------------------------------------------------ unit weights

TEST(UnitAI, CreepWeightsFavourTheExitAndSpreadOverUnmarkedCreeps) {
  const FixedPoint length = FixedPoint::FromInt(40);
  const FixedPoint k = FixedPoint::OneValue();
  // m = 0.1: (1 - 0.1) x 2 / 0.1 = 18 times K.
  EXPECT_EQ(AIBotUnit::CreepWeight(FixedPoint::FromInt(4), length, k).RoundToInt(), 18);
  // Half of K gives half the weight. The results are rounded because 0.1 is not exact in fixed
  // point and would leave the product slightly off 18 or 9.
  EXPECT_EQ(AIBotUnit::CreepWeight(FixedPoint::FromInt(4), length, Fx(0.5)).RoundToInt(), 9);
  // At 20 of 40 the weight is plain 1 - m = 0.5. The factor 2 / m used near the exit would give 2
  // here, so it does not apply this far out.
  EXPECT_EQ(AIBotUnit::CreepWeight(FixedPoint::FromInt(20), length, k), FixedPoint::Half()) << "m = 0.5";
  // A path length of 0 must not be divided by; m counts as 0 and the weight is K itself.
  EXPECT_EQ(AIBotUnit::CreepWeight(FixedPoint::FromInt(4), FixedPoint::Zero(), k), k) << "no path length: m = 0";
  const FixedPoint multiplier = Fx(1.5);
  EXPECT_EQ(AIBotUnit::SpreadFactor(0, multiplier), k);
  EXPECT_EQ(AIBotUnit::SpreadFactor(1, multiplier), k) << "one marked creep nearby changes nothing";
  // With two marked creeps the factor is 1 / (1.5 x 2), about a third.
  EXPECT_EQ(AIBotUnit::SpreadFactor(2, multiplier), k / (multiplier * 2));
  // A multiplier of 0 would make the divisor 0, so the factor stays at 1.
  EXPECT_EQ(AIBotUnit::SpreadFactor(3, FixedPoint::Zero()), k);
}

TEST(UnitAI, AMeleeUnitLeavesACreepAloneUntilItHasWalkedTheMinimumTiles) {
  PlayingBot match;
  match.Begin();
  Frame& f = match.F();
  auto& store = f.Entities();
  AIManager::Instance(f, P1)->LastFrameAbsoluteMaximum = FixedPoint::OneValue();
  WaveManager* waves = WaveManager::Instance(f);
  ASSERT_NE(waves, nullptr);
  const std::int32_t before = store.Count<FollowPath>();
  ASSERT_TRUE(waves->SpawnUnit(f, WavePathType::Path1, WaveSubpathType::Center,
                               AssetRefUnitSettings{authoring::AssetIdOfName("units/goblin")}, EWaveFlags::Player0, false,
                               1, WaveCreepType::Default));
  ASSERT_EQ(store.Count<FollowPath>(), before + 1);
  EntityHandle creep{};
  // The handle ends up as the last FollowPath entity visited, so the test counts on the spawned
  // creep being that one.
  store.ForEach<FollowPath>([&](EntityHandle entity, FollowPath&) { creep = entity; });
  if (!store.Has<Block>(creep)) store.Set(creep, Block{});
  // A few ticks out of its spawn, while it is still near the start of the path.
  match.Step(30);
  const auto travelled = [&] {
    // Worked out anew at each call, because the creep moves on between the checks. The distance
    // walked is the whole path less what is left to the exit.
    FixedPoint toExit{}, total{};
    EXPECT_TRUE(store.Get<FollowPath>(creep).GetDistanceToExitAndTotalDistance(f, creep, toExit, total));
    return total - toExit;
  };
  const FixedPoint minimum = GridManager::Instance(f)->TileSize * bot::AISettingsOf(f)->CustomConfig.Units.CreepsMinTilesFromStartForMelees;
  // Checks the starting condition: if the creep had already walked far enough, the melee result
  // below would prove nothing.
  ASSERT_LT(travelled(), minimum);
  // The match's own systems ran during the steps and may have changed this maximum, so it is set
  // again before weights are requested.
  AIManager::Instance(f, P1)->LastFrameAbsoluteMaximum = FixedPoint::OneValue();
  const auto unitFor = [&](bool ranged) {
    const EntityHandle unit = store.Create();
    store.Set(unit, OwnedBy(P1));
    store.Set(unit, VeyTransform{});
    Movement movement{};
    movement.Speed = FixedPoint::FromInt(2);
    store.Set(unit, movement);
    store.Set(unit, AIBotUnit{});
    AIBotUnit& botUnit = store.Get<AIBotUnit>(unit);
    botUnit.Initialize(f, P1, std::nullopt, std::nullopt, AITileManager::Instance(f)->TileData);
    // Set after Initialize, so the test's choice replaces whatever the initialisation left in the
    // flag.
    botUnit.HasRangedAttack = ranged;
    return unit;
  };
  // Asking for the weight is not a pure query: a unit that finds a creep also stores it as its
  // ChaseTarget and marks the creep as chased. The order of the calls below therefore matters.
  const auto weightFor = [&](EntityHandle unit) {
    FixedPoint current = FixedPoint::Zero();
    AICandidatePosition candidate{};
    store.Get<AIBotUnit>(unit).GetCandidateUnitPosition(f, *GridManager::Instance(f), unit, P1,
                                                        store.TryGet<Movement>(unit), FixedPoint::Zero(), current, candidate);
    return candidate.AbsoluteWeight;
  };
  // The melee unit is asked first, while the creep carries no marker. Asked after the ranged unit,
  // it would get 0 because the creep was taken, whatever distance it had walked.
  const EntityHandle melee = unitFor(false);
  const EntityHandle ranged = unitFor(true);
  EXPECT_EQ(weightFor(melee), FixedPoint::Zero()) << "the creep has just set out";
  EXPECT_EQ(store.Get<AIBotUnit>(melee).ChaseTarget, EntityHandle{});
  EXPECT_GT(weightFor(ranged), FixedPoint::Zero()) << "the minimum is for melee units only";
  EXPECT_EQ(store.Get<AIBotUnit>(ranged).ChaseTarget, creep);
  ASSERT_TRUE(store.Has<AIBotUnitChaseTarget>(creep));
  EXPECT_EQ(store.Get<AIBotUnitChaseTarget>(creep).ChasedBy, ranged);
  // Chased by the ranged unit, the creep is no candidate for the other.
  store.Get<AIBotUnit>(ranged).HasRangedAttack = true;
  const EntityHandle other = unitFor(true);
  EXPECT_EQ(weightFor(other), FixedPoint::Zero());
  // Removing the chasing unit's AI releases the marker.
  store.Remove<AIBotUnit>(ranged);
  EXPECT_FALSE(store.Has<AIBotUnitChaseTarget>(creep));
  // Further along the path the melee unit takes it.
  match.StepUntil([&] { return !store.Exists(creep) || travelled() > minimum; }, 600);
  // The wait also ends when the creep is gone, so its survival has to be checked before it is used
  // again.
  ASSERT_TRUE(store.Exists(creep));
  AIManager::Instance(f, P1)->LastFrameAbsoluteMaximum = FixedPoint::OneValue();
  // The returned weight is dropped; the call is made for the chase target it sets. It can succeed
  // only because the ranged unit's marker was released earlier.
  weightFor(melee);
  EXPECT_EQ(store.Get<AIBotUnit>(melee).ChaseTarget, creep);
}

// ------------------------------------------------------------------ wave modifiers and emotes

TEST(WaveModifierChoice, TheOpponentTagAnswersTheOpponentsTowers) {
  struct Case {
    double S, Gm, Gp, F;
    const char* Tag;
  };
  // The first and fourth rows both peak at 5 in the third figure yet expect different tags, so the
  // largest figure alone does not decide. The last two rows have no largest figure, all 0 and all
  // 2, and expect an empty tag.
  for (const Case& c : std::vector<Case>{{2, 0, 5, 0, "flier"},
                                         {0, 3, 1, 2, "magic"},
                                         {4, 1, 1, 2, "bulk"},
                                         {1, 2, 5, 3, "armor"},
                                         {0, 2, 1, 3, "swarm"},
                                         {0, 0, 0, 0, ""},
                                         {2, 2, 2, 2, ""}}) {
    EXPECT_EQ(AIBotWaveModifiers::OpponentTagOf(Fx(c.S), Fx(c.Gm), Fx(c.Gp), Fx(c.F)), c.Tag)
        << c.S << " " << c.Gm << " " << c.Gp << " " << c.F;
  }
}

TEST(WaveModifierChoice, WithTooLittleGoldForEveryOptionTheBotTakesTheRandomOption) {
  PlayingBot match;
  // The terrain has to name the modifier settings before the match starts. Begin is not used,
  // because it steps on to Match while this test stops at the selection, so the bot's handle is
  // fetched here as well.
  match.Terrain().WaveModifiers = AssetRefWaveModifiersSettings{authoring::AssetIdOfName("modifiers/selection")};
  match.StartReadyMatch(RulesMatch::DeckData(2), RulesMatch::EmptyData("bot"));
  match.StepUntilState(EGameplayState::WaveModifierSelection);
  match.bot = match.BotEntity();
  Frame& f = match.F();
  const EntityHandle playerEntity = rules::FindPlayerEntity(f, P1);
  WaveModifierManager* manager = WaveModifierManager::Instance(f, playerEntity);
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->WaitingSelection());
  auto options = f.Heap().ResolveList(manager->CurrentWaveModifierOptions.List);
  ASSERT_GT(options.Count(), 0);
  for (std::int32_t i = 0; i < options.Count(); ++i) {
    // Each option is copied, changed and written back; with a cost of 50 throughout and 40 gold,
    // none can be afforded.
    WaveModifierInfo option = options.Get(i);
    option.GoldCost = 50;
    options.Set(i, option);
  }
  match.BotPlayer().Gold = 40;
  // Without a delay left, a single run of the action makes the pick.
  match.Bot().SelectWaveModifierDelay = FixedPoint::Zero();
  // Opened just before the action, so lines logged during the set-up are not counted.
  lockstep::LogCapture capture;
  match.Run("bot/select-wave-modifier");
  const std::string fallback = "[WaveMods] No selection via priorities; falling back to RandomOption=" +
                               std::to_string(manager->CurrentWaveModifierOptions.RandomOption);
  int fallbacks = 0;
  int skipped = 0;
  for (const auto& line : capture.Lines()) {
    // The fallback has to match as a whole line, with the number of the random option; the skip
    // message only has to occur somewhere in a line.
    fallbacks += line.Text == fallback ? 1 : 0;
    skipped += line.Text.find("SKIP: insufficient gold 40 < cost 50") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(fallbacks, 1);
  EXPECT_GT(skipped, 0) << "a filter ran and found nothing affordable";
  EXPECT_TRUE(f.Entities().Has<AIBotWaveModifiers>(match.bot)) << "created at the first pick";
}

TEST(Emotes, EveryEmoteTheBotSendsIsUsedAndCounted) {
  PlayingBot match;
  match.Begin();
  for (int i = 0; i < 100; ++i) {
    // Read again in each round, so every run must add exactly one. A total checked at the end
    // could not tell which run went wrong.
    const std::uint16_t before = match.Bot().EmotesSent;
    lockstep::LogCapture capture;
    match.Run("bot/send-emote");
    // A slot outside the eight, or an empty one, would be logged and not counted.
    EXPECT_EQ(match.Bot().EmotesSent, before + 1);
    // The streamed message is evaluated only when the check fails, and then there is a first line
    // to show.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front().Text;
  }
}

}  // namespace
}  // namespace sim::bottest
