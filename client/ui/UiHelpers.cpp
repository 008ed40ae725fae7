/*
 * Small stateless helpers for vectors, colours, screen shape and screen rectangles, plus two
 * pieces that touch shared state. The local player comes from a replaceable look-up function,
 * which the fixed-point projection reads on each call to choose its direction. The screen tests
 * read the engine's device afresh each time, and the quit helper searches the engine's live
 * objects and destroys some of them.
 */
#include "client/ui/UiHelpers.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <random>
#include <vector>

#include "client/shell/Extensions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/ui/Elements.h"

namespace client {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {
// Degrees per radian: multiply to get degrees, divide to get radians.
constexpr float RadToDeg = 57.29578f;
}

Vector3 Vector2Extensions::ToVector3(Vector2 v) { return {v.x, v.y, 0}; }
Vector2 Vector2Extensions::Abs(Vector2 v) { return {std::abs(v.x), std::abs(v.y)}; }
Vector2 Vector2Extensions::Scale(Vector2 v, float s) { return {v.x * s, v.y * s}; }

// acos covers only 0 to 180, so the sign of y chooses the half: (0, -1) gives acos 90 and returns
// 360 - 90 = 270. The clamp matters because rounding can push the quotient just past 1, where acos
// returns NaN.
float Vector2Extensions::Angle(Vector2 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  const float a = length < 1e-15f ? 0.0f : std::acos(std::clamp(v.x / length, -1.0f, 1.0f)) * RadToDeg;
  return v.y < 0 ? 360 - a : a;
}

float Vector2Extensions::CCPToAngle(Vector2 v) { return std::atan2(v.y, v.x); }

// Turns counter-clockwise with y up: (1, 0) by a quarter turn gives (0, 1).
Vector2 Vector2Extensions::Rotate(Vector2 v, float a) {
  return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}

Vector2 Vector2Extensions::RandomInRange(Vector2 v, float range) {
  // The distribution excludes its upper bound, so the bound is the next float above 360, which
  // lets 360 itself be drawn.
  const float degrees = std::uniform_real_distribution<float>(0.0f, std::nextafter(360.0f, 361.0f))(EngineRandom());
  const float a = degrees / RadToDeg;
  return {v.x + std::cos(a) * range, v.y + std::sin(a) * range};
}

// nearbyint follows the current rounding mode, and halves go to even only in the default one;
// std::round would turn 2.5 into 3.
Vector2 Vector2Extensions::RoundCoordinates(Vector2 v) { return {std::nearbyint(v.x), std::nearbyint(v.y)}; }

Vector2 Vector2Extensions::ProjectPointLine(Vector2 point, Vector2 lineStart, Vector2 lineEnd) {
  Vector2 d = lineEnd - lineStart;
  const float length = std::sqrt(d.SqrMagnitude());
  if (length > 0.000001f) d = d * (1 / length);
  const Vector2 p = point - lineStart;
  // Distance along the unit direction, held within the segment: from (0, 0) to (10, 0), the point
  // (13, 4) gives 13, clamped to 10, so the end point is returned.
  const float k = std::clamp(p.x * d.x + p.y * d.y, 0.0f, length);
  return lineStart + d * k;
}

Vector2 Vector3Extensions::ToVector2(Vector3 v) { return {v.x, v.y}; }
Vector3 Vector3Extensions::SetZ(Vector3 v, float z) { return {v.x, v.y, z}; }
Vector3 Vector3Extensions::Abs(Vector3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }
Vector3 Vector3Extensions::RoundCoordinates(Vector3 v) { return {std::nearbyint(v.x), std::nearbyint(v.y), std::nearbyint(v.z)}; }
Vector3 Vector3Extensions::SetFromVector2(Vector3 v, Vector2 u) { return {u.x, u.y, v.z}; }
// z is added to y and also kept: (2, 3, 4) gives (2, 7, 4).
Vector3 Vector3Extensions::ProjectFrom3d(Vector3 v) { return {v.x, v.y + v.z, v.z}; }
Vector3 Vector3Extensions::GetGroundPosition(Vector3 v) { return {v.x, v.y, 0}; }

Color ColorExtensions::WithR(Color c, float value) { return {value, c.g, c.b, c.a}; }
Color ColorExtensions::WithG(Color c, float value) { return {c.r, value, c.b, c.a}; }
Color ColorExtensions::WithB(Color c, float value) { return {c.r, c.g, value, c.a}; }
Color ColorExtensions::WithA(Color c, float value) { return {c.r, c.g, c.b, value}; }
Color ColorExtensions::WithRGB(Color c, Color other) { return {other.r, other.g, other.b, c.a}; }

Color ColorExtensions::Lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color ColorExtensions::ColorFromIntValues(int r, int g, int b) { return ColorFromIntValues(r, g, b, 255); }

// Maps 0..255 to 0..1 without clamping, so 51 gives 0.2 and 510 gives 2.
Color ColorExtensions::ColorFromIntValues(int r, int g, int b, int a) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
}

