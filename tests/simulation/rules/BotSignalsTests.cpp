// What the rules hand to the bot goes through signals: each is raised where the rules' work
// reaches the bot's, with its arguments, and what the bot's handler relies on holds at that moment.
// A recording system stands in for the bot's systems.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/core/Commands.h"
#include "simulation/core/Signals.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using Type = ETutorialCommandType;

constexpr std::uint16_t StageGold = 450;

std::string Text(BotSwitch which) {
  switch (which) {
    case BotSwitch::Towers: return "Towers";
    case BotSwitch::Spells: return "Spells";
    case BotSwitch::Units: return "Units";
  }
  return "?";
}

// Records each signal the rules raise towards the bot, with the facts a handler of it relies on,
// read from the frame as the signal arrives.
class BotStandIn : public ListedSystem,
                   public ISignalDrawBotPlayer,
                   public ISignalSetUpBotReasoning,
                   public ISignalOnPlayerInitialized,
                   public ISignalOnWaveModifierSelectionStart,
                   public ISignalSetBotDisabled,
                   public ISignalRemoveBotUnits {
 public:
  BotStandIn() : ListedSystem("BotStandIn", lockstep::SystemKind::SignalOnly) {}

  std::vector<std::string> Calls;

  void DrawBotPlayer(Frame& f, PlayerIndex player, bool*) override {
    Calls.push_back("DrawBotPlayer(" + std::to_string(player.Index()) + "): " + PlayerFacts(f, player));
  }
  void SetUpBotReasoning(Frame& f, PlayerIndex player, EntityHandle entity) override {
    const bool its = entity == rules::FindPlayerEntity(f, player);
    Calls.push_back("SetUpBotReasoning(" + std::to_string(player.Index()) + (its ? ", its entity): " : ", another entity): ") +
                    PlayerFacts(f, player));
  }
  void OnPlayerInitialized(Frame&, PlayerIndex player, EntityHandle) override {
    Calls.push_back("OnPlayerInitialized(" + std::to_string(player.Index()) + ")");
  }
  void OnWaveModifierSelectionStart(Frame& f) override {
    const Gameplay* gameplay = Gameplay::Instance(f);
    const bool selecting = gameplay != nullptr && gameplay->State == EGameplayState::WaveModifierSelection;
    bool offered = false;
    f.Entities().ForEach<WaveModifierManager>([&](EntityHandle, WaveModifierManager& manager) {
      offered = offered || manager.CurrentWaveModifierOptions.WaitingSelection;
    });
    Calls.push_back(std::string("OnWaveModifierSelectionStart: ") + (selecting ? "selecting" : "not selecting") +
                    (offered ? ", an offer drawn" : ", no offer drawn"));
  }
  void SetBotDisabled(Frame&, BotSwitch which, lockstep::FrameBool disabled) override {
    Calls.push_back("SetBotDisabled(" + Text(which) + (disabled ? ", true)" : ", false)"));
  }
  void RemoveBotUnits(Frame&) override { Calls.push_back("RemoveBotUnits"); }

 private:
  // Ready, bot, the gold (the stage's is applied after the bot's branch), the tower cards (the
  // defaults come after it too), the card manager and whether the frame is verified.
  static std::string PlayerFacts(Frame& f, PlayerIndex player) {
    const Player* component = rules::PlayerOf(f, player);
    if (component == nullptr) return "no player";
    const EntityHandle entity = rules::FindPlayerEntity(f, player);
    std::string facts = component->Init ? "set up" : "not set up";
    facts += component->IsReady ? ", ready" : ", not ready";
    facts += component->IsBot ? ", bot" : ", not bot";
    facts += ", gold " + std::to_string(component->Gold);
    facts += ", " + std::to_string(f.GetPlayerData(player.Index()).Towers.size()) + " towers";
    facts += f.Entities().Has<CardManager>(entity) ? ", cards" : ", no cards";
    facts += f.IsVerified() ? ", verified" : ", predicted";
    return facts;
  }
};

// The match's list with the stand-in in place of the bot's systems.
std::vector<SystemPtr> SystemsWithoutTheBot(std::unique_ptr<BotStandIn> standIn) {
  constexpr std::array<std::string_view, 8> bot = {"BotComponentSystem", "BotTimerSystem",  "AISetupSystem",
                                                   "AIManagerSystem",    "AIBotSystem",     "AIBotUnitSystem",
                                                   "AIWaveManagerSystem", "AIUtilityManagerSystem"};
  std::vector<SystemPtr> systems = SystemSetup::CreateSystems();
  const auto before = systems.size();
  std::erase_if(systems, [&](const SystemPtr& s) { return std::find(bot.begin(), bot.end(), s->Name()) != bot.end(); });
  EXPECT_EQ(before - systems.size(), bot.size()) << "a bot system was renamed";
  systems.push_back(std::move(standIn));
  return systems;
}

