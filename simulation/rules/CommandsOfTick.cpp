/*
 * Gives refused player commands their log line. RefuseGameplayCommands goes through the players'
 * commands of the tick, GameplayCommandRefusal picks the opening text for those of the wanted
 * family, and RefuseForState completes it with the state of the match. A command of another family
 * yields null and is passed over in silence.
 */
#include "simulation/rules/CommandsOfTick.h"

#include "platform/lockstep/Log.h"
#include "simulation/core/Commands.h"
#include "simulation/rules/FrameRulesOperations.h"

namespace sim {

namespace {

template <typename C>
bool Is(const lockstep::PlayerCommand& command) {
  // The pointer form of the cast answers a mismatch with null, where the reference form would
  // throw.
  return dynamic_cast<const C*>(&command) != nullptr;
}

}  // namespace

const char* GameplayCommandRefusal(const lockstep::PlayerCommand& command, GameplayCommands family) {
  switch (family) {
    case GameplayCommands::Cards:
      if (Is<UseCardCommand>(command)) return "Card use refused";
      if (Is<UseMercenaryCardCommand>(command)) return "Mercenary card use refused";
      return nullptr;
    case GameplayCommands::Emotes:
      return Is<UseEmoteCommand>(command) ? "Emote use refused" : nullptr;
    case GameplayCommands::Towers:
      if (Is<BuyTowerCommand>(command)) return "Tower purchase refused";
      if (Is<SellTowerCommand>(command)) return "Tower sale refused";
      if (Is<UpgradeTowerCommand>(command)) return "Tower upgrade refused";
      if (Is<UnlockTowerSkillCommand>(command)) return "Tower skill unlock refused";
      if (Is<BuyHolderCommand>(command)) return "Holder purchase refused";
      return nullptr;
    case GameplayCommands::Drags:
      return Is<DragDraggableCommand>(command) ? "Drag refused" : nullptr;
    case GameplayCommands::Taps:
      return Is<TapCommand>(command) ? "Tap refused" : nullptr;
  }
  // Reached only by a value outside the enumerators, as every case above returns.
  return nullptr;
}

void RefuseGameplayCommands(const Frame& frame, GameplayCommands family) {
  for (int index = 0; index < Frame::PlayerCount; ++index) {
    const lockstep::PlayerCommand* command = frame.GetPlayerCommand(index);
    // Must come before the dereference below; a player without a command has nothing to refuse.
    if (command == nullptr) continue;
    if (const char* refusal = GameplayCommandRefusal(*command, family)) RefuseForState(refusal, rules::GameplayOf(frame));
  }
}

void RefuseForState(std::string_view refusal, const Gameplay* gameplay) {
  if (gameplay == nullptr) {
    lockstep::Log::Error("{0}: the match has no gameplay", refusal);
    return;
  }
  // A state without a label is logged as its number: were 7 such a state, a tap would end in "in
  // state 7".
  if (const char* label = GameplayStateLabel(gameplay->State)) {
    lockstep::Log::Error("{0}: the match takes no such command in state {1}", refusal, label);
  } else {
    lockstep::Log::Error("{0}: the match takes no such command in state {1}", refusal, static_cast<std::int32_t>(gameplay->State));
  }
}

}  // namespace sim