namespace {
// A function-local static is built on first use, so a look-up can be installed even during static
// initialisation.
std::function<int()>& LocalPlayerLookUp() {
  static std::function<int()> lookUp;
  return lookUp;
}
}  // namespace

void MatchLocalPlayer::InstallLocalPlayer(std::function<int()> localPlayer) { LocalPlayerLookUp() = std::move(localPlayer); }
// Calling an empty std::function throws, hence the test first.
int MatchLocalPlayer::LocalPlayer() { return LocalPlayerLookUp() ? LocalPlayerLookUp()() : 0; }

// (2, 3, 4) gives (2, 7) for player 0 and (2, -1) for any other.
lockstep::FixedVector2 Utils::FixedVector3Extensions::ProjectFrom3d(const lockstep::FixedVector3& v) {
  const lockstep::FixedPoint s = lockstep::FixedPoint::FromInt(MatchLocalPlayer::LocalPlayer() != 0 ? -1 : 1);
  return {v.X, v.Y + s * v.Z};
}

engine::Rect UIUtils::GetWorldRect(const engine::SceneObject& element) {
  // A negative world scale gives the engine's rectangle a negative extent from its corner;
  // the on-screen minimum corner is then the opposite one.
  const engine::Rect r = element.WorldRect();
  // With x 10 and width -4 the result is x 6 and width 4.
  return {std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), std::abs(r.width), std::abs(r.height)};
}

bool ScreenUtils::IsLandscape() {
  const auto& d = engine::Engine::Get().GetDevice();
  return d.screenWidth > d.screenHeight;
}

bool ScreenUtils::IsIPad() {
  if (IsLandscape()) return true;
  const auto& d = engine::Engine::Get().GetDevice();
  return d.screenWidth > 0 && static_cast<float>(d.screenHeight) / static_cast<float>(d.screenWidth) <= 1.5f;
}

bool ScreenUtils::Is169() {
  if (IsLandscape()) return false;
  const auto& d = engine::Engine::Get().GetDevice();
  // Slightly above 16/9 = 1.7778, so 750x1334 (1.7787) still passes. Squatter portrait shapes that
  // satisfy IsIPad pass too.
  return d.screenWidth > 0 && static_cast<float>(d.screenHeight) / static_cast<float>(d.screenWidth) <= 1.779f;
}

void RichTextUtils::PreventCrashOnAppQuit() {
  try {
    auto& e = engine::Engine::Get();
    std::vector<engine::TextSubMesh*> subMeshes;
    e.FindObjectsOfType(subMeshes, true);
    // Collected first and destroyed afterwards, so the raw pointers being walked stay valid. An
    // object may be listed twice or go with its parent, which is why each Ref is checked again
    // before Destroy.
    std::vector<engine::Ref<engine::SceneObject>> doomed;
    for (engine::TextSubMesh* s : subMeshes) {
      engine::SceneObject* o = s->Owner();
      if (o->Parent() != nullptr) continue;
      std::vector<engine::TextSubMesh*> inside;
      o->GetComponentsInChildren(inside, true);
      for (engine::TextSubMesh* part : inside) doomed.emplace_back(part->Owner());
    }
    for (auto& o : doomed) {
      if (engine::SceneObject* alive = o.Get()) e.Destroy(alive);
    }
  } catch (const std::exception& error) {
    engine::Logger::LogError(error.what());
  }
}

}  // namespace client
