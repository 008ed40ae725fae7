/*
 * Holds process-wide signals and one query through which match code asks higher layers to act
 * without depending on them. Each accessor returns a reference to its function-local static,
 * created at first use, so either side may come first during start-up.
 */
#include "client/match/MatchExit.h"

namespace client {

Signal<>& MatchExit::QuitToStartSceneRequested() {
  static Signal<> signal;
  return signal;
}

Signal<>& MatchExit::NextTutorialMatchRequested() {
  static Signal<> signal;
  return signal;
}

std::function<bool()>& MatchExit::TutorialCompleted() {
  static std::function<bool()> query;
  return query;
}

bool MatchExit::IsTutorialCompleted() {
  const auto& query = TutorialCompleted();
  // Calling an empty std::function throws, so it is tested before the call.
  return !query || query();
}

Signal<const std::string&, float>& MatchAudio::PlayRequested() {
  static Signal<const std::string&, float> signal;
  return signal;
}

Signal<const std::string&, engine::SceneObject*>& MatchAudio::PlayOnObjectRequested() {
  static Signal<const std::string&, engine::SceneObject*> signal;
  return signal;
}

Signal<engine::SceneObject*>& MatchAudio::StopAllOfObjectRequested() {
  static Signal<engine::SceneObject*> signal;
  return signal;
}

Signal<float>& MatchAudio::StopMusicRequested() {
  static Signal<float> signal;
  return signal;
}

void MatchAudio::Play(const std::string& name, float delay) {
  if (!name.empty()) PlayRequested().Emit(name, delay);
}

}  // namespace client
