// The wave-modifier offers, the picks and the held modifiers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/core/Commands.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/WaveModifierSystem.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using GS = EGameplayState;

constexpr std::uint64_t ModifierBase = 0x7E57000000001000ull;
constexpr std::uint64_t ConfigurationBase = 0x7E57000000002000ull;

FixedPoint Percent(std::int64_t percent) { return FixedPoint::FromRatio(percent, 100); }

// An offered option by the modifier's pool index, as "<index>:<level>:<gold cost>".
struct OfferedOption {
  int Modifier = 0;
  int Level = 0;
  int GoldCost = 0;
  friend bool operator==(const OfferedOption&, const OfferedOption&) = default;
};

class WaveModifierSelectionTest : public RulesFixture {
 protected:
  WaveModifierSelectionTest() {
    auto& defaults = Gameplay().WaveModifiersSettings;
    defaults.GoldLevel = 3;
    defaults.MaxLevel = 3;
    defaults.ChanceByWave = {ProbabilityByWave{{Percent(100), Percent(50)}}, ProbabilityByWave{{Percent(50), Percent(25)}}};
  }

  // Pool entry `index` (in the order added): a modifier of that type with no effect, whose
  // "gold_cost" is 10 × level and whose asset price is 40.
  AssetRefWaveModifierSettings AddModifier(EWaveModifierType type) {
    const auto index = static_cast<std::uint64_t>(modifiers_++);
    auto& configuration = AddAsset<ConfigurationSettings>(ConfigurationBase + index);
    authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(R"({"gold_cost": [10, 20, 30]})"),
                                                 configuration.Value.Dict.Values);
    auto& modifier = AddAsset<WaveModifierSettings>(ModifierBase + index);
    modifier.ModifierType = type;
    modifier.GoldCost = 40;
    modifier.Configuration = AssetRefConfigurationSettings{lockstep::AssetId{ConfigurationBase + index}};
    modifier.Behavior.Tag = "BARRACKSOLDIERS";
    last_ = &modifier;
    const AssetRefWaveModifierSettings ref{lockstep::AssetId{ModifierBase + index}};
    WaveModifierSet().AttackWaveModifiers.push_back(ref);
    return ref;
  }
  void AddPool(const std::string& types) {
    for (const char type : types) AddModifier(type == 'D' ? EWaveModifierType::Defense : EWaveModifierType::Attack);
  }
  static int IndexOf(AssetRefWaveModifierSettings ref) { return static_cast<int>(ref.Id.Value - ModifierBase); }

  WaveModifierManager& Manager(int player) { return F().Entities().Get<WaveModifierManager>(PlayerEntity(player)); }

  std::vector<OfferedOption> Offer(int player) {
    std::vector<OfferedOption> offer;
    const auto list = F().Heap().ResolveList(Manager(player).CurrentWaveModifierOptions.List);
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      const WaveModifierInfo option = list.Get(i);
      EXPECT_EQ(option.Id, i);
      offer.push_back({IndexOf(option.Settings), option.Level, option.GoldCost});
    }
    return offer;
  }
  // The held modifiers as "<index>:<level>", in order of first pick.
  std::vector<std::string> Held(int player) {
    std::vector<std::string> held;
    const auto list = F().Heap().ResolveList(Manager(player).SelectedModifiers);
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      const WaveModifier& modifier = F().Entities().Get<WaveModifier>(list.Get(i));
      held.push_back(std::to_string(IndexOf(modifier.Settings)) + ":" + std::to_string(modifier.Level));
    }
    return held;
  }

  // Player data in tick 1 (not ready): the managers exist, the match has not begun.
  void SetUpPlayers() {
    Start();
    SendPlayerData(0, EmptyData("zero"));
    SendPlayerData(1, EmptyData("one"));
    Step();
  }
  // Puts a held modifier of the player at `level`, as picks would have.
  EntityHandle Hold(int player, AssetRefWaveModifierSettings ref, std::uint8_t level) {
    const auto* settings = Assets().Get<WaveModifierSettings>(ref);
    const EntityHandle entity = WaveModifier::Create(F(), *settings, PlayerIndex::FromIndex(player));
    F().Heap().ResolveList(Manager(player).SelectedModifiers).Add(entity);
    WaveModifier& modifier = F().Entities().Get<WaveModifier>(entity);
    modifier.Level = level;
    modifier.Configure(F(), entity);
    return entity;
  }
  void SetWave(std::int32_t wave) { WaveManager()->CurrentWaveIndex = static_cast<std::int8_t>(wave - 1); }
  void Generate(int player) { Manager(player).GenerateOptions(F(), PlayerEntity(player)); }
  void Select(int player, std::uint8_t option) { Manager(player).SelectModifier(F(), PlayerEntity(player), option); }

  static SelectWaveModifierCommand Pick(std::uint8_t option, int playerField = 0) {
    SelectWaveModifierCommand command;
    command.ModifierId = option;
    command.Player = PlayerIndex::FromIndex(playerField);
    return command;
  }

  // The asset AddModifier made last; editable until Start().
  WaveModifierSettings& LastModifier() { return *last_; }

 private:
  int modifiers_ = 0;
  WaveModifierSettings* last_ = nullptr;
};

