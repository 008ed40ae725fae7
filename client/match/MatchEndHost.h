#pragma once

#include <string>

#include "platform/engine/Math.h"

namespace engine {
class Image;
}  // namespace engine

namespace client {

// The medals the client worked out itself at the end of the match.
struct MatchEndMedals {
  bool survivor = false;
  bool unbreakable = false;
  bool conqueror = false;
  bool blitz = false;
  bool slayer = false;
  bool challenger = false;
};

// What the end cinematic and the result screen read of the HUD controller and ask of it; the HUD
// controller implements it and hands itself over when it initialises them.
class IMatchEndHost {
 public:
  virtual ~IMatchEndHost() = default;
  [[nodiscard]] virtual MatchEndMedals Medals() const = 0;
  // The opponent's name as the room or the bot set-up gave it: outside input, shown as literal text.
  [[nodiscard]] virtual std::string OpponentName() const = 0;
  // The world view was frozen into a picture at the end (the main camera draws into a texture).
  [[nodiscard]] virtual bool UseRenderTextureOptimization() const = 0;
  // The HUD view's hide animation.
  virtual void HideHud() = 0;
  // The HUD's hero portrait (showing its alive sprite) and the opponent's portrait; none when the
  // HUD has none.
  [[nodiscard]] virtual engine::Image* HeroPortrait() const = 0;
  [[nodiscard]] virtual std::string HeroPortraitAliveSprite() const = 0;
  [[nodiscard]] virtual engine::Image* OpponentPortrait() const = 0;
  // The tutorial spotlight at a client-space position, with its inner and outer radius.
  virtual void ShowSpotlight(engine::Vector3 position, float innerRadius, float outerRadius) = 0;
};

}  // namespace client
