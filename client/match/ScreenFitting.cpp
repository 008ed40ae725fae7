/*
 * Fits the HUD and its canvases to the screen's shape. GameHudSafeArea measures the frame left
 * free by the HUD, and its two queries turn the insets from Read into world units for the camera.
 * The other components each act once at load: one picks the canvas scaler's match, one moves a
 * root's anchors inside the device's safe area, and one creates the HUD when no controller exists.
 * Missing objects and empty screens lead to zero sizes, full-screen anchors or no action.
 */
#include "client/match/ScreenFitting.h"

#include <cmath>
#include <vector>

#include "client/match/HudController.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Elements.h"

namespace client {

IHudController* IHudController::Find() {
  // Current may be null when no engine is running, so callers get null instead of a failed lookup.
  engine::Engine* engine = engine::Engine::Current();
  return engine == nullptr ? nullptr : engine->FindObjectOfType<IHudController>();
}

namespace {

engine::Vector2 Abs(engine::Vector2 v) { return {std::abs(v.x), std::abs(v.y)}; }

// A finite value, else 0: a zero screen or rectangle gives no size.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// ---------------------------------------------------------------- GameHudSafeArea

engine::Vector2 GameHudSafeArea::ScreenToWorldScale() {
  const engine::Camera* camera = WorldCamera();
  if (camera == nullptr) return {};
  // Subtracting two projected points cancels the camera's position and leaves the size of one
  // pixel. With 10 world units across 1000 pixels, x is 0.01.
  const engine::Vector3 one = camera->ScreenToWorldPoint({1, 1, 0});
  const engine::Vector3 zero = camera->ScreenToWorldPoint({0, 0, 0});
  return {Finite(one.x - zero.x), Finite(one.y - zero.y)};
}

bool GameHudSafeArea::Read(Insets& insets) const {
  const engine::SceneObject* rect = safeArea.Get();
  if (rect == nullptr) return false;
  const engine::Vector2 anchored{rect->localPosition.x, rect->localPosition.y};
  const engine::Vector2 size = rect->rect.sizeDelta;
  const engine::Vector2 pivot = rect->rect.pivot;
  // Rebuilds the edges from position, size and pivot. With local x -50, sizeDelta.x -300 and pivot
  // 0.5, offsetMin.x is 100 and offsetMax.x is -200, so near is 100 and far is 200 at scale 1.
  const engine::Vector2 offsetMin{anchored.x - size.x * pivot.x, anchored.y - size.y * pivot.y};
  const engine::Vector2 offsetMax{anchored.x + size.x * (1 - pivot.x), anchored.y + size.y * (1 - pivot.y)};
  const engine::Canvas* canvas = nullptr;
  // The controller's canvas comes first, then the rectangle's root canvas. With neither, the
  // rectangle is treated as a screen overlay.
  if (const IHudController* controller = IHudController::Find()) canvas = controller->HudCanvas();
  if (canvas == nullptr) canvas = engine::Canvas::RootCanvasOf(*rect);
  insets.overlay = canvas == nullptr || canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay;
  if (insets.overlay) {
    const engine::Vector3 lossy = rect->LossyScale();
    insets.near = Abs({offsetMin.x * lossy.x, offsetMin.y * lossy.y});
    insets.far = Abs({offsetMax.x * lossy.x, offsetMax.y * lossy.y});
    insets.sizeDelta = size;
    return true;
  }
  // Drawn by a camera or in the world: the world size of one canvas unit per axis.
  const engine::Rect world = UIUtils::GetWorldRect(*rect);
  const engine::Vector2 local = rect->RectSize();
  // An axis of zero length gets scale 0 instead of a division by zero.
  const engine::Vector2 s{local.x != 0 ? world.width / std::abs(local.x) : 0.0f, local.y != 0 ? world.height / std::abs(local.y) : 0.0f};
  insets.near = {s.x * std::abs(offsetMin.x), s.y * std::abs(offsetMin.y)};
  insets.far = {s.x * std::abs(offsetMax.x), s.y * std::abs(offsetMax.y)};
  insets.sizeDelta = {s.x * std::abs(size.x), s.y * std::abs(size.y)};
  return true;
}

engine::Vector2 GameHudSafeArea::GetPositionOffset() const {
  Insets insets;
  if (!Read(insets)) return {};
  // Overlay insets are in pixels and need the camera's scale; the others were already brought to
  // world units by Read. At scale 1, insets of 100 and 200 give (200 - 100) * 0.5 = 50.
  const engine::Vector2 p = insets.overlay ? ScreenToWorldScale() : engine::Vector2{1, 1};
  return {Finite((insets.far.x - insets.near.x) * p.x * 0.5f), Finite((insets.far.y - insets.near.y) * p.y * 0.5f)};
}

engine::Vector3 GameHudSafeArea::GetSize() const {
  Insets insets;
  if (!Read(insets)) return {};
  if (!insets.overlay) return {Finite(insets.sizeDelta.x), Finite(insets.sizeDelta.y), 0};
  const engine::Vector2 p = ScreenToWorldScale();
  // The overlay size is the sum of both insets, 300 for near 100 and far 200, and does not use
  // sizeDelta.
  return {Finite((insets.far.x + insets.near.x) * p.x), Finite((insets.far.y + insets.near.y) * p.y), 0};
}

// ---------------------------------------------------------------- CanvasScalerMatcher

float CanvasScalerMatcher::MatchForScreen() const {
  // The tablet test comes first and so wins over the 16:9 one. An override of 0 counts as set,
  // because only negative values mean none.
  if (ScreenUtils::IsIPad()) return overrideIpadMatch >= 0 ? overrideIpadMatch : IpadMatch;
  if (ScreenUtils::Is169()) return override169Match >= 0 ? override169Match : 0.0f;
  return 0;
}

void CanvasScalerMatcher::Awake() {
  if (auto* scaler = GetComponent<engine::CanvasScaler>()) scaler->matchWidthOrHeight = MatchForScreen();
}

// ---------------------------------------------------------------- NotchSafeAreaAdjust

void NotchSafeAreaAdjust::AnchorsFor(engine::Rect safe, engine::Vector2 screen, engine::Vector2& anchorMin, engine::Vector2& anchorMax) {
  if (screen.x <= 0 || screen.y <= 0) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    return;
  }
  // On a screen 2000 pixels high with a safe area from 100 to 1900, each vertical inset is 0.05 of
  // the height. Times 0.69 that is 0.0345, so the y anchors become 0.0345 and 0.9655.
  anchorMin = {safe.x / screen.x * SafeAreaFactor.x, safe.y / screen.y * SafeAreaFactor.y};
  anchorMax = {1 - (1 - (safe.x + safe.width) / screen.x) * SafeAreaFactor.x, 1 - (1 - (safe.y + safe.height) / screen.y) * SafeAreaFactor.y};
}

void NotchSafeAreaAdjust::Start() {
  engine::SceneObject* root = canvasRoot.Get();
  if (root == nullptr) return;
  const engine::Device& device = engine::Engine::Get().GetDevice();
  const engine::Vector2 screen{static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
  engine::Rect safe = device.safeArea;
  // An empty safe area is replaced by the whole screen, which puts the anchors at 0 and 1.
  if (safe.width <= 0 || safe.height <= 0) safe = {0, 0, screen.x, screen.y};
  AnchorsFor(safe, screen, root->rect.anchorMin, root->rect.anchorMax);
}

// ---------------------------------------------------------------- GameUISpawner

void GameUISpawner::Awake() {
  const engine::SceneObject* templateObject = prefab.Get();
  // A controller that already exists wins, so a scene with its own HUD does not get a second one.
  if (disabled || templateObject == nullptr || IHudController::Find() != nullptr) return;
  engine::Engine::Get().Instantiate(*templateObject, Owner());
}

}  // namespace client
