// Commands the match does not take in its current state: each is refused with one line and changes
// nothing, the daily-mission counters included.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "simulation/core/Commands.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using GS = EGameplayState;
using MakeCommand = std::function<std::unique_ptr<lockstep::PlayerCommand>(RulesMatch&)>;

// Wraps a command type in a factory that runs later, because the entities a command refers to
// exist only once its match has been set up. Without a fill function the command keeps its default
// values.
template <typename C>
MakeCommand Make(std::function<void(RulesMatch&, C&)> fill = {}) {
  // Captures the fill function by value, since the factory outlives the call that made it. The
  // returned pointer converts to the base command type through the std::function signature.
  return [fill](RulesMatch& m) {
    auto command = std::make_unique<C>();
    if (fill) fill(m, *command);
    return command;
  };
}

// Each gameplay command names something of player 0's that it could act on, so only the state
// refuses it.
struct Kind {
  const char* Name;
  MakeCommand Command;
  // Only the start of the expected log line; Cases() appends the reason together with the state's
  // name.
  const char* Refusal;
};

// Targeted commands point at player 0's own entity, which exists in every arranged match. It need
// not be a tower or a holder, since the refusal for the state is expected to come first.
std::vector<Kind> GameplayKinds() {
  return {
      {"a card", Make<UseCardCommand>(), "Card use refused"},
      {"a mercenary card", Make<UseMercenaryCardCommand>(), "Mercenary card use refused"},
      {"an emote", Make<UseEmoteCommand>(), "Emote use refused"},
      {"a tower", Make<BuyTowerCommand>([](RulesMatch& m, BuyTowerCommand& c) { c.Holder = m.PlayerEntity(0); }),
       "Tower purchase refused"},
      {"a sale", Make<SellTowerCommand>([](RulesMatch& m, SellTowerCommand& c) { c.Tower = m.PlayerEntity(0); }),
       "Tower sale refused"},
      {"an upgrade", Make<UpgradeTowerCommand>([](RulesMatch& m, UpgradeTowerCommand& c) { c.Tower = m.PlayerEntity(0); }),
       "Tower upgrade refused"},
      {"a skill", Make<UnlockTowerSkillCommand>([](RulesMatch& m, UnlockTowerSkillCommand& c) { c.Tower = m.PlayerEntity(0); }),
       "Tower skill unlock refused"},
      {"a holder", Make<BuyHolderCommand>([](RulesMatch& m, BuyHolderCommand& c) { c.Holder = m.PlayerEntity(0); }),
       "Holder purchase refused"},
      {"a drag", Make<DragDraggableCommand>([](RulesMatch& m, DragDraggableCommand& c) { c.Entity = m.PlayerEntity(0); }),
       "Drag refused"},
      {"a tap", Make<TapCommand>([](RulesMatch& m, TapCommand& c) { c.Entity = m.PlayerEntity(0); }), "Tap refused"},
  };
}

// One row of the test: how to bring a fresh match into position, which command to send and the
// exact line it must log.
struct Case {
  std::string Name;
  std::function<void(RulesMatch&)> Arrange;
  MakeCommand Command;
  std::string Line;  // the one refusal line
};

void ToWarmup(RulesMatch& m) {
  m.StartReadyMatch();
  ASSERT_EQ(m.State(), GS::Warmup);
}
void ToSelection(RulesMatch& m) {
  m.StartReadyMatch();
  ASSERT_GT(m.StepUntilState(GS::WaveModifierSelection), 0);
}
// Writes the end state straight into the running match instead of playing it out. The test copies
// the frame after this, so the copy holds the same state.
void ToMatchEnd(RulesMatch& m) {
  m.StartFirstWave();
  m.G()->State = GS::MatchEnd;
}

