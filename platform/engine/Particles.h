#pragma once

#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

// A particle emitter: playing, paused or stopped, its time in the main duration and the position
// of its emitter shape. While it plays it emits emissionRate particles a second on the engine
// clock, up to maxParticles live at once; each lives startLifetime seconds, also after the
// system stops (a paused system keeps them as they are). The presenter draws a system as a few
// dots. Play, Pause, Stop and Clear also reach the systems on the object's children unless told
// otherwise.
class ParticleSystem : public Component {
 public:
  // Seconds of one emission cycle.
  float duration = 1;
  bool loop = true;
  bool playOnAwake = false;
  // The emitter shape's position, relative to the object.
  Vector3 shapePosition{};
  // Particles emitted a second while playing.
  float emissionRate = 10;
  // Seconds a particle lives.
  float startLifetime = 5;
  // Live particles at most; emission waits while the system is full.
  int maxParticles = 1000;

  enum class StopBehavior { StopEmitting, StopEmittingAndClear };

  void Play(bool withChildren = true);
  // Keeps the time and the particles; Play goes on from there.
  void Pause(bool withChildren = true);
  // Stops emitting: the time goes back to 0, the particles out so far stay until they end.
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  // Takes the particles out, whatever the state.
  void Clear(bool withChildren = true);

  [[nodiscard]] bool IsPlaying() const { return state_ == State::Playing; }
  [[nodiscard]] bool IsPaused() const { return state_ == State::Paused; }
  [[nodiscard]] bool IsStopped() const { return state_ == State::Stopped; }
  // Particles are out or may still come: since the last play, not cleared, and not stopped with
  // its last particle gone.
  [[nodiscard]] bool IsAlive() const { return alive_; }
  // The particles alive now.
  [[nodiscard]] int ParticleCount() const { return count_; }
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
  void Age(float seconds);
  void Emit(float seconds);

  State state_ = State::Stopped;
  float time_ = 0;
  bool alive_ = false;
  // The live particles by frame of emission: seconds left and how many.
  struct Batch {
    float life;
    int count;
  };
  std::vector<Batch> batches_;
  int count_ = 0;
  // Particles owed to the emission rate, not yet out.
  double owed_ = 0;
};

}  // namespace engine
