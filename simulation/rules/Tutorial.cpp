/*
 * Runs the scripted steps of a tutorial match from the commands players send. Update collects the
 * tick's tutorial commands, refuses them unless the match involves a bot by its configuration, and
 * hands each to ProcessCommand, one switch that changes the Gameplay singleton, the players, the
 * running systems or the bot. Orders about towers, heroes and bot behaviour leave as signals, so
 * the ordinary handlers carry them out. The one state kept in the Tutorial record is
 * BuffLastCreeps, set by a command and read each time a wave creep spawns.
 */
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

using Type = ETutorialCommandType;

// The limit is inclusive: a creep is strengthened with 3 remaining, but not with 4.
constexpr std::int32_t LastCreepEntries = 3;
const FixedPoint LastCreepHealthFactor = FixedPoint::FromInt(20);
const FixedPoint LastCreepDamagePercent = FixedPoint::FromInt(700);

void SetSystemEnabled(Frame& frame, std::string_view name, bool enabled) {
  const std::int32_t index = frame.Context().Systems().IndexOf(name);
  // An unknown name has a negative index and changes nothing, without a log line.
  if (index < 0) return;
  if (enabled) {
    frame.SystemEnable(index);
  } else {
    frame.SystemDisable(index);
  }
}

// Gold in 0..65535 from a fixed-point amount, halves up.
std::int64_t WholeGold(FixedPoint value) { return value.RoundToInt(); }

// f runs during the walk over the store, so it should change fields of the Player only, as its
// callers do, and not add or remove components.
template <typename F>
void ForEachPlayer(Frame& frame, F&& f) {
  frame.Entities().ForEach<Player>([&](EntityHandle, Player& player) { f(player); });
}

void SetEntitiesPaused(Frame& frame, bool paused) {
  SetSystemEnabled(frame, "WaveManagerSystem", !paused);
  // Reaches the components that exist now; one added later keeps its own flag until the next call.
  frame.Entities().ForEach<Movement>([&](EntityHandle, Movement& movement) { movement.IsPaused = paused; });
  frame.Entities().ForEach<Animator>([&](EntityHandle, Animator& animator) { animator.IsPaused = paused; });
}

void SetOpponentDisabled(Frame& frame, bool disabled) {
  Player* opponent = Player::Instance(frame, PlayerIndex::FromIndex(Constants::BotPlayer));
  if (opponent == nullptr) {
    lockstep::Log::Error("Player {0} doesn't exist.", static_cast<int>(Constants::BotPlayer));
    return;
  }
  opponent->IsDisabled = disabled;
}

// The command types that change the Gameplay singleton alone: refused when the match has none.
bool NeedsGameplay(Type type) {
  switch (type) {
    case Type::PauseStage:
    case Type::ResumeStage:
    case Type::SpawnHero:
    case Type::DisableEndWave:
    case Type::EnableEndWave:
    case Type::PauseStateTime:
    case Type::ResumeStateTime:
    case Type::SkipStateTime: return true;
    // DisableTrollTime is left to this branch on purpose of its own test: it can stop its system
    // without a gameplay. A new type whose case uses the gameplay pointer untested must be listed
    // above.
    default: return false;
  }
}

bool IsOwnedBy(Frame& frame, EntityHandle entity, PlayerIndex player) { return EntityExtensions::IsOwnedBy(entity, frame, player); }

// The bot's tower goes only on a holder of the bot.
void BotBuildTower(Frame& frame, const TutorialCommand& command) {
  const PlayerIndex bot = PlayerIndex::FromIndex(Constants::BotPlayer);
  if (!frame.Entities().Has<TowerHolder>(command.Entity) || !IsOwnedBy(frame, command.Entity, bot)) {
    lockstep::Log::Error("Tutorial tower refused: the entity is not a holder of the bot");
    return;
  }
  // An ordinary purchase from here on: the handler still wants the card in the bot's deck, a free
  // and unblocked holder and enough gold.
  frame.Signals().BuyTower(bot, command.Entity, AssetRefTowerSettings{command.AssetRef});
}

// Only a unit of the sender is moved.
void MoveHero(Frame& frame, PlayerIndex sender, const TutorialCommand& command) {
  const GridManager* grid = GridManager::Instance(frame);
  std::uint16_t tile = 0;
  if (grid == nullptr || !grid->TryGetClosestTile(command.Position, tile)) {
    lockstep::Log::Error("Tutorial move refused: no tile of the board under the position");
    return;
  }
  if (!IsOwnedBy(frame, command.Entity, sender)) {
    lockstep::Log::Error("Tutorial move refused: the entity is not a unit of the player");
    return;
  }
  // The position goes out as it was sent, next to the tile found for it; it is not moved to the
  // tile.
  frame.Signals().DragSelectable(command.Entity, command.Position, tile);
}

}  // namespace

