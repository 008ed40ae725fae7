#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/bot/BotMethods.h"

namespace sim {

class AIFunction;
class Frame;

// The game's fixed-point inputs: each reads one fact of the match, the agent's blackboard or the
// bot's components, and changes nothing. A missing component gives the input's fallback; none
// throws.
namespace BotInputs {
// The largest fixed-point value (raw 2^63 - 1): what an unaffordable or impossible cost reads.
inline constexpr lockstep::FixedPoint Unaffordable = lockstep::FixedPoint::MaxValue();

// The value of an input variant; zero for a variant that is not an input.
[[nodiscard]] lockstep::FixedPoint Execute(Frame& frame, const AIFunction& function, lockstep::EntityHandle entity,
                                           AIContext& context);
[[nodiscard]] bool IsInput(const AIFunction& function);
}  // namespace BotInputs

}  // namespace sim