constexpr std::uint64_t Modifier = 0x7E57000000003000ull;

void AddTutorial(RulesMatch& m) {
  ComponentPrototypes tutorial;
  tutorial.push_back(std::make_unique<Tutorial_Prototype>());
  m.Map().Entities.push_back(std::move(tutorial));
}

// A match on the fixture's board with the Tutorial, the stage's gold, a first selection offering
// the set's first three modifiers, and the stand-in in place of the bot.
class BotSignalsMatch : public RulesMatch {
 public:
  BotSignalsMatch(bool playVersusBot, bool botVsBot) {
    Config().PlayVersusBot = playVersusBot;
    Config().BotVsBot = botVsBot;
    Stage().OverrideGold = true;
    Stage().StartGold = StageGold;
    AddTutorial(*this);
    for (std::uint64_t i = 0; i < 3; ++i) {
      AddAsset<WaveModifierSettings>(Modifier + i).ModifierType = EWaveModifierType::Attack;
      WaveModifierSet().AttackWaveModifiers.push_back(AssetRefWaveModifierSettings{lockstep::AssetId{Modifier + i}});
    }
    WaveModifierSet().firstSetNonRandom = true;
    auto standIn = std::make_unique<BotStandIn>();
    standIn_ = standIn.get();
    Start(SystemsWithoutTheBot(std::move(standIn)));
  }

  std::vector<std::string>& Calls() { return standIn_->Calls; }

  void SendTutorial(Type type) {
    TutorialCommand command;
    command.Type = static_cast<std::int32_t>(type);
    command.Player = -1;
    SendCommand(0, command);
    Step();
  }
  void SendBotAI(bool disableUnits) {
    TutorialBotAICommand command;
    command.DisableUnitsAI = disableUnits;
    SendCommand(0, command);
    Step();
  }

 private:
  BotStandIn* standIn_ = nullptr;
};

struct SignalCase {
  const char* Name;
  bool PlayVersusBot;
  bool BotVsBot;
  bool SetUpFirst;  // both players set up and ready before the action; its calls are not expected
  std::function<void(BotSignalsMatch&)> Action;
  std::vector<std::string> Expected;
};

