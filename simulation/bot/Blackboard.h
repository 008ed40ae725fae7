#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "simulation/core/GeneratedRecords.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/bot/GeneratedAssets.h"

namespace sim {

// The fixed prefix of the bot framework's log lines.
inline constexpr std::string_view BotLogPrefix = "[Bot AI] ";

namespace AIBlackboardKey {
// The 32-bit key of an entry: the key's UTF-16 code units (up to a zero unit) folded alternately
// into two djb2-xor accumulators, combined as a + b * 1566083941. The same on every device.
[[nodiscard]] std::int32_t Hash(std::string_view key);
}  // namespace AIBlackboardKey

namespace AIBlackboardExtensions {
// Applies the layout's initializer to the component, when the layout names one.
void Initialize(Frame& frame, const AIBlackboard& layout, AIBlackboardComponent& component,
                lockstep::EntityHandle entity);
}  // namespace AIBlackboardExtensions

namespace AIBlackboardInitializerExtensions {
// Rebuilds the component from the initializer's layout, then applies its values and the overrides.
void InitializeBlackboard(Frame& frame, AIBlackboardComponent& component, const AIBlackboardInitializer& initializer,
                          lockstep::EntityHandle entity,
                          std::span<const AIBlackboardInitializer_AIBlackboardInitialValueEntry> overrides = {});
// Writes each value through the member of the stored entry's type; a key the blackboard lacks is
// reported (a warning) when the initializer asks for it.
void ApplyEntries(Frame& frame, AIBlackboardComponent& component, const AIBlackboardInitializer& initializer,
                  std::span<const AIBlackboardInitializer_AIBlackboardInitialValueEntry> entries,
                  lockstep::EntityHandle entity);
}  // namespace AIBlackboardInitializerExtensions

}  // namespace sim
