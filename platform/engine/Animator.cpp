/*
 * Turns authored states into clips on first lookup, then moves one clip's clock on each frame and
 * calls the event receivers on the same object. Animation adds a stop flag and plays the first
 * clip. VectorAnimationPlayer is independent of both: it keeps a clock in seconds, derives frames
 * from the frame rate and calls listener lists. SortingLayers hands out ids from one list shared
 * by the whole program.
 */
#include "platform/engine/Animator.h"

#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace engine {

void Animator::Parse() const {
  // Parsing happens once, so edits to states after the first lookup have no effect. It also means
  // the pointers Clip returns are not invalidated by a later parse.
  if (parsed_) return;
  parsed_ = true;
  clips_.clear();
  for (const auto& s : states) {
    AnimationClip clip;
    clip.name = s.value("name", std::string());
    clip.length = s.value("length", 0.0f);
    clip.loop = s.value("loop", false);
    if (s.contains("events")) {
      for (const auto& e : s["events"]) clip.events.push_back({e.value("time", 0.0f), e.value("function", std::string())});
    }
    clips_.push_back(std::move(clip));
  }
}

const AnimationClip* Animator::Clip(const std::string& state) const {
  Parse();
  for (const auto& c : clips_) {
    if (c.name == state) return &c;
  }
  return nullptr;
}

bool Animator::HasState(const std::string& state) const { return Clip(state) != nullptr; }

void Animator::Awake() {
  // A state already started before Awake is kept.
  if (!defaultState.empty() && current_.empty()) Play(defaultState);
}

void Animator::Play(const std::string& state, float normalizedTime) {
  const AnimationClip* clip = Clip(state);
  if (clip == nullptr) {
    Logger::LogWarning("Animator has no state '" + state + "'");
    return;
  }
  current_ = state;
  // A fraction of the length: 0.5 of a 0.25 second clip starts at 0.125.
  time_ = clip->length * normalizedTime;
  // Lets the next Advance include events lying exactly on the start time, which its window would
  // otherwise leave out.
  firstStep_ = true;
}

float Animator::NormalizedTime() const {
  const AnimationClip* clip = Clip(current_);
  return clip == nullptr || clip->length <= 0 ? 1.0f : time_ / clip->length;
}

bool Animator::IsPlaying() const {
  const AnimationClip* clip = Clip(current_);
  // The first-step flag makes a zero-length clip count as playing until Advance has run once.
  return clip != nullptr && (clip->loop || time_ < clip->length || firstStep_);
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}
float Animator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}
int Animator::GetInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

void Animator::Fire(const std::string& function) {
  SceneObject* o = Owner();
  // Indexes and rereads the count on each pass, so no iterator is held across a receiver call.
  for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
    Component* c = o->ComponentAt(i);
    if (c->IsDestroyed() || !c->Enabled()) continue;
    if (auto* r = dynamic_cast<IAnimationEventReceiver*>(c)) r->OnAnimationEvent(function);
  }
}

void Animator::Advance(float seconds) {
  const AnimationClip* clip = Clip(current_);
  if (clip == nullptr) return;
  const std::string state = current_;
  const float from = time_;
  const bool inclusive = firstStep_;
  firstStep_ = false;
  // A finished clip fires nothing more, but one started right at its end still gets a single step.
  if (!clip->loop && from >= clip->length && !inclusive) return;
  float to = from + seconds * speed;
  // With length 0.25, time 0.2 and a step of 0.1, the clock stops at 0.25; an event at 0.25 fires
  // now and the next call returns early.
  if (!clip->loop && to > clip->length) to = clip->length;
  time_ = to;
  // Copy: a receiver may play another state or destroy the object.
  const std::vector<AnimationEvent> events = clip->events;
  for (const auto& e : events) {
    const bool passed = clip->loop && clip->length > 0
                            ? false
                            : (inclusive ? e.time >= from : e.time > from) && e.time <= to;
    if (passed) Fire(e.function);
    // Going on after a receiver switched state would fire the old clip's events and could wrap the
    // new state's time.
    if (current_ != state || IsDestroyed()) return;
  }
  if (clip->loop && clip->length > 0) {
    for (const auto& e : events) {
      const float a = std::fmod(from, clip->length), b = a + (to - from);
      if ((inclusive ? e.time >= a : e.time > a) && e.time <= b) Fire(e.function);
      if (current_ != state || IsDestroyed()) return;
    }
    time_ = std::fmod(time_, clip->length);
  }
}

