/*
 * Swapping in a different clip halts playback, and each Play with a clip records its name.
 */
#include "platform/engine/Audio.h"

namespace engine {

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  if (clip != clip_) playing_ = false;
  clip_ = std::move(clip);
}

void AudioSource::Play() {
  if (clip_ == nullptr) return;
  playing_ = true;
  played_.push_back(clip_->name);
}

}  // namespace engine