Tutorial* RecordMethods<Tutorial>::Instance(Frame& frame) { return frame.Entities().TryGetSingleton<Tutorial>(); }

bool RecordMethods<Tutorial>::AcceptsCommands(const Frame& frame) {
  return frame.Config().PlayVersusBot || frame.Config().BotVsBot;
}

// The only place here that clears the flag: the command sets it, and no command takes it back.
void RecordMethods<Tutorial>::Initialize(Frame&) { Self().BuffLastCreeps = false; }

void RecordMethods<Tutorial>::Update(Frame& frame) {
  struct Request {
    PlayerIndex Sender;
    std::optional<TutorialCommand> Command;
    bool RemoveBotUnits = false;
  };
  // Gathered first: the commands create units and change the players.
  std::vector<Request> requests;
  frame.Entities().ForEach<Player>([&](EntityHandle, Player& player) {
    const int index = player.PlayerRef.Index();
    if (index < 0 || index >= Frame::PlayerCount) return;
    const lockstep::PlayerCommand* command = frame.GetPlayerCommand(index);
    // A player without a command gives a null pointer, which both casts turn into null, so nothing
    // is queued.
    if (const auto* tutorial = dynamic_cast<const TutorialCommand*>(command)) {
      if (tutorial->Type != static_cast<std::int32_t>(Type::None)) {
        requests.push_back({player.PlayerRef, *tutorial});
      } else {
        lockstep::Log::Error("Tutorial command refused: its type is None");
      }
    } else if (const auto* bot = dynamic_cast<const TutorialBotAICommand*>(command)) {
      if (bot->DisableUnitsAI) {
        // The empty Command marks a bot request: the loop below answers it with RemoveBotUnits
        // instead of ProcessCommand.
        requests.push_back({player.PlayerRef, std::nullopt, true});
      } else {
        lockstep::Log::Error("Tutorial bot command refused: it disables nothing");
      }
    }
  });
  if (requests.empty()) return;
  // Tested after the gathering, so a tick without tutorial requests logs no refusal, and a refused
  // one logs a line for each request.
  if (!AcceptsCommands(frame)) {
    for (std::size_t i = 0; i < requests.size(); ++i) {
      lockstep::Log::Error("Tutorial command refused: the match is not played on one machine");
    }
    return;
  }

  for (const Request& request : requests) {
    if (request.Command) {
      // Processing may add components of other kinds, never a Tutorial: this record stays put.
      ProcessCommand(frame, request.Sender, *request.Command);
      continue;
    }
    frame.Signals().RemoveBotUnits();
  }
}

