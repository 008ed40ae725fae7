#pragma once

#include <optional>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/bot/BotMethods.h"
#include "simulation/bot/GeneratedAssets.h"

namespace sim {

class Frame;
struct AIAction_BuyTowerAction;
struct AIAction_BuyTowerSkillAction;
struct AIAction_FleeUnitAction;
struct AIAction_MoveUnitAction;
struct AIAction_ScanPowerAction;
struct AIAction_ScanTowerAction;
struct AIAction_ScanUnitAction;
struct AIAction_UpgradeTowerAction;
struct AIAction_UsePowerAction;
struct AIBlackboardComponent;
struct AIBot;
struct Player;

// The bot's actions. Each acts for the agent `entity` (the bot entity, or a bot unit for the unit
// actions) through the signals a player's commands raise; a missing component or an unmet
// condition ends it silently.

namespace ScanTowerAction {
void Update(Frame& frame, const AIAction_ScanTowerAction& action, lockstep::EntityHandle entity, AIContext& context);
// Scores building, upgrading and skill purchases on every holder of the bot and writes the best
// candidates, with utilities normalised to the largest, to the blackboard.
void ScanTowerActions(Frame& frame, const AIAction_ScanTowerAction& action, lockstep::EntityHandle entity,
                      const AIBot& bot, const Player& player, lockstep::EntityHandle playerEntity);
}  // namespace ScanTowerAction

namespace BuyTowerAction {
// BuyHolder first for a blocked holder, then BuyTower; restarts the build cooldown.
void Update(Frame& frame, const AIAction_BuyTowerAction& action, lockstep::EntityHandle entity, AIContext& context);
}  // namespace BuyTowerAction

namespace UpgradeTowerAction {
void Update(Frame& frame, const AIAction_UpgradeTowerAction& action, lockstep::EntityHandle entity,
            AIContext& context);
}  // namespace UpgradeTowerAction

namespace BuyTowerSkillAction {
void Update(Frame& frame, const AIAction_BuyTowerSkillAction& action, lockstep::EntityHandle entity,
            AIContext& context);
}  // namespace BuyTowerSkillAction

namespace ScanPowerAction {
void Update(Frame& frame, const AIAction_ScanPowerAction& action, lockstep::EntityHandle entity, AIContext& context);
// Scores every path tile for the first ready power and writes the best tile, section and score.
void ScanPowerActions(Frame& frame, const AIAction_ScanPowerAction& action, AIBlackboardComponent& blackboard,
                      AIBot& bot, const Player& player);
}  // namespace ScanPowerAction

namespace UsePowerAction {
// The point of the tile's section, on player 1's mirrored board for player 1.
[[nodiscard]] lockstep::FixedVector2 CastPosition(const GridManager& grid, std::uint16_t tile, AITileDirection section,
                                                  lockstep::PlayerIndex owner);
void Update(Frame& frame, const AIAction_UsePowerAction& action, lockstep::EntityHandle entity, AIContext& context);
}  // namespace UsePowerAction

namespace BuyMercenaryPowerAction {
void Update(Frame& frame, lockstep::EntityHandle entity, AIContext& context);
}  // namespace BuyMercenaryPowerAction

namespace ScanUnitAction {
void Update(Frame& frame, const AIAction_ScanUnitAction& action, lockstep::EntityHandle entity, AIContext& context);
}  // namespace ScanUnitAction

namespace MoveUnitAction {
void Update(Frame& frame, const AIAction_MoveUnitAction& action, lockstep::EntityHandle entity, AIContext& context);
}  // namespace MoveUnitAction

namespace FleeUnitAction {
void Update(Frame& frame, const AIAction_FleeUnitAction& action, lockstep::EntityHandle entity, AIContext& context);
}  // namespace FleeUnitAction

namespace SendEmoteAction {
// One of the eight emote slots, drawn uniformly.
void Update(Frame& frame, lockstep::EntityHandle entity, AIContext& context);
}  // namespace SendEmoteAction

namespace SelectWaveModifierAction {
void Update(Frame& frame, lockstep::EntityHandle entity, AIContext& context);
}  // namespace SelectWaveModifierAction

// The cooldown of a bot difficulty's per-wave table for the owner's current wave; none without a
// difficulty, when the cooldown is not restarted.
[[nodiscard]] std::optional<lockstep::FixedPoint> BotCooldown(Frame& frame, lockstep::PlayerIndex owner,
                                                              std::vector<WaveFPValue> BotDifficulty::*table);
// Sets the bot entity's cooldown from that table; unchanged without a difficulty. A purchase
// restarts it even when the signal's handler then refuses.
void RestartBotCooldown(Frame& frame, lockstep::EntityHandle botEntity, lockstep::PlayerIndex owner,
                        std::vector<WaveFPValue> BotDifficulty::*table, lockstep::FixedPoint AIBot::*cooldown);

}  // namespace sim