// ------------------------------------------------------------------ the golden match

// Five selections of a fixed-seed match, both players, with the picks sent and the time-outs
// taken. The offers pin the order and number of the draws: any change to them changes a line.
TEST_F(WaveModifierSelectionTest, FiveSelectionsOfAFixedSeedOfferTheGoldenOptions) {
  AddPool("AAADADA");
  WaveModifierSet().firstSetNonRandom = true;
  SetWaveCount(6);
  Config().Seed = 20240611;
  StartReadyMatch();

  // Per selection, each player's pick: an option id, or -1 to let the time run out.
  struct Picks {
    int Player0;
    int Player1;
  };
  const std::vector<Picks> picks = {{0, -1}, {1, 7}, {2, 0}, {0, 1}, {0, -1}};
  std::vector<std::string> lines;
  for (std::size_t selection = 0; selection < picks.size(); ++selection) {
    ASSERT_GT(StepUntilState(GS::WaveModifierSelection), 0) << LogText();
    for (int player = 0; player < 2; ++player) {
      std::string line = "S" + std::to_string(selection + 1) + " P" + std::to_string(player) + ":";
      for (const OfferedOption& option : Offer(player)) {
        line += " " + std::to_string(option.Modifier) + ":" + std::to_string(option.Level) + ":" + std::to_string(option.GoldCost);
      }
      line += " t" + std::to_string(Manager(player).CurrentWaveModifierOptions.RandomOption);
      lines.push_back(line);
    }
    const Picks pick = picks[selection];
    // Player 1 names player 0 in its command's Player field: the field is not read.
    if (pick.Player0 >= 0) SendCommand(0, Pick(static_cast<std::uint8_t>(pick.Player0)));
    if (pick.Player1 >= 0) SendCommand(1, Pick(static_cast<std::uint8_t>(pick.Player1), 0));
    ASSERT_GT(StepUntilState(GS::WaveCountdown), 0);
    for (int player = 0; player < 2; ++player) {
      std::string line = "S" + std::to_string(selection + 1) + " P" + std::to_string(player) + " holds";
      for (const std::string& held : Held(player)) line += " " + held;
      line += " gold " + std::to_string(PlayerOf(player)->Gold);
      lines.push_back(line);
    }
  }

  EXPECT_EQ(LogCount("Can't select a free wave modifier"), 0) << "an id past the offer takes the time-out option";
  EXPECT_EQ(LogCount("Timeout for wave modifier selection"), 0) << "every command was its sender's own";

  const std::vector<std::string> golden = {
      // The first set is the head of the pool; player 1 lets its time run out on option 2.
      "S1 P0: 0:1:0 1:1:0 2:1:0 t2",
      "S1 P1: 0:1:0 1:1:0 2:1:0 t2",
      "S1 P0 holds 0:1 gold 100",
      "S1 P1 holds 2:1 gold 100",
      // Wave 1 re-offers a level-1 modifier for sure; player 1's id 7 is refused and its time-out
      // option taken.
      "S2 P0: 0:2:0 3:1:0 4:1:0 t1",
      "S2 P1: 2:2:0 3:1:0 0:1:0 t2",
      "S2 P0 holds 0:1 3:1 gold 100",
      "S2 P1 holds 2:1 0:1 gold 100",
      // Player 0's held Defense modifier 3 is re-offered, so Defense modifier 5 cannot join it.
      "S3 P0: 3:2:0 4:1:0 6:1:0 t2",
      "S3 P1: 2:2:0 3:1:0 6:1:0 t0",
      "S3 P0 holds 0:1 3:1 6:1 gold 100",
      "S3 P1 holds 2:2 0:1 gold 100",
      // Three held: the upgrade-only offer. Player 1's level 2 comes back at the gold level.
      "S4 P0: 0:2:0 3:2:0 6:2:0 t0",
      "S4 P1: 2:3:20 0:2:0 1:1:0 t1",
      "S4 P0 holds 0:2 3:1 6:1 gold 100",
      "S4 P1 holds 2:2 0:2 gold 100",
      // The upgrade to level 3 costs the "gold_cost" of level 2; the time-out skips it.
      "S5 P0: 0:3:20 3:2:0 6:2:0 t2",
      "S5 P1: 2:3:20 3:1:0 6:1:0 t1",
      "S5 P0 holds 0:3 3:1 6:1 gold 80",
      "S5 P1 holds 2:2 0:2 3:1 gold 100",
  };
  EXPECT_EQ(lines, golden) << [&] {
    std::string all;
    for (const auto& line : lines) all += "\"" + line + "\",\n";
    return all;
  }();
}

