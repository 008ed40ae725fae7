/*
 * Sends emote commands as encoded bytes through a frame step and checks the three places where the
 * outcome shows: the raised event, the EmoteSent signal and the log. The fixture fills an asset
 * database, starts a context with a recording system, the emote manager and the shiny creep
 * manager, and gives two player entities and a match state to the frame. Further tests use the
 * same fixture for shiny creeps: their gold reward, the handover of the mark on a polymorph, and
 * the lifetime of the shared modifier. Tests change settings through the pointer to the stored
 * GameplaySettings, and where the manager's modifier matters they do so before Systems().Init.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/lockstep/BitStream.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/lifecycle/ConfigurationSystem.h"
#include "simulation/rules/CreepShinyManagerSystem.h"
#include "simulation/rules/EmotesManagerSystem.h"
#include "simulation/targeting/ModifierQueries.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

constexpr std::uint64_t GameplayId = 1;
// The fixture stores nine emote assets with consecutive ids, 60 to 68. The missing id 999 and the
// configuration id 70 lie outside that range, so they cannot match one of them.
constexpr std::uint64_t FirstEmoteId = 60;
constexpr std::uint64_t MissingEmoteId = 999;
constexpr std::uint64_t SheepConfigurationId = 70;

struct Sent {
  EntityHandle Entity;
  PlayerIndex Player;
  std::uint8_t Index;
  friend bool operator==(const Sent&, const Sent&) = default;
};

// Keeps each EmoteSent signal in the order received, so a test can compare entity, player and slot
// with what it sent.
class EmoteLog : public ListedSystem, public ISignalEmoteSent {
 public:
  EmoteLog() : ListedSystem("EmoteLog", lockstep::SystemKind::SignalOnly) {}
  void EmoteSent(Frame&, EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t index) override {
    sent.push_back({playerEntity, playerRef, index});
  }
  std::vector<Sent> sent;
};

// Entry i names asset 60 + i, except entry 3, which names 999. Deck(9) is 60, 61, 62, 999, 64 and
// so on up to 68; Deck(2) ends before the bad entry.
std::vector<EmoteInfo> Deck(std::size_t count) {
  std::vector<EmoteInfo> emotes;
  for (std::size_t i = 0; i < count; ++i) {
    emotes.push_back(EmoteInfo{{}, AssetRefEmoteSettings{AssetId{i == 3 ? MissingEmoteId : FirstEmoteId + i}}});
  }
  return emotes;
}

// Player 0 has emotes from a deck whose slot 3 names a missing asset; player 1 has none.
class EmotesTest : public ::testing::Test {
 protected:
  EmotesTest() {
    for (std::uint64_t i = 0; i < 9; ++i) {
      auto emote = std::make_unique<EmoteSettings>();
      emote->Id = AssetId{FirstEmoteId + i};
      assets_.Add(std::move(emote));
    }
    auto gameplay = std::make_unique<GameplaySettings>();
    gameplay->Id = AssetId{GameplayId};
    // Ownership moves to the database on the next line, so the pointer is taken first. The same is
    // done with log_, whose system is then owned by the context. Neither pointer may be used after
    // its owner is gone.
    gameplay_ = gameplay.get();
    assets_.Add(std::move(gameplay));
    RuntimeConfig config;
    config.GameplaySettings = AssetRefGameplaySettings{AssetId{GameplayId}};
    std::vector<SystemPtr> roots;
    auto log = std::make_unique<EmoteLog>();
    log_ = log.get();
    roots.push_back(std::move(log));
    roots.push_back(std::make_unique<EmotesManagerSystem>());
    roots.push_back(std::make_unique<CreepShinyManagerSystem>());
    context_ = std::make_unique<SimulationContext>(config, std::move(roots), 60, &assets_);
    frame_ = std::make_unique<Frame>(*context_);

    auto& store = frame_->Entities();
    player0_ = store.Create();
    store.AddOrGet<Player>(player0_).PlayerRef = Player0;
    // Player 1 gets a Player component but no EmoteManager; one test relies on that refusal and
    // another adds the manager itself.
    store.AddOrGet<EmoteManager>(player0_).Initialize(*frame_, Deck(9), *gameplay_);
    player1_ = store.Create();
    store.AddOrGet<Player>(player1_).PlayerRef = Player1;
    // Emote commands are refused outside the active states, so the singleton has to say Match
    // before the first step.
    store.AddOrGet<Gameplay>(store.Create()).State = EGameplayState::Match;
  }

  std::vector<AssetRefEmoteSettings> Slots(EntityHandle entity) {
    std::vector<AssetRefEmoteSettings> slots;
    // AvailableEmotes is a handle into the frame's heap and must be resolved there. The references
    // are copied out, so the result stays usable when the frame changes.
    const auto list = frame_->Heap().ResolveList(frame_->Entities().Get<EmoteManager>(entity).AvailableEmotes);
    for (std::int32_t i = 0; i < list.Count(); ++i) slots.push_back(list[i].EmoteSettings);
    return slots;
  }

  // One tick in which `player` sends the emote command.
  void StepWithEmote(int player, std::uint8_t index) {
    // The command takes the route of real input: it is encoded with the context's command table,
    // handed over as the bytes of one player's tick, and decoded in Step. The other player's tick
    // stays empty. The `true` marks the tick as verified.
    auto stream = lockstep::BitStream::Writer();
    UseEmoteCommand command;
    command.EmoteIndex = index;
    context_->Commands().WriteCommand(stream, command);
    const std::vector<std::uint8_t> bytes = stream.TakeBytes();
    Frame::PlayerTick ticks[2] = {};
    ticks[player].Command = bytes;
    frame_->Step(ticks, true);
  }

  // EventAs gives null for other kinds of event, which filters them out. Dispatch hands an event
  // over once, so a call returns what was raised since the call before; the slot loop below relies
  // on this when it expects one event per pass.
  std::vector<EventEventCreateEmote> EmoteEvents() {
    std::vector<EventEventCreateEmote> events;
    context_->Events().Dispatch(frame_->Number(), [&](std::int32_t kind, const lockstep::SimulationEvent& e) {
      if (const auto* emote = lockstep::EventAs<EventEventCreateEmote>(kind, e)) events.push_back(*emote);
    });
    return events;
  }

  // Members are destroyed in reverse order, so the frame goes first, then the context, and the
  // database last. The context holds the address of assets_ and the frame is built on the context,
  // so this order must be kept.
  lockstep::AssetDatabase assets_;
  GameplaySettings* gameplay_ = nullptr;
  EmoteLog* log_ = nullptr;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
  EntityHandle player0_{};
  EntityHandle player1_{};
};

TEST_F(EmotesTest, EightSlotsComeFromTheDeckAndAMissingAssetLeavesItsSlotEmpty) {
  std::vector<AssetRefEmoteSettings> expected;
  // The expected ids are 60, 61, 62, 0, 64, 65, 66, 67. The bad entry keeps its place as an empty
  // reference; later emotes do not move up, so a slot number always equals its deck position.
  for (std::uint64_t i = 0; i < 8; ++i) expected.push_back({AssetId{i == 3 ? 0 : FirstEmoteId + i}});
  EXPECT_EQ(Slots(player0_), expected) << "the ninth entry is not used";

  // A short deck fills the rest with empty slots.
  frame_->Entities().AddOrGet<EmoteManager>(player1_).Initialize(*frame_, Deck(2), *gameplay_);
  const std::vector<AssetRefEmoteSettings> slots = Slots(player1_);
  ASSERT_EQ(slots.size(), 8u);
  EXPECT_EQ(slots[1].Id.Value, FirstEmoteId + 1);
  EXPECT_FALSE(slots[2].IsValid());
  EXPECT_FALSE(slots[7].IsValid());
}

TEST_F(EmotesTest, SlotsZeroToSevenAreSentAndBadSlotsAreLoggedAndIgnored) {
  // Index 8 is the first value past the eight slots, and index 3 is the slot left empty by the
  // missing asset.
  for (std::uint8_t index = 0; index <= 8; ++index) {
    SCOPED_TRACE(int{index});
    // The recorder lives as long as the fixture, so it is cleared to keep signals of earlier
    // passes out of this one.
    log_->sent.clear();
    lockstep::LogCapture capture;
    StepWithEmote(0, index);
    const std::vector<EventEventCreateEmote> events = EmoteEvents();
    if (index == 8) {
      ASSERT_EQ(capture.Lines().size(), 1u);
      EXPECT_EQ(capture.Lines()[0].Text, "Out of range emote use request. Index: 8");
    } else if (index == 3) {
      ASSERT_EQ(capture.Lines().size(), 1u);
      EXPECT_EQ(capture.Lines()[0].Text, "Emote use request of an empty slot. Index: 3");
    } else {
      EXPECT_TRUE(capture.Lines().empty());
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].PlayerRef, Player0);
      EXPECT_EQ(events[0].Settings.Id.Value, FirstEmoteId + index);
      EXPECT_EQ(log_->sent, (std::vector<Sent>{{player0_, Player0, index}}));
      // A sent emote is fully checked here; the checks after the branches are for the refused
      // indices.
      continue;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log_->sent.empty());
  }
  EXPECT_EQ(Slots(player0_)[0].Id.Value, FirstEmoteId) << "sending leaves the slot as it was";
  lockstep::LogCapture capture;
  StepWithEmote(0, 200);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Text, "Out of range emote use request. Index: 200");
}

TEST_F(EmotesTest, NoEmoteIsSentByAPlayerWithoutEmotesOrOutsideActiveStates) {
  {
    // The inner block ends this capture before the second one starts, so each sees just the line
    // of its own step.
    lockstep::LogCapture capture;
    StepWithEmote(1, 0);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].Text, "Emote use refused: the player has no emote manager");
  }
  lockstep::LogCapture capture;
  frame_->Entities().GetSingleton<Gameplay>().State = EGameplayState::Warmup;
  StepWithEmote(0, 0);
  EXPECT_TRUE(EmoteEvents().empty());
  EXPECT_TRUE(log_->sent.empty());
  ASSERT_EQ(capture.Lines().size(), 1u) << "outside the active states the command is refused";
  EXPECT_EQ(capture.Lines()[0].Text, "Emote use refused: the match takes no such command in state Warmup");
}

// ---------------------------------------------------------------- shiny creeps

TEST_F(EmotesTest, AShinyCreepTakesTheShinyRewardOfItsLevel) {
  struct Case {
    const char* Configuration;
    // Levels count from 1: level 2 of [12, 20] gives 20.
    std::int32_t Level;
    bool Shiny;
    std::uint16_t Gold;
  };
  // With a shiny mark the reward comes from goldRewardShiny, else from goldReward, else the unit
  // keeps its 3. Without the mark even goldReward is left unread here. The last row shows the
  // limit: 70000.5 does not fit the 16-bit reward and becomes 65535 instead of wrapping round.
  const Case cases[] = {
      {R"({"goldRewardShiny": [12], "goldReward": [5]})", 1, true, 12},
      {R"({"goldReward": [5]})", 1, true, 5},
      {R"({"goldRewardShiny": [12, 20], "goldReward": [5]})", 2, true, 20},
      {R"({"other": [1]})", 1, true, 3},
      {R"({"goldRewardShiny": [12], "goldReward": [5]})", 1, false, 3},
      {R"({"goldRewardShiny": [70000.5]})", 1, true, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Configuration);
    ConfigurationValue configuration;
    authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(c.Configuration), configuration.Dict.Values);
    auto& store = frame_->Entities();
    const EntityHandle creep = store.Create();
    store.AddOrGet<Unit>(creep).GoldReward = 3;
    if (c.Shiny) store.AddOrGet<CreepShiny>(creep);
    ConfigurationSystem::ConfigureShinyGoldReward(*frame_, creep, configuration, c.Level);
    EXPECT_EQ(store.Get<Unit>(creep).GoldReward, c.Gold);
  }
}

// A polymorph's unit takes the replaced creep's shiny mark: the shiny reward of its own
// configuration and the shared modifier; a plain creep's replacement stays plain.
TEST_F(EmotesTest, APolymorphedShinyCreepsReplacementIsShinyWithItsOwnShinyReward) {
  auto sheep = std::make_unique<ConfigurationSettings>();
  sheep->Id = AssetId{SheepConfigurationId};
  authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(R"({"goldRewardShiny": [9], "goldReward": [2]})"),
                                               sheep->Value.Dict.Values);
  assets_.Add(std::move(sheep));
  gameplay_->CreepShinySettings.Modifier.Id = "shiny";
  // Init builds the shared modifier from the settings, so the id has to be set before this call.
  context_->Systems().Init(*frame_);
  for (const bool shiny : {true, false}) {
    SCOPED_TRACE(shiny ? "shiny" : "plain");
    auto& store = frame_->Entities();
    const EntityHandle creep = store.Create();
    store.AddOrGet<Unit>(creep).GoldReward = 3;
    if (shiny) store.AddOrGet<CreepShiny>(creep);
    const EntityHandle replacement = store.Create();
    store.AddOrGet<Owner>(replacement).Player = Player1;
    store.AddOrGet<Unit>(replacement).GoldReward = 3;
    store.AddOrGet<Configuration>(replacement).Settings = AssetRefConfigurationSettings{AssetId{SheepConfigurationId}};
    // The replacement needs an initialised modifier list, since the shiny modifier is added to it
    // by the signal below.
    ModifierUtils::Initialize(*frame_, store.AddOrGet<Modifiers>(replacement));

    frame_->Signals().OnUnitPolymorphed(creep, replacement);
    EXPECT_EQ(store.Has<CreepShiny>(replacement), shiny);
    // The shiny replacement takes 9 from the sheep configuration. The plain one stays at 3, not 2,
    // because the handler does not apply the ordinary goldReward.
    EXPECT_EQ(store.Get<Unit>(replacement).GoldReward, shiny ? 9 : 3);
    EXPECT_EQ(ModifierQueries::HasModifier(*frame_, replacement, Utf8String24::FromString("shiny")), shiny);
    EXPECT_EQ(store.Has<CreepShiny>(creep), shiny) << "the replaced creep keeps its own mark";
  }
}

TEST_F(EmotesTest, TheShinyModifierIsBuiltAtStartAndFreedWithItsSingleton) {
  TargetEffect_Modifier_Prototype& modifier = gameplay_->CreepShinySettings.Modifier;
  modifier.Id = "shiny";
  modifier.VisualEffects.resize(2);
  modifier.shaderEffects = {AssetRefShaderEffectsSettings{AssetId{5}}};
  context_->Systems().Init(*frame_);
  CreepShinyManager* manager = CreepShinyManager::Instance(*frame_);
  ASSERT_NE(manager, nullptr);
  // Copied by value, since `manager` points into a component that is removed below. The copy keeps
  // the two list handles, which are needed afterwards to ask the heap whether the lists still
  // exist.
  const TargetEffect_Modifier built = manager->Modifier;
  EXPECT_EQ(built.Id.ToString(), "shiny");
  EXPECT_EQ(frame_->Heap().ResolveList(built.VisualEffects).Count(), 2);
  EXPECT_EQ(frame_->Heap().ResolveList(built.shaderEffects)[0].Id.Value, 5u);

  EntityHandle entity{};
  ASSERT_NE(frame_->Entities().TryGetSingleton<CreepShinyManager>(&entity), nullptr);
  // Removing the component must also free the lists it owns on the frame's heap. TryResolve
  // returning false for the old handles shows that both are gone.
  frame_->Entities().Remove<CreepShinyManager>(entity);
  lockstep::FrameList<VisualEffectSettings> effects;
  lockstep::FrameList<AssetRefShaderEffectsSettings> shaders;
  EXPECT_FALSE(frame_->Heap().TryResolve(built.VisualEffects, effects));
  EXPECT_FALSE(frame_->Heap().TryResolve(built.shaderEffects, shaders));
}

}  // namespace
}  // namespace sim
