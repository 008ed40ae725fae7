#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

struct AnimationEvent {
  float time = 0;
  std::string function;
};

struct AnimationClip {
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<AnimationEvent> events;
};

// Told of the animation events of an animator on the same object.
struct IAnimationEventReceiver {
  virtual ~IAnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& function) = 0;
};

// States are clips with a length and timed events; one state plays at a time. Parameters are
// stored for the views that read them back. Authored as
//   "states": [{"name": "Show", "length": 0.25, "events": [{"time": 0.25, "function": "OnShown"}]}]
class Animator : public Component {
 public:
  nlohmann::json states = nlohmann::json::array();
  std::string defaultState;
  float speed = 1;

  // Plays a state from a normalised time; events at or after that time fire as it passes them.
  // An unknown state logs a warning and changes nothing.
  void Play(const std::string& state, float normalizedTime = 0);
  [[nodiscard]] bool HasState(const std::string& state) const;
  [[nodiscard]] const std::string& CurrentState() const { return current_; }
  [[nodiscard]] float NormalizedTime() const;
  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] const AnimationClip* Clip(const std::string& state) const;

  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  [[nodiscard]] bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  [[nodiscard]] float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int value) { ints_[name] = value; }
  [[nodiscard]] int GetInteger(const std::string& name) const;
  void SetTrigger(const std::string& name) { triggers_[name] = true; }
  void ResetTrigger(const std::string& name) { triggers_.erase(name); }
  [[nodiscard]] bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }

  // Advances the playing clip by a time step, firing the events it passes.
  void Advance(float seconds);

 protected:
  void Awake() override;
  void Update() override;

 protected:
  void Parse() const;
  mutable std::vector<AnimationClip> clips_;

 private:
  void Fire(const std::string& function);
  mutable bool parsed_ = false;
  std::string current_;
  float time_ = 0;
  bool firstStep_ = false;
  std::map<std::string, bool> bools_;
  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
  std::map<std::string, bool> triggers_;
};

// A single-clip animation: the first authored state, played on Play or when enabled.
class Animation : public Animator {
 public:
  bool playAutomatically = true;
  void Play();
  void Stop() { stopped_ = true; }
  [[nodiscard]] bool IsPlaying() const { return !stopped_ && Animator::IsPlaying(); }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  bool stopped_ = true;
};

// The sorting layers of world drawing, by name: a layer's id is its place in the drawing order.
// "Default" is 0; other names get the next id on first use.
class SortingLayers {
 public:
  static constexpr const char* Default = "Default";
  [[nodiscard]] static int NameToID(const std::string& name);
  // Empty for an id no name has.
  [[nodiscard]] static std::string IDToName(int id);
};

// Plays an exported vector animation: a clip asset of named sequences, each played frame by
// frame at the frame rate; the picture itself is the presenter's (drawn as a named shape).
// Completion of a non-looping play raises onComplete. Sequences may carry their own frame counts
// ("sequences": {"open": 20}); others have frameCount frames.
class VectorAnimationPlayer : public Component {
 public:
  std::string clip;
  std::string sequence;
  int frameCount = 1;
  nlohmann::json sequences = nlohmann::json::object();
  float frameRate = 30;
  bool loop = false;
  bool playOnEnable = false;
  float speed = 1;
  Color tint{1, 1, 1, 1};
  // Drawn by sorting layer (SortingLayers order), then order in the layer.
  std::string sortingLayer = SortingLayers::Default;
  int sortingOrder = 0;
  // Materials (by name, MaterialLibrary) drawn over the clip, in order.
  std::vector<std::string> extraMaterials;
  // Plays a sequence (the current one when empty) from its first frame: a new name raises
  // onSequenceChanged, the same one onRewindPlaying, as does each wrap of a looping play.
  void Play(const std::string& sequenceName = "");
  // Stops where it is, or back at the first frame.
  void Stop(bool rewind = false);
  // Plays on from where it stopped, raising nothing.
  void Resume() { playing_ = true; }
  // Shows a frame of the current sequence (clamped to it), playing or not.
  void SetCurrentFrame(int frame);
  [[nodiscard]] bool IsPlaying() const { return playing_; }
  [[nodiscard]] int CurrentFrame() const;
  // Frames of the current sequence.
  [[nodiscard]] int FrameCount() const;
  // Jumps to the last frame of the current sequence, without raising completion.
  void GotoEndFrame();
  [[nodiscard]] float Duration() const { return frameRate > 0 ? static_cast<float>(FrameCount()) / frameRate : 0; }
  std::vector<std::function<void()>> onComplete;
  std::vector<std::function<void()>> onSequenceChanged;
  std::vector<std::function<void()>> onRewindPlaying;

 protected:
  void OnEnable() override {
    if (playOnEnable) Play();
  }
  void Update() override;

 private:
  static void Raise(const std::vector<std::function<void()>>& listeners);
  float time_ = 0;
  bool playing_ = false;
};

}  // namespace engine
