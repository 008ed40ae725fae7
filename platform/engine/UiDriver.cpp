/*
 * Drives the engine the way a player would: finds scene objects by path, tells whether they can be
 * seen or touched, and feeds fingers and keys to the engine's Input. The gestures run a frame
 * after each input change, while Press and Release leave that to the caller. Frames go through
 * frameStep_, which SetFrameStep can replace. Waits are counted in frames, not seconds, and throw
 * when the limit is reached.
 */
#include "platform/engine/UiDriver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/EventSystem.h"

namespace engine {
namespace {

Vector2 Centre(const SceneObject& o) {
  const Rect r = o.WorldRect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// Multiplies the group alphas up the parent chain: 0.5 inside 0.5 gives 0.25. A group that ignores
// its parents still counts itself before the walk ends; a disabled group is skipped, that flag
// included.
float EffectiveAlpha(const SceneObject& o) {
  float alpha = 1;
  for (const SceneObject* p = &o; p != nullptr; p = p->Parent()) {
    if (const auto* g = p->GetComponent<CanvasGroup>(); g != nullptr && g->Enabled()) {
      alpha *= g->alpha;
      if (g->ignoreParentGroups) break;
    }
  }
  return alpha;
}

}  // namespace

UiDriver::UiDriver(Engine& engine) : engine_(engine), frameStep_([&engine] { engine.RunFrame(); }) {}

UiDriver::UiDriver(Engine& engine, ManualClock& clock)
    : engine_(engine), frameStep_([&engine, &clock] {
        // The clock moves first, so the frame that follows already reads the later time. Both
        // references are captured, so engine and clock must outlive the driver.
        clock.Advance(FrameSeconds);
        engine.RunFrame();
      }) {}

void UiDriver::SetFrameStep(std::function<void()> step) {
  // Refused here because calling an empty function would otherwise throw only at the next Frame.
  if (!step) throw std::invalid_argument("UiDriver: a frame step is required");
  frameStep_ = std::move(step);
}

void UiDriver::Frame() { frameStep_(); }

int UiDriver::RunUntil(std::string_view path, int maxFrames, Await await) {
  const bool visible = await == Await::Visible;
  const std::string what = "'" + std::string(path) + (visible ? "' to be visible" : "' to be active");
  return RunUntil([&] { return visible ? IsVisible(path) : IsActive(path); }, maxFrames, what);
}

int UiDriver::RunUntil(const std::function<bool()>& condition, int maxFrames, std::string_view what) {
  // The condition is tested before each frame and once after the last: a limit of 3 means up to
  // four tests and three frames. A limit of 0 or less tests once and runs nothing.
  for (int frames = 0;; ++frames) {
    if (condition()) return frames;
    if (frames >= maxFrames) break;
    Frame();
  }
  throw std::runtime_error("UiDriver: waited " + std::to_string(std::max(maxFrames, 0)) + " frames for " + std::string(what));
}

void UiDriver::Screenshot(const std::filesystem::path& file) const {
  const Presenter* presenter = engine_.GetPresenter();
  if (presenter == nullptr) throw std::runtime_error("UiDriver: no presenter to take '" + file.string() + "' from");
  if (!presenter->SaveScreenshot(file)) throw std::runtime_error("UiDriver: screenshot '" + file.string() + "' not written");
}

SceneObject* UiDriver::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  // "Canvas/Panel/Ok" splits into the root "Canvas" and the rest "Panel/Ok"; without a slash the
  // root itself is the target.
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  SceneObject* found = nullptr;
  engine_.Scenes().ForEachSceneFast([&](const EngineScene& scene) {
    // The callback cannot end the iteration, so once something is found the remaining scenes are
    // passed over.
    if (found != nullptr || !scene.IsLoaded()) return;
    for (std::size_t i = 0; i < scene.RootCount() && found == nullptr; ++i) {
      SceneObject* root = scene.Root(i);
      if (root->IsDestroyed() || root->Name() != rootName) continue;
      // A root of the right name that lacks the rest of the path leaves found null, and the search
      // goes on to other roots of that name.
      found = rest.empty() ? root : root->Find(rest);
    }
  });
  return found;
}

SceneObject& UiDriver::Require(std::string_view path) const {
  SceneObject* o = Find(path);
  if (o == nullptr) throw std::runtime_error("UiDriver: no object at '" + std::string(path) + "'");
  return *o;
}

bool UiDriver::IsActive(std::string_view path) const {
  const SceneObject* o = Find(path);
  return o != nullptr && o->ActiveInHierarchy();
}

bool UiDriver::IsVisible(std::string_view path) const {
  const SceneObject* o = Find(path);
  if (o == nullptr || !o->ActiveInHierarchy() || EffectiveAlpha(*o) <= 0) return false;
  const Rect r = o->WorldRect();
  const Device& d = engine_.GetDevice();
  // Partial overlap is enough: x = -10 with width 20 counts, but with width 10 the box only
  // touches the edge and does not.
  return r.width > 0 && r.height > 0 && r.x < d.screenWidth && r.y < d.screenHeight && r.x + r.width > 0 && r.y + r.height > 0;
}

bool UiDriver::IsInteractable(std::string_view path) const {
  const SceneObject* o = Find(path);
  if (o == nullptr || !IsVisible(path)) return false;
  const auto* s = o->GetComponent<Selectable>();
  if (s == nullptr || !s->IsActiveAndEnabled() || !s->IsInteractable()) return false;
  const EventSystem* events = EventSystem::Current();
  if (events == nullptr) return false;
  // The topmost graphic at the centre must belong to the object or a descendant, such as a
  // button's label; anything else on top makes the answer false.
  const Graphic* top = events->RaycastTop(Centre(*o));
  for (const SceneObject* p = top != nullptr ? top->Owner() : nullptr; p != nullptr; p = p->Parent()) {
    if (p == o) return true;
  }
  return false;
}

std::string UiDriver::TextOf(std::string_view path) const {
  const SceneObject* o = Find(path);
  // A missing object and one without a Text both read as empty, so an empty result does not prove
  // that the object exists.
  if (o == nullptr) return {};
  const auto* t = o->GetComponentInChildren<Text>(true);
  return t == nullptr ? std::string() : t->ParsedText();
}

void UiDriver::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) Frame();
}