// ------------------------------------------------------------------ the draw

TEST_F(WaveModifierSelectionTest, TheFirstSetStillConsumesTheDrawsOfTheRandomOne) {
  AddPool("AAAAA");
  SetUpPlayers();
  const lockstep::FrameRandom start = F().Globals().RngSession;
  Generate(0);
  const lockstep::FrameRandom afterRandom = F().Globals().RngSession;
  const std::vector<OfferedOption> randomOffer = Offer(0);

  WaveModifierSet().firstSetNonRandom = true;  // the set is read at every offer
  F().Globals().RngSession = start;
  Generate(0);
  EXPECT_EQ(F().Globals().RngSession.State0, afterRandom.State0);
  EXPECT_EQ(F().Globals().RngSession.State1, afterRandom.State1);
  const std::vector<OfferedOption> first = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
  EXPECT_EQ(Offer(0), first);
  EXPECT_NE(randomOffer, first);
}

TEST_F(WaveModifierSelectionTest, AnOfferNeverHoldsTwoDefenseModifiers) {
  // Two of the four must be left out: taking the last three of a shuffle would often take both
  // Defense modifiers.
  AddPool("DDAA");
  SetUpPlayers();
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    F().Globals().RngSession = lockstep::FrameRandom::FromSeed(seed);
    Generate(0);
    const std::vector<OfferedOption> offer = Offer(0);
    ASSERT_EQ(offer.size(), 3u) << "seed " << seed;
    int defense = 0;
    for (const OfferedOption& option : offer) defense += option.Modifier < 2 ? 1 : 0;
    EXPECT_EQ(defense, 1) << "seed " << seed;
  }
}

TEST_F(WaveModifierSelectionTest, AFullHandWithAModifierAtTheGoldLevelOffersTheOthersThenANewOne) {
  AddPool("AAAAA");
  SetUpPlayers();
  SetWave(3);
  Hold(0, WaveModifierSet().AttackWaveModifiers[0], 1);
  Hold(0, WaveModifierSet().AttackWaveModifiers[1], 3);
  Hold(0, WaveModifierSet().AttackWaveModifiers[2], 2);
  Generate(0);
  const std::vector<OfferedOption> offer = Offer(0);
  ASSERT_EQ(offer.size(), 3u);
  EXPECT_EQ(offer[0], (OfferedOption{0, 2, 0}));
  EXPECT_EQ(offer[1], (OfferedOption{2, 3, 20}));
  EXPECT_TRUE(offer[2] == (OfferedOption{3, 1, 0}) || offer[2] == (OfferedOption{4, 1, 0}));
}

