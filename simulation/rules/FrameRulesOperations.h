#pragma once

// The rules' look-ups and factories on a frame: their settings assets, singletons and players.
// Non-const forms mark what they hand out as reached (so a write through it drops the kind's kept
// checksum hash) and use the frame's caches; const forms only read.

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/Frame.h"

namespace sim {

class GameplaySettings;
class StageSettings;
class TerrainSettings;
struct CardManager;
struct Gameplay;
struct Player;
struct WaveManager;

namespace rules {

// The match's gameplay settings; null when the configuration names none that is loaded.
[[nodiscard]] const GameplaySettings* GameplaySettingsOf(Frame& frame);
[[nodiscard]] const GameplaySettings* GameplaySettingsOf(const Frame& frame);
// The stage settings of the configured map; logs "Stage settings not configured" on a miss.
[[nodiscard]] const StageSettings* StageSettingsOf(Frame& frame);
// The configured terrain, else the stage's; logs "Terrain settings not configured" on a miss (a
// configured but unknown terrain logs nothing).
[[nodiscard]] const TerrainSettings* TerrainSettingsOf(Frame& frame);
// The same answers as the forms above, found again on every call; a miss logs nothing.
[[nodiscard]] const StageSettings* StageSettingsOf(const Frame& frame);
[[nodiscard]] const TerrainSettings* TerrainSettingsOf(const Frame& frame);
// The gameplay settings' generic holder prototype; empty without gameplay settings.
[[nodiscard]] lockstep::EntityPrototypeRef GenericHolder(Frame& frame);

// Singletons and players; null when absent.
[[nodiscard]] Gameplay* GameplayOf(Frame& frame);
[[nodiscard]] const Gameplay* GameplayOf(const Frame& frame);
[[nodiscard]] WaveManager* WaveManagerOf(Frame& frame);
[[nodiscard]] const WaveManager* WaveManagerOf(const Frame& frame);
// The first `Player` component of that player, in entity order.
[[nodiscard]] Player* PlayerOf(Frame& frame, lockstep::PlayerIndex player);
[[nodiscard]] const Player* PlayerOf(const Frame& frame, lockstep::PlayerIndex player);
// The entity of that player's `Player` component; none on a miss.
[[nodiscard]] lockstep::EntityHandle FindPlayerEntity(Frame& frame, lockstep::PlayerIndex player);
[[nodiscard]] lockstep::EntityHandle FindPlayerEntity(const Frame& frame, lockstep::PlayerIndex player);
// The entity of that player's `Player` component; on a miss a new empty entity, on which the
// player's set-up builds.
lockstep::EntityHandle FindOrCreatePlayerEntity(Frame& frame, lockstep::PlayerIndex player);
// The `CardManager` on the player's entity. Throws PlayerNotFoundError without a player.
[[nodiscard]] CardManager* CardManagerOf(Frame& frame, lockstep::PlayerIndex player);
[[nodiscard]] const CardManager* CardManagerOf(const Frame& frame, lockstep::PlayerIndex player);

// A tower holder of the generic holder prototype, owned by the player.
lockstep::EntityHandle CreateHolder(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedVector3 position,
                                    std::uint8_t holderIndex, lockstep::FixedVector2 rallyPoint,
                                    AssetRefAnimationSettings flagAnimations, AssetRefAnimationSettings holderAnimations);

}  // namespace rules

namespace PlayerRefExtensions {
// The first `Player` component (in entity order) of that player. Throws PlayerNotFoundError.
[[nodiscard]] Player& Component(lockstep::PlayerIndex player, Frame& frame);
// The entity carrying that `Player` component. Throws PlayerNotFoundError.
[[nodiscard]] lockstep::EntityHandle Entity(lockstep::PlayerIndex player, Frame& frame);
[[nodiscard]] const Player& Component(lockstep::PlayerIndex player, const Frame& frame);
[[nodiscard]] lockstep::EntityHandle Entity(lockstep::PlayerIndex player, const Frame& frame);
}  // namespace PlayerRefExtensions

}  // namespace sim