TEST(BotSignals, EachIsRaisedWhereTheRulesReachTheBotWithItsArgumentsAndWhatItsHandlerReliesOn) {
  const auto setUp = [](BotSignalsMatch& m) {
    m.SendPlayerData(0, RulesMatch::EmptyData("zero"));
    m.SendPlayerData(1, RulesMatch::EmptyData("one"));
    m.Step();
  };
  const auto tutorial = [](Type type) { return [type](BotSignalsMatch& m) { m.SendTutorial(type); }; };
  const std::vector<SignalCase> cases = {
      // Set-up: the bot's branch comes after the player is ready and before the stage's overrides
      // and the defaults; the reasoning comes after the whole set-up, before its announcement.
      {"a player against the bot", true, false, false, setUp,
       {"OnPlayerInitialized(0)", "DrawBotPlayer(1): set up, ready, bot, gold 100, 0 towers, no cards, verified",
        "SetUpBotReasoning(1, its entity): set up, ready, bot, gold 450, 4 towers, cards, verified",
        "OnPlayerInitialized(1)"}},
      {"bot against bot", false, true, false, setUp,
       {"DrawBotPlayer(0): set up, ready, bot, gold 100, 0 towers, no cards, verified",
        "SetUpBotReasoning(0, its entity): set up, ready, bot, gold 450, 4 towers, cards, verified",
        "OnPlayerInitialized(0)", "DrawBotPlayer(1): set up, ready, bot, gold 100, 0 towers, no cards, verified",
        "SetUpBotReasoning(1, its entity): set up, ready, bot, gold 450, 4 towers, cards, verified",
        "OnPlayerInitialized(1)"}},
      {"two players of one machine without the bot", false, false, false, setUp,
       {"OnPlayerInitialized(0)", "OnPlayerInitialized(1)"}},
      {"the bot set up on a predicted frame", true, false, false,
       [](BotSignalsMatch& m) {
         const auto zero = RuntimePlayer::ToByteArray(RulesMatch::EmptyData("zero"), 4096);
         const auto one = RuntimePlayer::ToByteArray(RulesMatch::EmptyData("one"), 4096);
         const std::array<Frame::PlayerTick, Frame::PlayerCount> ticks = {{{{}, &zero}, {{}, &one}}};
         m.F().Step(ticks, false);
       },
       {"OnPlayerInitialized(0)", "DrawBotPlayer(1): set up, ready, bot, gold 100, 0 towers, no cards, predicted",
        "OnPlayerInitialized(1)"}},
      // The selection start: before any manager draws its offer.
      {"a wave-modifier selection", false, false, true,
       [](BotSignalsMatch& m) { ASSERT_GT(m.StepUntilState(EGameplayState::WaveModifierSelection), 0) << m.LogText(); },
       {"OnWaveModifierSelectionStart: selecting, no offer drawn"}},
      // The tutorial's switches.
      {"DisableTowersAI", true, false, true, tutorial(Type::DisableTowersAI), {"SetBotDisabled(Towers, true)"}},
      {"EnableTowersAI", true, false, true, tutorial(Type::EnableTowersAI), {"SetBotDisabled(Towers, false)"}},
      {"DisableSpellsAI", true, false, true, tutorial(Type::DisableSpellsAI), {"SetBotDisabled(Spells, true)"}},
      {"EnableSpellsAI", true, false, true, tutorial(Type::EnableSpellsAI), {"SetBotDisabled(Spells, false)"}},
      {"DisableUnitsAI", true, false, true, tutorial(Type::DisableUnitsAI), {"SetBotDisabled(Units, true)"}},
      {"EnableUnitsAI", true, false, true, tutorial(Type::EnableUnitsAI), {"SetBotDisabled(Units, false)"}},
      {"a switch in a match of two peers", false, false, true, tutorial(Type::DisableTowersAI), {}},
      {"the bot AI command removing the units' reasoning", true, false, true,
       [](BotSignalsMatch& m) { m.SendBotAI(true); }, {"RemoveBotUnits"}},
      {"the bot AI command keeping it", true, false, true, [](BotSignalsMatch& m) { m.SendBotAI(false); }, {}},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    BotSignalsMatch m(c.PlayVersusBot, c.BotVsBot);
    if (c.SetUpFirst) {
      m.StartReadyMatch();
      m.Calls().clear();
    }
    c.Action(m);
    EXPECT_EQ(m.Calls(), c.Expected);
  }
}

// A signal reaches only enabled systems: every handler of these stays enabled while the rules pause
// all they can (the gameplay group, the state time, the tutorial's pause, the troll time and the
// entities).
TEST(BotSignals, TheirHandlersStayEnabledWhileTheRulesPauseAllTheyCan) {
  RulesMatch m;
  m.Config().PlayVersusBot = true;
  AddTutorial(m);
  m.StartReadyMatch();
  m.G()->PauseStage(m.F());
  m.G()->PauseStateTime(m.F());
  m.G()->TutorialPause(m.F());
  for (const Type type : {Type::DisableTrollTime, Type::DisableEntities}) {
    TutorialCommand command;
    command.Type = static_cast<std::int32_t>(type);
    m.SendCommand(0, command);
    m.Step();
  }
  ASSERT_FALSE(m.F().IsSystemEnabledInHierarchy(m.Context().Systems().IndexOf("WaveManagerSystem"))) << "paused";

  const auto expectEnabled = [&]<typename I>(const char* signal) {
    const auto& handlers = m.Context().Signals().Of<I>();
    EXPECT_FALSE(handlers.empty()) << signal;
    for (const auto& handler : handlers) {
      EXPECT_TRUE(m.F().IsSystemEnabledInHierarchy(handler.SystemIndex))
          << signal << ": " << m.Context().Systems().At(handler.SystemIndex).Name();
    }
  };
  expectEnabled.operator()<ISignalDrawBotPlayer>("DrawBotPlayer");
  expectEnabled.operator()<ISignalSetUpBotReasoning>("SetUpBotReasoning");
  expectEnabled.operator()<ISignalOnWaveModifierSelectionStart>("OnWaveModifierSelectionStart");
  expectEnabled.operator()<ISignalSetBotDisabled>("SetBotDisabled");
  expectEnabled.operator()<ISignalRemoveBotUnits>("RemoveBotUnits");
}

}  // namespace
}  // namespace sim::rulestest
