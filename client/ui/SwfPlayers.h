#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// What the UI players read of a clip's animation settings asset: per sequence its frames with
// attach points and its named events, times and positions as raw 16.16 fixed point. The layer
// that holds the simulation's settings assets fills it.
struct UiAnimationSettings {
  struct AttachPoint {
    std::int32_t Type = 0;
    std::int64_t X = 0, Y = 0, Z = 0;
  };
  struct Frame {
    std::int64_t Time = 0;
    std::vector<AttachPoint> AttachPoints;
  };
  struct Event {
    std::int64_t Time = 0;
    std::int32_t Name = 0;
  };
  struct Animation {
    std::string Name;
    std::vector<Frame> Frames;
    std::vector<Event> Events;
  };
  std::string swfAsset;
  std::vector<Animation> animations;

  [[nodiscard]] static float ToFloat(std::int64_t raw) { return static_cast<float>(raw) / 65536.0f; }
};

// Plays a named sequence of a vector animation in the UI, once or looped, reports the end of a
// one-shot sequence, can chain a next one, and follows the alpha of its canvas.
class SwfAnimatorUI : public engine::Component {
 public:
  engine::Ref<engine::VectorAnimationPlayer> swfClipController;
  engine::Ref<engine::CanvasRenderer> canvasRenderer;
  bool _ignoreCanvasAlpha = false;

  // A sequence already playing keeps its frame: only the loop mode and the callback change.
  void Play(const std::string& animationName, bool looped, std::function<void(SwfAnimatorUI&)> onCompleted);
  // Stores the next sequence instead of a callback (the stored callback stays).
  void Play(const std::string& animationName, bool looped, const std::string& nextAnimation, bool nextIsLoop);
  void Hide();
  void Stop(bool rewind);
  void ConfigureSwfClip(const std::string& clipAsset);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  // The clip's start, beside the engine's Start hook.
  using engine::Component::Start;
  void Start(const std::string& animationName, bool looped);
  [[nodiscard]] bool OnLastFrame() const;
  std::function<void(SwfAnimatorUI&)> _onAnimationCompleted;
  std::string _nextAnimation;
  bool _nextIsLoop = false;
};

// Follows the sequence a clip plays and, from the clip's animation settings, keeps the current
// attach points and raises the sequence's animation events on time.
class SwfUIAnimation : public engine::Component {
 public:
  static constexpr float DELAY_ON_START = 0.0045f;

  engine::Ref<engine::VectorAnimationPlayer> clip;
  engine::Ref<engine::VectorAnimationPlayer> clipController;
  std::function<void(std::int32_t)> OnEvent;

  [[nodiscard]] const UiAnimationSettings* clipSettings() const { return _animationSettings.get(); }
  // Stores the settings and gives the clip their clip asset.
  void clipSettings(std::shared_ptr<const UiAnimationSettings> settings);
  // The last attach point of that type in the current frame, scaled by the clip; zero when none.
  [[nodiscard]] engine::Vector3 GetAttachPointPosition(std::int32_t type) const;
  void RefreshAttatchPoints() { _attachPoints = GetAttachPointsInTime(_time); }
  [[nodiscard]] const std::vector<UiAnimationSettings::AttachPoint>* GetAttachPointsInTime(float time) const;
  void UpdateEvents(float time);
  [[nodiscard]] bool CheckClipString(const std::string& name) const;
  void SetEndFrame();
  void ResetTime();
  [[nodiscard]] engine::VectorAnimationPlayer* GetClipController() const { return clipController.Get(); }
  [[nodiscard]] float Time() const { return _time; }
  [[nodiscard]] std::optional<std::int32_t> PendingEvent() const;
  [[nodiscard]] const std::string& CurrentSequencePart() const { return _currentClipSequenceSplitted; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  [[nodiscard]] const UiAnimationSettings::Animation* AnimationOf(const std::string& part) const;
  void ConfigureEvent();
  void OnSequenceChanged();
  void OnRewindPlaying();
  std::shared_ptr<const UiAnimationSettings> _animationSettings;
  const std::vector<UiAnimationSettings::AttachPoint>* _attachPoints = nullptr;
  float _time = 0;
  const UiAnimationSettings::Event* _event = nullptr;
  std::string _currentClipSequence;
  std::string _currentClipSequenceSplitted;
};

}  // namespace client