void UiDriver::Pause(int frames) {
  engine_.SetPaused(true);
  try {
    RunFrames(frames);
  } catch (...) {
    // Keeps the pause from outlasting a frame step that throws.
    engine_.SetPaused(false);
    throw;
  }
  engine_.SetPaused(false);
}

void UiDriver::TapAt(Vector2 point) {
  Input& input = engine_.GetInput();
  input.SetFinger(0, true, point);
  Frame();
  // Press and release get a frame each, so the finger is down for one whole frame.
  input.SetFinger(0, false, point);
  Frame();
}

void UiDriver::Tap(std::string_view path) {
  const SceneObject& o = Require(path);
  // Only visibility is required: a disabled or covered control does not throw, and the touch lands
  // on its centre regardless.
  if (!IsVisible(path)) throw std::runtime_error("UiDriver: '" + std::string(path) + "' is not visible");
  TapAt(Centre(o));
}

// The centre is read once, so the finger's path does not follow an object that moves with the
// drag.
void UiDriver::Drag(std::string_view path, Vector2 delta, int frames) { DragAt(Centre(Require(path)), delta, frames); }

void UiDriver::DragAt(Vector2 start, Vector2 delta, int frames, bool hold) {
  if (frames < 1) frames = 1;
  Input& input = engine_.GetInput();
  input.SetFinger(0, true, start);
  Frame();
  for (int i = 1; i <= frames; ++i) {
    // With 4 frames the finger stands at 0.25, 0.5, 0.75 and 1 of the delta; the press and the
    // release add a frame each, six in all.
    const float u = static_cast<float>(i) / static_cast<float>(frames);
    input.SetFinger(0, true, start + delta * u);
    Frame();
  }
  if (hold) {
    Frame();  // the last move reaches the handlers with the finger still down
    return;
  }
  input.SetFinger(0, false, start + delta);
  Frame();
}

void UiDriver::ReleaseHeld() {
  // Lifts finger 0, the one DragAt leaves down when told to hold.
  engine_.GetInput().SetFinger(0, false);
  Frame();
}

void UiDriver::Stroke(int finger, const std::vector<Vector2>& points, int frames) {
  if (points.empty()) throw std::invalid_argument("UiDriver: a stroke needs at least one point");
  if (finger < 0 || finger >= Input::MaxTouches) throw std::invalid_argument("UiDriver: no finger " + std::to_string(finger));
  if (frames < 1) frames = 1;
  // Distance along the path up to each point: (0,0), (3,0), (3,4) give 0, 3, 7. Stepping by
  // distance keeps the finger's speed even however the points are spaced.
  std::vector<float> at(points.size(), 0.0f);
  for (std::size_t i = 1; i < points.size(); ++i) at[i] = at[i - 1] + std::sqrt((points[i] - points[i - 1]).SqrMagnitude());
  const float length = at.back();
  const auto pointAt = [&](float distance) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      // Skips segments that end before the distance; the last one takes whatever is left, so
      // rounding cannot run off the end. In the example, distance 5 falls halfway along the second
      // segment, at (3,2).
      if (distance > at[i] && i + 1 < points.size()) continue;
      const float span = at[i] - at[i - 1];
      // Two equal points in a row have no span; this avoids a division by zero.
      const float u = span > 0 ? std::clamp((distance - at[i - 1]) / span, 0.0f, 1.0f) : 1.0f;
      return points[i - 1] + (points[i] - points[i - 1]) * u;
    }
    // Reached only with a single point, where the finger rests in place for all the frames.
    return points.front();
  };
  Input& input = engine_.GetInput();
  input.SetFinger(finger, true, points.front());
  Frame();
  for (int i = 1; i <= frames; ++i) {
    input.SetFinger(finger, true, pointAt(length * static_cast<float>(i) / static_cast<float>(frames)));
    Frame();
  }
  input.SetFinger(finger, false, points.back());
  Frame();
}

// Runs no frame, so several fingers can be placed before the next one.
void UiDriver::Press(int finger, Vector2 point) { engine_.GetInput().SetFinger(finger, true, point); }

void UiDriver::Release(int finger) { engine_.GetInput().SetFinger(finger, false); }

void UiDriver::PressBack() {
  Input& input = engine_.GetInput();
  input.SetKey(Key::Escape, true);
  Frame();
  input.SetKey(Key::Escape, false);
  Frame();
}

}  // namespace engine
