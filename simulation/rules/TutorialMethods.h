#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;

struct Tutorial;
struct TutorialCommand;

// The Type of a TutorialCommand.
enum class ETutorialCommandType : std::int32_t {
  None = 0,
  PauseStage = 1,
  ResumeStage = 2,
  GiveGold = 3,
  SpawnHero = 4,
  SetMinGold = 5,
  DisableTowersAI = 6,
  EnableTowersAI = 7,
  DisableSpellsAI = 8,
  EnableSpellsAI = 9,
  DisableUnitsAI = 10,
  EnableUnitsAI = 11,
  DisableEndWave = 12,
  EnableEndWave = 13,
  BuffLastCreeps = 14,
  DisableTrollTime = 15,
  BotBuildTower = 16,
  MoveHero = 17,
  PauseStateTime = 18,
  ResumeStateTime = 19,
  DisableOpponent = 20,
  EnableOpponent = 21,
  SkipStateTime = 22,
  DisableEntities = 23,
  EnableEntities = 24,
};

// The tutorial match's steering: the scripted tutorial's commands and the last-creeps buff.
template <>
struct RecordMethods<Tutorial> : RecordSelf<Tutorial> {
  [[nodiscard]] static Tutorial* Instance(Frame& frame);
  // Tutorial commands are carried out only in a match played on one machine (against the bot or
  // bot against bot); in a match of two peers they are refused.
  [[nodiscard]] static bool AcceptsCommands(const Frame& frame);

  void Initialize(Frame& frame);
  // Carries out the tutorial commands of this tick's players.
  void Update(Frame& frame);
  // One command of the sender; types outside the table do nothing.
  void ProcessCommand(Frame& frame, lockstep::PlayerIndex sender, const TutorialCommand& command);
  // Strengthens the creep when the last creeps of the wave are to be buffed.
  void OnWaveCreepSpawned(Frame& frame, lockstep::EntityHandle creep);
};

}  // namespace sim