void RecordMethods<Tutorial>::ProcessCommand(Frame& frame, PlayerIndex sender, const TutorialCommand& command) {
  Gameplay* gameplay = Gameplay::Instance(frame);
  const auto type = static_cast<Type>(command.Type);
  // Past this test, the types listed in NeedsGameplay use the pointer without looking at it again.
  if (gameplay == nullptr && NeedsGameplay(type)) {
    lockstep::Log::Error("Tutorial command refused: the match has no gameplay");
    return;
  }
  switch (type) {
    case Type::PauseStage:
      // A second pause would lose the state to return to.
      if (gameplay->State == EGameplayState::TutorialPhasePaused) {
        lockstep::Log::Error("Tutorial pause refused: the stage is paused already");
      } else {
        gameplay->TutorialPause(frame);
      }
      break;
    case Type::ResumeStage:
      // Only a paused stage has an earlier state to go back to.
      if (gameplay->State != EGameplayState::TutorialPhasePaused) {
        lockstep::Log::Error("Tutorial resume refused: the stage is not paused");
      } else {
        gameplay->TutorialResume(frame);
      }
      break;
    case Type::GiveGold: {
      const std::int64_t amount = WholeGold(command.Value);
      // Each player gets the amount; command.Player is not consulted, unlike for SetMinGold.
      ForEachPlayer(frame, [&](Player& player) { player.AddGold(amount); });
      break;
    }
    case Type::SpawnHero: {
      // A position of exactly (0, 0) stands for none given, and the heroes then appear without a
      // chosen place. A value other than zero on either axis, such as (0.5, 0), is taken as a real
      // position.
      const bool atSpawnPoint = command.Position.X.Raw == 0 && command.Position.Y.Raw == 0;
      gameplay->SpawnHeroes(frame, atSpawnPoint ? std::nullopt : std::optional<FixedVector2>(command.Position));
      break;
    }
    case Type::SetMinGold: {
      // Limited before the narrowing: 70000 becomes 65535, where the bare cast would wrap it to
      // 4464.
      const auto minimum = static_cast<std::uint16_t>(std::clamp<std::int64_t>(WholeGold(command.Value), 0, 65535));
      ForEachPlayer(frame, [&](Player& player) {
        // A negative command.Player addresses all players, and 1 only the player with index 1.
        if (command.Player >= 0 && player.PlayerRef.Index() != command.Player) return;
        // Gold is raised and never lowered: with a minimum of 100, 40 becomes 100 and 250 stays.
        if (player.Gold < minimum) player.Gold = minimum;
      });
      break;
    }
    case Type::DisableTowersAI: frame.Signals().SetBotDisabled(BotSwitch::Towers, true); break;
    case Type::EnableTowersAI: frame.Signals().SetBotDisabled(BotSwitch::Towers, false); break;
    case Type::DisableSpellsAI: frame.Signals().SetBotDisabled(BotSwitch::Spells, true); break;
    case Type::EnableSpellsAI: frame.Signals().SetBotDisabled(BotSwitch::Spells, false); break;
    case Type::DisableUnitsAI: frame.Signals().SetBotDisabled(BotSwitch::Units, true); break;
    case Type::EnableUnitsAI: frame.Signals().SetBotDisabled(BotSwitch::Units, false); break;
    case Type::DisableEndWave: gameplay->IsEndWaveDisabled = true; break;
    case Type::EnableEndWave: gameplay->IsEndWaveDisabled = false; break;
    case Type::BuffLastCreeps: Self().BuffLastCreeps = true; break;
    case Type::DisableTrollTime:
      // The system is switched off even when the match has no gameplay to carry the two flags.
      SetSystemEnabled(frame, "EndWaveTimerSystem", false);
      if (gameplay != nullptr) {
        gameplay->IsGoldTimerDisabled = true;
        gameplay->IsEndWaveTimerDisabled = true;
      }
      break;
    case Type::BotBuildTower: BotBuildTower(frame, command); break;
    case Type::MoveHero: MoveHero(frame, sender, command); break;
    case Type::PauseStateTime: gameplay->PauseStateTime(frame); break;
    case Type::ResumeStateTime: gameplay->ResumeStateTime(frame); break;
    case Type::DisableOpponent: SetOpponentDisabled(frame, true); break;
    case Type::EnableOpponent: SetOpponentDisabled(frame, false); break;
    // Only the time is cleared; the state itself is not changed here.
    case Type::SkipStateTime: gameplay->StateTime = FixedPoint::Zero(); break;
    case Type::DisableEntities: SetEntitiesPaused(frame, true); break;
    case Type::EnableEntities: SetEntitiesPaused(frame, false); break;
    case Type::None: break;
    // The cast accepts numbers that are no enumerator, and they end here with the number as it was
    // sent.
    default: lockstep::Log::Error("Tutorial command refused: unknown type {0}", command.Type); break;
  }
}

void RecordMethods<Tutorial>::OnWaveCreepSpawned(Frame& frame, EntityHandle creep) {
  if (!Self().BuffLastCreeps) return;
  auto& store = frame.Entities();
  const Owner* owner = store.TryGet<Owner>(creep);
  // Only a creep known to be the bot's is left out; one without an Owner goes on to the tests
  // below.
  if (owner != nullptr && owner->Player.Index() == Constants::BotPlayer) return;
  const WaveManager* waves = rules::WaveManagerOf(frame);
  if (waves == nullptr || waves->GetRemainingWaveCreeps(frame) > LastCreepEntries) return;
  Health* health = store.TryGet<Health>(creep);
  UnitStats* stats = store.TryGet<UnitStats>(creep);
  // Both components are required before either is changed, so a creep never gets the health
  // without the damage.
  if (health == nullptr || stats == nullptr) return;
  // Both values grow by the same factor, which keeps their ratio: 40 of 50 becomes 800 of 1000.
  health->CurrentHealth = health->CurrentHealth * LastCreepHealthFactor;
  health->MaxHealth = health->MaxHealth * LastCreepHealthFactor;
  stats->AddModifier(frame, EStatType::Damage, EntityHandle::None, FixedPoint::Zero(), LastCreepDamagePercent);
}

}  // namespace sim
