#include "platform/engine/Particles.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace engine {

namespace {
// Every system on the object and below it, depth first, without a list.
template <typename Change>
void EachBelow(const SceneObject& object, Change& change) {
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    Component* c = object.ComponentAt(i);
    if (auto* system = dynamic_cast<ParticleSystem*>(c); system != nullptr && !c->IsDestroyed()) change(*system);
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    const SceneObject* child = object.Child(i);
    if (!child->IsDestroyed()) EachBelow(*child, change);
  }
}
}  // namespace

template <typename Change>
void ParticleSystem::Apply(bool withChildren, Change change) {
  if (!withChildren || Owner() == nullptr) {
    change(*this);
    return;
  }
  // The children's systems, then this one: the object may carry several.
  change(*this);
  auto others = [this, &change](ParticleSystem& s) {
    if (&s != this) change(s);
  };
  EachBelow(*Owner(), others);
}

void ParticleSystem::Play(bool withChildren) {
  Apply(withChildren, [](ParticleSystem& s) {
    if (s.state_ == State::Stopped) s.owed_ = 0;
    s.state_ = State::Playing;
    s.alive_ = true;
  });
}

void ParticleSystem::Pause(bool withChildren) {
  Apply(withChildren, [](ParticleSystem& s) {
    if (s.state_ == State::Playing) s.state_ = State::Paused;
  });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  Apply(withChildren, [behavior](ParticleSystem& s) {
    s.state_ = State::Stopped;
    s.time_ = 0;
    if (behavior == StopBehavior::StopEmittingAndClear) {
      s.batches_.clear();
      s.count_ = 0;
      s.alive_ = false;
    }
  });
}

void ParticleSystem::Clear(bool withChildren) {
  Apply(withChildren, [](ParticleSystem& s) {
    s.batches_.clear();
    s.count_ = 0;
    s.alive_ = false;
  });
}

void ParticleSystem::Age(float seconds) {
  for (Batch& batch : batches_) batch.life -= seconds;
  // A hair of slack keeps a clock of sums of short frames from leaving a particle a frame longer.
  std::erase_if(batches_, [this](const Batch& batch) {
    if (batch.life > 1e-5f) return false;
    count_ -= batch.count;
    return true;
  });
}

void ParticleSystem::Emit(float seconds) {
  if (!(emissionRate > 0) || !(seconds > 0)) return;
  owed_ += static_cast<double>(emissionRate) * seconds;
  const double due = std::floor(owed_ + 1e-6);
  owed_ = std::max(0.0, owed_ - due);
  const int room = std::max(0, maxParticles - count_);
  // A full system drops what it could not emit rather than bursting when room comes.
  const int out = static_cast<int>(std::min(due, static_cast<double>(room)));
  if (out <= 0 || !(startLifetime > 0)) return;
  batches_.push_back({startLifetime, out});
  count_ += out;
}

void ParticleSystem::Update() {
  if (state_ == State::Paused) return;
  const float dt = Engine::Get().GetTime().DeltaTime();
  Age(dt);
  if (state_ == State::Stopped) {
    if (count_ == 0) alive_ = false;
    return;
  }
  Emit(dt);
  time_ += dt;
  if (duration <= 0 || time_ < duration) return;
  if (loop) {
    while (time_ >= duration) time_ -= duration;
    return;
  }
  // A single cycle ends: emission stops, its particles live out their lifetime.
  state_ = State::Stopped;
  time_ = 0;
  if (count_ == 0) alive_ = false;
}

}  // namespace engine
