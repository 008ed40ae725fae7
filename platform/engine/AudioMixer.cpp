#include "platform/engine/AudioMixer.h"

#include <algorithm>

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

bool AudioMixer::PlaySound(const std::string& group, const std::string& sound, float volume) {
  auto it = groups_.find(group);
  if (it == groups_.end() || it->second.empty()) return false;
  std::string chosen = sound.empty() ? it->second.front() : sound;
  if (std::find(it->second.begin(), it->second.end(), chosen) == it->second.end()) return false;
  plays_.push_back({group, std::move(chosen), volume * masterVolume});
  return true;
}

}  // namespace engine