TEST_F(WaveModifierSelectionTest, AHeldModifierThePlayerCannotAffordReturnsOnlyToFillAShortOffer) {
  // Pool of two, one held at level 2 whose next level costs 20 with 5 gold: the re-offer and the
  // upgrade checks refuse it, the pool gives one, the fallback adds it; the offer is short.
  Gameplay().WaveModifiersSettings.ChanceByWave = {ProbabilityByWave{{Percent(100), Percent(100)}}};
  AddPool("AA");
  SetUpPlayers();
  SetWave(1);
  Hold(0, WaveModifierSet().AttackWaveModifiers[0], 2);
  PlayerOf(0)->Gold = 5;
  Generate(0);
  const std::vector<OfferedOption> offer = {{1, 1, 0}, {0, 3, 20}};
  EXPECT_EQ(Offer(0), offer);
  EXPECT_EQ(LogCount("Not enough wave modifiers to generate 3 options"), 1);
  EXPECT_TRUE(Manager(0).WaitingSelection());
  EXPECT_EQ(Manager(0).CurrentWaveModifierOptions.RandomOption, 0);

  Select(0, 1);
  EXPECT_EQ(LogCount("Not enough gold to select wave modifier"), 1);
  EXPECT_TRUE(Manager(0).WaitingSelection());
  EXPECT_EQ(Held(0), (std::vector<std::string>{"0:2"}));
  Select(0, 2);  // past the short offer: the time-out option, which is free
  EXPECT_FALSE(Manager(0).WaitingSelection());
  EXPECT_EQ(Held(0), (std::vector<std::string>{"0:2", "1:1"}));
}

TEST_F(WaveModifierSelectionTest, EmptyChanceTablesReOfferNothing) {
  struct Case {
    const char* Name;
    std::vector<ProbabilityByWave> Table;
    std::int32_t Wave;
  };
  const std::vector<Case> cases = {
      {"no waves", {}, 2},
      {"no levels", {ProbabilityByWave{}}, 1},
      {"before the first wave", {ProbabilityByWave{{Percent(100)}}}, 0},
  };
  for (const Case& c : cases) {
    RulesMatch match;
    match.Gameplay().WaveModifiersSettings.GoldLevel = 3;
    match.Gameplay().WaveModifiersSettings.ChanceByWave = c.Table;
    std::vector<AssetRefWaveModifierSettings> pool;
    for (std::uint64_t i = 0; i < 4; ++i) {
      auto& modifier = match.AddAsset<WaveModifierSettings>(ModifierBase + i);
      modifier.Behavior.Tag = "BARRACKSOLDIERS";
      pool.push_back(AssetRefWaveModifierSettings{modifier.Id});
    }
    match.WaveModifierSet().AttackWaveModifiers = pool;
    match.Start();
    match.SendPlayerData(0, EmptyData());
    match.SendPlayerData(1, EmptyData());
    match.Step();
    match.WaveManager()->CurrentWaveIndex = static_cast<std::int8_t>(c.Wave - 1);
    Frame& frame = match.F();
    const EntityHandle entity = match.PlayerEntity(0);
    auto& manager = frame.Entities().Get<WaveModifierManager>(entity);
    const EntityHandle held = WaveModifier::Create(frame, *match.Assets().Get<WaveModifierSettings>(pool[0]), P0);
    frame.Heap().ResolveList(manager.SelectedModifiers).Add(held);
    frame.Entities().Get<WaveModifier>(held).Level = 1;
    manager.GenerateOptions(frame, entity);
    const auto list = frame.Heap().ResolveList(manager.CurrentWaveModifierOptions.List);
    ASSERT_EQ(list.Count(), 3) << c.Name;
    for (std::int32_t i = 0; i < list.Count(); ++i) EXPECT_NE(list.Get(i).Settings, pool[0]) << c.Name;
  }
}

TEST_F(WaveModifierSelectionTest, ASetEntryWithoutItsAssetIsNeverOffered) {
  WaveModifierSet().AttackWaveModifiers.push_back(AssetRefWaveModifierSettings{lockstep::AssetId{ModifierBase + 99}});
  AddPool("AAA");
  SetUpPlayers();
  const std::vector<OfferedOption> all = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
  for (const bool first : {true, false}) {
    WaveModifierSet().firstSetNonRandom = first;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
      F().Globals().RngSession = lockstep::FrameRandom::FromSeed(seed);
      Generate(0);
      std::vector<OfferedOption> offer = Offer(0);
      std::sort(offer.begin(), offer.end(), [](const auto& a, const auto& b) { return a.Modifier < b.Modifier; });
      EXPECT_EQ(offer, all) << (first ? "first set" : "drawn") << ", seed " << seed;
    }
  }
}

