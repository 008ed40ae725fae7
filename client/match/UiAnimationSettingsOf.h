#pragma once

#include <memory>

#include "client/ui/SwfPlayers.h"
#include "simulation/authoring/engine/EngineAssets.h"

namespace client {

// What a UI clip player reads of an animation settings asset: its clip asset and, per animation,
// its name, frames with attach points and events, times and positions as raw fixed point. An
// asset without settings gives the clip asset and no animations.
[[nodiscard]] std::shared_ptr<const UiAnimationSettings> UiAnimationSettingsOf(const sim::authoring::AnimationSettingsAsset& asset);

// Gives the player the asset's settings (and so its clip asset).
void ConfigureClipSettings(SwfUIAnimation& player, const sim::authoring::AnimationSettingsAsset& asset);

}  // namespace client
