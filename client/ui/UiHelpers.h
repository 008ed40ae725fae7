#pragma once

#include <functional>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/FixedVector.h"

namespace client {

namespace Vector2Extensions {
[[nodiscard]] engine::Vector3 ToVector3(engine::Vector2 v);
[[nodiscard]] engine::Vector2 Abs(engine::Vector2 v);
[[nodiscard]] engine::Vector2 Scale(engine::Vector2 v, float s);
// Degrees from +x, 0 to 360 counter-clockwise; 0 for a vector shorter than 1e-15.
[[nodiscard]] float Angle(engine::Vector2 v);
// atan2(y, x) in radians.
[[nodiscard]] float CCPToAngle(engine::Vector2 v);
[[nodiscard]] engine::Vector2 Rotate(engine::Vector2 v, float radians);
// A point at exactly that distance, in a direction drawn from the engine's generator.
[[nodiscard]] engine::Vector2 RandomInRange(engine::Vector2 v, float range);
// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
[[nodiscard]] engine::Vector2 RoundCoordinates(engine::Vector2 v);
// The nearest point of the segment.
[[nodiscard]] engine::Vector2 ProjectPointLine(engine::Vector2 point, engine::Vector2 lineStart, engine::Vector2 lineEnd);
}  // namespace Vector2Extensions

namespace Vector3Extensions {
[[nodiscard]] engine::Vector2 ToVector2(engine::Vector3 v);
[[nodiscard]] engine::Vector3 SetZ(engine::Vector3 v, float z);
[[nodiscard]] engine::Vector3 Abs(engine::Vector3 v);
[[nodiscard]] engine::Vector3 RoundCoordinates(engine::Vector3 v);
[[nodiscard]] engine::Vector3 SetFromVector2(engine::Vector3 v, engine::Vector2 u);
// A height folded into the board's y.
[[nodiscard]] engine::Vector3 ProjectFrom3d(engine::Vector3 v);
[[nodiscard]] engine::Vector3 GetGroundPosition(engine::Vector3 v);
}  // namespace Vector3Extensions

namespace ColorExtensions {
[[nodiscard]] engine::Color WithR(engine::Color c, float value);
[[nodiscard]] engine::Color WithG(engine::Color c, float value);
[[nodiscard]] engine::Color WithB(engine::Color c, float value);
[[nodiscard]] engine::Color WithA(engine::Color c, float value);
[[nodiscard]] engine::Color WithRGB(engine::Color c, engine::Color other);
[[nodiscard]] engine::Color Lerp(engine::Color a, engine::Color b, float t);
[[nodiscard]] engine::Color ColorFromIntValues(int r, int g, int b);
[[nodiscard]] engine::Color ColorFromIntValues(int r, int g, int b, int a);
}  // namespace ColorExtensions

// The local player of the running match, as the in-match client's entity views know it. The
// match client installs its look-up; until then the local player is player 0.
class MatchLocalPlayer {
 public:
  static void InstallLocalPlayer(std::function<int()> localPlayer);
  [[nodiscard]] static int LocalPlayer();
};

namespace Utils::FixedVector3Extensions {
// (x, y + s * z), s = 1 for local player 0 and -1 otherwise: the height folded into the board
// from the local player's side. Fixed point throughout.
[[nodiscard]] lockstep::FixedVector2 ProjectFrom3d(const lockstep::FixedVector3& v);
}  // namespace Utils::FixedVector3Extensions

namespace UIUtils {
// The element's rectangle on screen, origin at its on-screen minimum corner even when mirrored.
[[nodiscard]] engine::Rect GetWorldRect(const engine::SceneObject& element);
}  // namespace UIUtils

namespace ScreenUtils {
[[nodiscard]] bool IsLandscape();
// Landscape, or a portrait shape no taller than 3:2.
[[nodiscard]] bool IsIPad();
// Portrait no taller than 16:9.
[[nodiscard]] bool Is169();
}  // namespace ScreenUtils

namespace RichTextUtils {
// Destroys text sub-meshes left at the root of a scene without their text; a failure is logged
// and the quit goes on.
void PreventCrashOnAppQuit();
}  // namespace RichTextUtils

}  // namespace client