TEST_F(WaveModifierSelectionTest, APlayerWithoutCandidatesIsNotLeftWaiting) {
  SetWaveCount(1);
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::WaveModifierSelection), 0);
  EXPECT_FALSE(Manager(0).WaitingSelection());
  EXPECT_FALSE(Manager(1).WaitingSelection());
  EXPECT_TRUE(Offer(0).empty());
  EXPECT_EQ(LogCount("Not enough wave modifiers to generate 3 options"), 2);
  // Nobody waits: the selection ends on its next tick, without a pick.
  EXPECT_EQ(StepUntilState(GS::WaveCountdown), 1);
  EXPECT_TRUE(Held(0).empty());
  EXPECT_EQ(LogCount("Timeout for wave modifier selection"), 0);
}

TEST_F(WaveModifierSelectionTest, TheTimeOutOptionIsTheFirstFreeOneAtOrAfterARandomStart) {
  struct Case {
    std::vector<std::uint16_t> Costs;
    std::int32_t Start;
    std::uint8_t Expected;
  };
  const std::vector<Case> cases = {
      {{0, 50, 0}, 1, 2},
      {{0, 50, 50}, 1, 0},  // cyclically
      {{0, 0, 0}, 2, 2},
      {{50, 50, 50}, 1, 1},  // none free: the start
  };
  SetUpPlayers();
  for (const Case& c : cases) {
    // A generator whose next draw below 3 is the case's start.
    lockstep::FrameRandom generator;
    for (std::uint64_t seed = 1;; ++seed) {
      generator = lockstep::FrameRandom::FromSeed(seed);
      lockstep::FrameRandom probe = generator;
      if (probe.Next(0, 3) == c.Start) break;
    }
    const auto options = F().Heap().AllocateList<WaveModifierInfo>(3);
    auto list = F().Heap().ResolveList(options);
    for (const std::uint16_t cost : c.Costs) {
      WaveModifierInfo option{};
      option.GoldCost = cost;
      list.Add(option);
    }
    F().Globals().RngSession = generator;
    EXPECT_EQ(WaveModifierManager::GetRandomOption(F(), options), c.Expected) << "start " << c.Start;
    F().Heap().Free(options);
  }
}

// ------------------------------------------------------------------ the picks

TEST_F(WaveModifierSelectionTest, PickingAHeldModifierAgainRaisesItsLevel) {
  Gameplay().WaveModifiersSettings.ChanceByWave = {ProbabilityByWave{{Percent(100)}}};
  AddPool("AAAA");
  WaveModifierSet().firstSetNonRandom = true;
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::WaveModifierSelection), 0);
  SendCommand(0, Pick(1));
  SendCommand(1, Pick(0));
  Step();
  const EntityHandle first = F().Heap().ResolveList(Manager(0).SelectedModifiers).Get(0);

  ASSERT_GT(StepUntilState(GS::WaveModifierSelection), 0);
  ASSERT_EQ(Offer(0).front(), (OfferedOption{1, 2, 0}));  // a sure re-offer
  SendCommand(0, Pick(0));
  SendCommand(1, Pick(0));
  Step();
  EXPECT_EQ(Held(0), (std::vector<std::string>{"1:2"}));
  EXPECT_EQ(F().Heap().ResolveList(Manager(0).SelectedModifiers).Get(0), first);
  EXPECT_EQ(F().Entities().Get<WaveModifier>(first).GoldCost, 20);  // "gold_cost" of level 2

  std::vector<WaveModifierSelectedData> picks;
  for (const auto& event : EventsOf<EventOnWaveModifierSelected>()) {
    if (event.EventData.player == P0) picks.push_back(event.EventData);
  }
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[1].modifierInfo.Id, 1);  // the count of held modifiers, not the option
  EXPECT_EQ(picks[1].modifierInfo.Level, 2);
  EXPECT_EQ(IndexOf(picks[1].modifierInfo.Settings), 1);
}