// Crosses the ten gameplay commands with three states, adds readiness for each state and a
// wave-modifier pick for two of them, then appends three special cases: 30 + 3 + 2 + 3 = 38.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  const std::pair<const char*, void (*)(RulesMatch&)> states[] = {
      {"Warmup", ToWarmup}, {"WaveModifierSelection", ToSelection}, {"MatchEnd", ToMatchEnd}};
  for (const auto& [state, arrange] : states) {
    // Joined with a refusal this gives, for example, "Card use refused: the match takes no such
    // command in state Warmup". The test compares the whole text, so a change of wording in the
    // log must be made here too.
    const std::string in = std::string(": the match takes no such command in state ") + state;
    for (const Kind& kind : GameplayKinds()) {
      cases.push_back({std::string(kind.Name) + " in " + state, arrange, kind.Command, kind.Refusal + in});
    }
    cases.push_back({std::string("readiness in ") + state, arrange, Make<PlayerReadyCommand>(), "Player ready refused" + in});
    // The selection state is left out because a pick is not expected to be refused there for its
    // state. The conversion to std::string makes this compare text rather than pointers.
    if (std::string(state) != "WaveModifierSelection") {
      cases.push_back({std::string("a wave-modifier pick in ") + state, arrange, Make<SelectWaveModifierCommand>(),
                       "Wave modifier selection refused" + in});
    }
  }
  // Both players send their data but only player 0 reports ready, which keeps the match waiting.
  // The command under test is then a second readiness from the same player, refused for that
  // reason and not for the state.
  cases.push_back({"readiness of a player ready already",
                   [](RulesMatch& m) {
                     m.Start();
                     m.SendPlayerData(0, RulesMatch::EmptyData());
                     m.SendPlayerData(1, RulesMatch::EmptyData());
                     m.Step();
                     m.SendReady(0);
                     m.Step();
                     ASSERT_EQ(m.State(), GS::WaitingForPlayers);
                   },
                   Make<PlayerReadyCommand>(), "Player ready refused: player 0 is ready already"});
  cases.push_back({"a tutorial command on a stage without a tutorial", ToWarmup,
                   Make<TutorialCommand>([](RulesMatch&, TutorialCommand& c) { c.Type = 1; }),
                   "Tutorial command refused: the stage has no tutorial"});
  cases.push_back({"the tutorial's bot command on a stage without a tutorial", ToWarmup,
                   Make<TutorialBotAICommand>([](RulesMatch&, TutorialBotAICommand& c) { c.DisableUnitsAI = true; }),
                   "Tutorial bot command refused: the stage has no tutorial"});
  return cases;
}

// A snapshot of player 0's counters; the defaulted comparison lets the test check all four at
// once.
struct Missions {
  std::uint32_t Build, Upgrade, Skill, Casts;
  bool operator==(const Missions&) const = default;
};

// A player entity without the counters reads as four zeros, so the caller needs no separate case
// for it.
Missions MissionsOf(RulesMatch& m) {
  const DailyMissions* counters = m.F().Entities().TryGet<DailyMissions>(m.PlayerEntity(0));
  if (counters == nullptr) return {};
  return {counters->Towers.BuildCount, counters->Towers.UpgradeCount, counters->Towers.SkillCount, counters->Spells.CastCount};
}

// Counts lines from index from onwards that contain "refused", so lines logged during setup are
// ignored. The last match goes into *last, which stays untouched when there is none.
int RefusalLines(const RulesMatch& m, std::size_t from, std::string* last) {
  int count = 0;
  for (std::size_t i = from; i < m.LogLines().size(); ++i) {
    if (m.LogLines()[i].Text.find("refused") == std::string::npos) continue;
    ++count;
    *last = m.LogLines()[i].Text;
  }
  return count;
}

// Runs every case in a match of its own and compares the result with a copy of the frame that is
// stepped without the command. Comparing with the frame before the step would not work, as a tick
// changes the frame even when nobody acts.
TEST(CommandsOfTick, ACommandTheStateDoesNotTakeIsRefusedWithOneLineAndChangesNothing) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.Name);
    RulesMatch m;
    c.Arrange(m);
    // A fatal assertion inside an arrange function leaves only that function, so it has to be
    // checked for here. Returning also skips the remaining cases.
    if (::testing::Test::HasFatalFailure()) return;
    // Built only after the arrangement, since the factory may ask the match for player 0's entity.
    const auto command = c.Command(m);
    const Missions before = MissionsOf(m);
    // The copy must be taken before the command is sent and then stepped exactly as often as the
    // match, here once, or the checksums would differ for reasons unrelated to the command.
    Frame control(m.F());
    const std::size_t lines = m.LogLines().size();
    m.SendCommand(0, *command);
    m.Step();
    std::string line;
    EXPECT_EQ(RefusalLines(m, lines, &line), 1) << m.LogText();
    EXPECT_EQ(line, c.Line);
    // Value-initialised input for every player, so the control frame sees a tick without commands.
    std::array<Frame::PlayerTick, Frame::PlayerCount> nothing{};
    control.Step(nothing, true);
    EXPECT_EQ(m.F().Checksum(), control.Checksum()) << "the command changed the frame";
    EXPECT_EQ(MissionsOf(m), before);
  }
}

}  // namespace
}  // namespace sim::rulestest
