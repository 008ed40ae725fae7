#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

// A particle emitter's state: playing, paused or stopped, its time in the main duration and the
// position of its emitter shape. It holds no particles of its own; the presenter draws a playing
// system as a few dots. Play, Pause, Stop and Clear also reach the systems on the object's
// children unless told otherwise.
class ParticleSystem : public Component {
 public:
  // Seconds of one emission cycle.
  float duration = 1;
  bool loop = true;
  bool playOnAwake = false;
  // The emitter shape's position, relative to the object.
  Vector3 shapePosition{};

  void Play(bool withChildren = true);
  // Keeps the time and the particles; Play goes on from there.
  void Pause(bool withChildren = true);
  // Stops emitting: the time goes back to 0, the particles out so far stay until they end.
  void Stop(bool withChildren = true);
  // Takes the particles out, whatever the state.
  void Clear(bool withChildren = true);

  [[nodiscard]] bool IsPlaying() const { return state_ == State::Playing; }
  [[nodiscard]] bool IsPaused() const { return state_ == State::Paused; }
  [[nodiscard]] bool IsStopped() const { return state_ == State::Stopped; }
  // Particles are out: since the last play, not cleared.
  [[nodiscard]] bool IsAlive() const { return alive_; }
  // Seconds into the current cycle.
  [[nodiscard]] float Time() const { return time_; }
  void SetTime(float seconds) { time_ = seconds < 0 ? 0 : seconds; }

 protected:
  void Awake() override {
    if (playOnAwake) Play(false);
  }
  void Update() override;

 private:
  enum class State { Stopped, Playing, Paused };
  template <typename Change>
  void Apply(bool withChildren, Change change);

  State state_ = State::Stopped;
  float time_ = 0;
  bool alive_ = false;
};

}  // namespace engine