TEST_F(WaveModifierSelectionTest, PicksAreRefusedWhenNotWaitingOrShortOfGold) {
  Gameplay().WaveModifiersSettings.GoldLevel = 1;  // every option costs gold, new ones their asset's 40
  AddPool("AAA");
  SetUpPlayers();
  PlayerOf(0)->Gold = 39;
  Select(0, 0);
  EXPECT_EQ(LogCount("Timeout for wave modifier selection"), 1);

  Generate(0);
  const std::uint64_t offered = F().Checksum();
  Select(0, 0);
  Select(0, 3);  // past the offer: the time-out option, which costs gold too
  Select(0, 255);
  EXPECT_EQ(LogCount("Not enough gold to select wave modifier"), 1);
  EXPECT_EQ(LogCount("Can't select a free wave modifier"), 2);
  EXPECT_EQ(F().Checksum(), offered);
  EXPECT_TRUE(Manager(0).WaitingSelection());
  Manager(0).OnSelectionEnd(F(), PlayerEntity(0));  // the time-out fails the same way
  EXPECT_EQ(LogCount("Not enough gold to select wave modifier"), 2);
  EXPECT_TRUE(Held(0).empty());
  EXPECT_EQ(PlayerOf(0)->Gold, 39);

  PlayerOf(0)->Gold = 100;
  Select(0, 2);
  EXPECT_EQ(PlayerOf(0)->Gold, 60);
  EXPECT_FALSE(Manager(0).WaitingSelection());
  EXPECT_EQ(Manager(0).CurrentWaveModifierOptions.Selected.Id, 2);

  const EntityHandle stranger = F().Entities().Create();  // an entity without a manager
  const std::uint64_t picked = F().Checksum();
  WaveModifierSystem::ProcessCommand(F(), stranger, 0);
  EXPECT_EQ(LogCount("Wave modifier selection refused: the player has no wave modifier manager"), 1);
  EXPECT_EQ(F().Checksum(), picked);
}

TEST_F(WaveModifierSelectionTest, CommandsCountOnlyDuringTheSelection) {
  AddPool("AAAA");
  WaveModifierSet().firstSetNonRandom = true;
  StartReadyMatch();
  SendCommand(0, Pick(0));  // in Warmup: ignored without a message
  Step();
  ASSERT_GT(StepUntilState(GS::WaveModifierSelection), 0);
  SendCommand(0, Pick(2));
  Step();
  SendCommand(0, Pick(1));  // already picked
  Step();
  EXPECT_EQ(Held(0), (std::vector<std::string>{"2:1"}));
  EXPECT_EQ(LogCount("Timeout for wave modifier selection"), 1);
  EXPECT_EQ(State(), GS::WaveModifierSelection);  // player 1 still waits
}

// ------------------------------------------------------------------ the wave start

TEST_F(WaveModifierSelectionTest, AtAWaveStartEachHeldModifierRunsWithItsPosition) {
  // Three extra-wave modifiers held by player 0: their waves start 0, 3 and 6 s after the start.
  auto& extra = AddAsset<StageWaveSettings>(0x7E57000000003000ull);
  extra.Waves = {WaveSettings{}};
  std::vector<AssetRefWaveModifierSettings> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(AddModifier(EWaveModifierType::Attack));
    LastModifier().Behavior.Tag = "ENQUEUEWAVE";
    LastModifier().Behavior.EnqueueWave.Wave = AssetRefStageWaveSettings{extra.Id};
  }
  SetUpPlayers();
  for (const auto ref : held) Hold(0, ref, 1);
  WaveModifierSystem::OnApplyEffects(F());

  const auto waves = F().Heap().ResolveList(WaveManager()->ExtraWavesPlayer0);
  ASSERT_EQ(waves.Count(), 3);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(waves.Get(i).StartDelayTick, 180 * i);
  lockstep::FrameList<Wave> other;
  if (F().Heap().TryResolve(WaveManager()->ExtraWavesPlayer1, other)) {
    EXPECT_EQ(other.Count(), 0);
  }
}

}  // namespace
}  // namespace sim::rulestest
