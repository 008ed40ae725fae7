/*
 * Drives vector animations in the UI and turns their playback into callbacks, chained sequences,
 * timed events and attach points. SwfAnimatorUI starts a sequence through its private Start, then
 * checks for the last frame in LateUpdate, where it reports completion, starts a stored next
 * sequence and copies the canvas alpha into the player's tint. SwfUIAnimation keeps its own clock
 * beside the player: sequence changes and rewinds reset it, Update advances it, and the settings
 * are searched by that clock. Both tolerate a missing player, and without settings no event or
 * attach point is found.
 */
#include "client/ui/SwfPlayers.h"

#include "client/shell/ActionExtensions.h"
#include "platform/engine/Engine.h"

namespace client {

namespace {
// The alpha a renderer inherits from the canvas groups above it.
float InheritedAlpha(const engine::SceneObject& o) {
  // Disabled groups are skipped. An enabled group that ignores its parents still contributes its
  // own alpha before the walk ends: 0.5 under a parent's 0.5 gives 0.25, but 0.5 if the lower
  // group ignores parents.
  float alpha = 1;
  for (const engine::SceneObject* p = &o; p != nullptr; p = p->Parent()) {
    if (const auto* g = p->GetComponent<engine::CanvasGroup>(); g != nullptr && g->Enabled()) {
      alpha *= g->alpha;
      if (g->ignoreParentGroups) break;
    }
  }
  return alpha;
}

// The part of a sequence name before the first "_", empty parts skipped.
std::string FirstPart(const std::string& name) {
  // "_idle_loop" finds "_" at 0, moves start to 1 and returns "idle"; "idle" has no "_" and
  // returns whole. A name made up only of "_" returns an empty string.
  std::size_t start = 0;
  while (start < name.size()) {
    const std::size_t end = name.find('_', start);
    if (end != start) return name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end + 1;
  }
  return {};
}

float FrameSeconds() { return engine::Engine::Get().GetTime().DeltaTime(); }
}  // namespace

void SwfAnimatorUI::Awake() {
  if (!swfClipController) swfClipController = Owner()->GetComponentInChildren<engine::VectorAnimationPlayer>(true);
  if (!canvasRenderer) canvasRenderer = GetComponent<engine::CanvasRenderer>();
}

void SwfAnimatorUI::Start(const std::string& animationName, bool looped) {
  engine::VectorAnimationPlayer* player = swfClipController.Get();
  if (player == nullptr) return;
  player->Owner()->SetActive(true);
  // A stopped player is started again even when the sequence name is unchanged; without the
  // IsPlaying test a finished one-shot could not be replayed by name.
  if (!player->IsPlaying() || player->sequence != animationName) player->Play(animationName);
  player->loop = looped;
}

void SwfAnimatorUI::Play(const std::string& animationName, bool looped, std::function<void(SwfAnimatorUI&)> onCompleted) {
  // Stored before Start looks for a player, so it replaces the earlier callback even when nothing
  // can play. A next sequence stored earlier stays queued.
  _onAnimationCompleted = std::move(onCompleted);
  Start(animationName, looped);
}

void SwfAnimatorUI::Play(const std::string& animationName, bool looped, const std::string& nextAnimation, bool nextIsLoop) {
  _nextAnimation = nextAnimation;
  _nextIsLoop = nextIsLoop;
  Start(animationName, looped);
}

bool SwfAnimatorUI::OnLastFrame() const {
  const engine::VectorAnimationPlayer* player = swfClipController.Get();
  // Frame indices count from zero: with 10 frames the last is 9, and 9 + 1 equals 10.
  return player != nullptr && player->CurrentFrame() + 1 == player->FrameCount();
}

void SwfAnimatorUI::LateUpdate() {
  if (_onAnimationCompleted && OnLastFrame()) {
    // Moved out and cleared before the call, because the callback may call Play and store a new
    // one; clearing afterwards would erase it. This also makes it fire once, even for a looped
    // sequence.
    auto callback = std::move(_onAnimationCompleted);
    _onAnimationCompleted = nullptr;
    callback(*this);
  }
  // The last frame is tested again because the callback above may have started another sequence;
  // the queued one then waits for that one to end.
  if (!_nextAnimation.empty() && OnLastFrame()) {
    const std::string next = _nextAnimation;
    const bool loop = _nextIsLoop;
    // Hands over the callback currently stored, so one set during the completion call above
    // survives the chaining and reports the end of the next sequence.
    Play(next, loop, _onAnimationCompleted);
    _nextAnimation.clear();
    _nextIsLoop = false;
  }
  engine::VectorAnimationPlayer* player = swfClipController.Get();
  if (canvasRenderer && player != nullptr && !_ignoreCanvasAlpha) player->tint.a = InheritedAlpha(*canvasRenderer->Owner());
}

void SwfAnimatorUI::Hide() {
  if (engine::VectorAnimationPlayer* player = swfClipController.Get()) player->Owner()->SetActive(false);
}

void SwfAnimatorUI::Stop(bool rewind) {
  if (engine::VectorAnimationPlayer* player = swfClipController.Get()) player->Stop(rewind);
}

void SwfAnimatorUI::ConfigureSwfClip(const std::string& clipAsset) {
  engine::VectorAnimationPlayer* player = swfClipController.Get();
  if (player != nullptr && player->clip != clipAsset) player->clip = clipAsset;
}

void SwfUIAnimation::Awake() {
  // The listeners hold a Ref and test it on each call instead of capturing this, since they are
  // not removed from the players when the component goes away.
  const engine::Ref<SwfUIAnimation> self(this);
  if (engine::VectorAnimationPlayer* c = clip.Get()) {
    c->onSequenceChanged.push_back([self] {
      if (SwfUIAnimation* s = self.Get()) s->OnSequenceChanged();
    });
  }
  if (engine::VectorAnimationPlayer* c = clipController.Get()) {
    c->onRewindPlaying.push_back([self] {
      if (SwfUIAnimation* s = self.Get()) s->OnRewindPlaying();
    });
  }
}

void SwfUIAnimation::clipSettings(std::shared_ptr<const UiAnimationSettings> settings) {
  _animationSettings = std::move(settings);
  if (engine::VectorAnimationPlayer* c = clip.Get(); c != nullptr && _animationSettings) c->clip = _animationSettings->swfAsset;
}

void SwfUIAnimation::OnSequenceChanged() {
  // The clock and the sequence part must both be set before ConfigureEvent, which reads them to
  // choose the event. A 0.02 s frame starts the clock at 0.0245.
  _time = FrameSeconds() + DELAY_ON_START;
  if (const engine::VectorAnimationPlayer* c = clip.Get()) _currentClipSequence = c->sequence;
  _currentClipSequenceSplitted = FirstPart(_currentClipSequence);
  ConfigureEvent();
}

void SwfUIAnimation::OnRewindPlaying() {
  _time = FrameSeconds() + DELAY_ON_START;
  ConfigureEvent();
}

void SwfUIAnimation::ResetTime() { _time = FrameSeconds() + DELAY_ON_START; }

const UiAnimationSettings::Animation* SwfUIAnimation::AnimationOf(const std::string& part) const {
  if (!_animationSettings) return nullptr;
  const UiAnimationSettings::Animation* found = nullptr;
  // With duplicate names the last entry wins. The name is the sequence's first part, so
  // "idle_loop" and "idle_start" share the settings of "idle".
  for (const auto& a : _animationSettings->animations) {
    if (a.Name == part) found = &a;
  }
  return found;
}

void SwfUIAnimation::ConfigureEvent() {
  if (!_animationSettings) return;
  _event = nullptr;
  // With events listed at 0.2 and 0.9 s and the clock at 0.0245, the loop ends on 0.9 and that
  // event becomes pending. Once the clock has passed them all, none is pending.
  const UiAnimationSettings::Animation* animation = AnimationOf(_currentClipSequenceSplitted);
  if (animation == nullptr) return;
  // The last later event, not the next one.
  for (const auto& e : animation->Events) {
    if (UiAnimationSettings::ToFloat(e.Time) > _time) _event = &e;
  }
}

std::optional<std::int32_t> SwfUIAnimation::PendingEvent() const {
  return _event != nullptr ? std::optional<std::int32_t>(_event->Name) : std::nullopt;
}

void SwfUIAnimation::Update() {
  _time += FrameSeconds();
  _attachPoints = GetAttachPointsInTime(_time);
  if (_event != nullptr && _time > UiAnimationSettings::ToFloat(_event->Time)) {
    // Name is copied first because the handler may change the sequence and with it _event.
    // ConfigureEvent then looks past the current time, so the event just raised is not chosen
    // again.
    const std::int32_t name = _event->Name;
    Global::ActionExtensions::SafeInvoke(OnEvent, name);
    ConfigureEvent();
  }
}

const std::vector<UiAnimationSettings::AttachPoint>* SwfUIAnimation::GetAttachPointsInTime(float time) const {
  const UiAnimationSettings::Animation* animation = AnimationOf(_currentClipSequenceSplitted);
  if (animation == nullptr) return nullptr;
  const std::vector<UiAnimationSettings::AttachPoint>* found = nullptr;
  for (const auto& f : animation->Frames) {
    // Relies on frames being listed in ascending time: with frames at 0, 0.1 and 0.2, time 0.15
    // yields the one at 0.1. The comparison is strict, so a frame at 0 needs a time above 0, which
    // DELAY_ON_START provides right after a reset.
    if (UiAnimationSettings::ToFloat(f.Time) < time) found = &f.AttachPoints;
  }
  return found;
}

engine::Vector3 SwfUIAnimation::GetAttachPointPosition(std::int32_t type) const {
  if (_attachPoints == nullptr) return {};
  const UiAnimationSettings::AttachPoint* found = nullptr;
  for (const auto& p : *_attachPoints) {
    if (p.Type == type) found = &p;
  }
  if (found == nullptr) return {};
  const engine::Vector3 scale = clip ? clip->Owner()->localScale : engine::Vector3{1, 1, 1};
  // Z is added to Y as height, and the result stays flat at z 0. Raw X 65536, Y 32768 and Z 65536
  // at scale 2 give (2, 3, 0). The clip's position is not added.
  return {UiAnimationSettings::ToFloat(found->X) * scale.x, (UiAnimationSettings::ToFloat(found->Y) + UiAnimationSettings::ToFloat(found->Z)) * scale.y, 0};
}

// Works from the given time and the clip's present sequence, leaving _time and the pending event
// alone. It raises at most one event per call, the first listed one earlier than time.
void SwfUIAnimation::UpdateEvents(float time) {
  const engine::VectorAnimationPlayer* c = clip.Get();
  if (c == nullptr) return;
  const UiAnimationSettings::Animation* animation = AnimationOf(FirstPart(c->sequence));
  if (animation == nullptr) return;
  for (const auto& e : animation->Events) {
    if (UiAnimationSettings::ToFloat(e.Time) < time) {
      Global::ActionExtensions::SafeInvoke(OnEvent, e.Name);
      return;
    }
  }
}

bool SwfUIAnimation::CheckClipString(const std::string& name) const {
  const engine::VectorAnimationPlayer* c = clipController.Get();
  // Compares the full sequence name, suffix included, unlike the settings lookup.
  return c != nullptr && c->IsPlaying() && c->sequence == name;
}

void SwfUIAnimation::SetEndFrame() {
  if (engine::VectorAnimationPlayer* c = clip.Get()) c->GotoEndFrame();
}

}  // namespace client