void Animator::Update() { Advance(Engine::Get().GetTime().DeltaTime()); }

void Animation::Play() {
  // Needed here because clips_ is read directly, before any lookup has had to parse it.
  Parse();
  if (clips_.empty()) {
    Logger::LogWarning("Animation has no clip");
    return;
  }
  stopped_ = false;
  Animator::Play(clips_.front().name);
}

void Animation::OnEnable() {
  if (playAutomatically) Play();
}

void Animation::Update() {
  // Stopping only freezes the clock: state and time stay until Play starts the first clip again.
  if (!stopped_) Animator::Update();
}

void VectorAnimationPlayer::Raise(const std::vector<std::function<void()>>& listeners) {
  // Copied: a listener may add or remove listeners.
  const auto copy = listeners;
  for (const auto& l : copy) {
    if (l) l();
  }
}

void VectorAnimationPlayer::Play(const std::string& sequenceName) {
  // Compared before sequence is overwritten, or a new name would look like a rewind.
  const bool changed = !sequenceName.empty() && sequenceName != sequence;
  if (!sequenceName.empty()) sequence = sequenceName;
  time_ = 0;
  playing_ = true;
  Raise(changed ? onSequenceChanged : onRewindPlaying);
}

void VectorAnimationPlayer::Stop(bool rewind) {
  playing_ = false;
  if (rewind) time_ = 0;
}

namespace {
std::vector<std::string>& LayerNames() {
  static std::vector<std::string> names{SortingLayers::Default};
  return names;
}
}  // namespace

int SortingLayers::NameToID(const std::string& name) {
  std::vector<std::string>& names = LayerNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  // Names are only appended, so ids already handed out keep their meaning.
  names.push_back(name);
  return static_cast<int>(names.size() - 1);
}

std::string SortingLayers::IDToName(int id) {
  const std::vector<std::string>& names = LayerNames();
  return id >= 0 && static_cast<std::size_t>(id) < names.size() ? names[static_cast<std::size_t>(id)] : std::string();
}

void VectorAnimationPlayer::SetCurrentFrame(int frame) {
  const int frames = FrameCount();
  // With 20 frames, 25 becomes 19. With no frames this gives -1, which the next check turns into
  // 0.
  if (frame >= frames) frame = frames - 1;
  if (frame < 0 || frameRate <= 0) frame = 0;
  time_ = frameRate > 0 ? static_cast<float>(frame) / frameRate : 0;
}

int VectorAnimationPlayer::FrameCount() const {
  if (sequences.is_object()) {
    if (auto it = sequences.find(sequence); it != sequences.end() && it->is_number_integer()) return it->get<int>();
  }
  return frameCount;
}

int VectorAnimationPlayer::CurrentFrame() const {
  const int frames = FrameCount();
  if (frames <= 0) return 0;
  // A frame set by SetCurrentFrame reads back as itself despite the float round trip.
  const int frame = static_cast<int>(time_ * frameRate + 1e-4f);
  // A finished play rests at its full duration, which works out one past the end: 20 frames read
  // back as 19.
  return frame >= frames ? frames - 1 : frame;
}

void VectorAnimationPlayer::GotoEndFrame() {
  const int frames = FrameCount();
  time_ = frames > 0 && frameRate > 0 ? static_cast<float>(frames - 1) / frameRate : 0;
}

void VectorAnimationPlayer::Update() {
  if (!playing_) return;
  time_ += Engine::Get().GetTime().DeltaTime() * speed;
  const float duration = Duration();
  if (time_ < duration) return;
  // The duration test keeps the subtraction below from looping forever on zero.
  if (loop && duration > 0) {
    while (time_ >= duration) time_ -= duration;
    // Raised once per update, however many times the clock wrapped.
    Raise(onRewindPlaying);
    return;
  }
  // Time and flag are settled before listeners run, so one that calls Play again is not undone.
  time_ = duration;
  playing_ = false;
  Raise(onComplete);
}

}  // namespace engine
