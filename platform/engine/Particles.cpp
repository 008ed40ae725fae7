#include "platform/engine/Particles.h"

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
    s.state_ = State::Playing;
    s.alive_ = true;
  });
}

void ParticleSystem::Pause(bool withChildren) {
  Apply(withChildren, [](ParticleSystem& s) {
    if (s.state_ == State::Playing) s.state_ = State::Paused;
  });
}

void ParticleSystem::Stop(bool withChildren) {
  Apply(withChildren, [](ParticleSystem& s) {
    s.state_ = State::Stopped;
    s.time_ = 0;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  Apply(withChildren, [](ParticleSystem& s) { s.alive_ = false; });
}

void ParticleSystem::Update() {
  if (state_ != State::Playing) return;
  time_ += Engine::Get().GetTime().DeltaTime();
  if (duration <= 0 || time_ < duration) return;
  if (loop) {
    while (time_ >= duration) time_ -= duration;
    return;
  }
  // A single cycle ends: its particles fade with it.
  state_ = State::Stopped;
  time_ = 0;
  alive_ = false;
}

}  // namespace engine
