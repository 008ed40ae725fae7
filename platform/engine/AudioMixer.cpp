#include "platform/engine/AudioMixer.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

bool AudioMixer::SetFloat(const std::string& name, float decibels) {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  it->second = decibels;
  return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& decibels) const {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  decibels = it->second;
  return true;
}

bool SoundPlay::IsPlaying() const {
  if (!played_ || time_ == nullptr) return false;
  if (length_ < 0) return time_->FrameCount() == startFrame_;
  return time_->UnscaledTime() - start_ < length_;
}

SoundPlay AudioMixer::PlaySound(const std::string& group, const std::string& sound, float volume) {
  SoundPlay result;
  auto it = groups_.find(group);
  if (it == groups_.end() || it->second.empty()) return result;
  std::string chosen = sound.empty() ? it->second.front() : sound;
  if (std::find(it->second.begin(), it->second.end(), chosen) == it->second.end()) return result;
  result.played_ = true;
  result.sound_ = chosen;
  if (auto length = lengths_.find(chosen); length != lengths_.end()) result.length_ = length->second;
  if (Engine* engine = Engine::Current()) {
    result.time_ = &engine->GetTime();
    result.start_ = result.time_->UnscaledTime();
    result.startFrame_ = result.time_->FrameCount();
  }
  plays_.push_back({group, std::move(chosen), volume * masterVolume});
  return result;
}

}  // namespace engine
