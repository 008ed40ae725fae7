#pragma once

#include <functional>
#include <string>

#include "client/shell/Signal.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace client {

// The ways out of a match and the sounds of its end screens that the layers above carry out (the
// match manager, the stages manager, the application's sound and music players). They connect or
// install these when they start; unconnected, a request does nothing.
struct MatchExit {
  // Back to the start scene (the match manager's quit).
  static Signal<>& QuitToStartSceneRequested();
  // The next tutorial match with the default deck, no delay, no match-started callback.
  static Signal<>& NextTutorialMatchRequested();
  // Whether the tutorial is completed; empty: completed.
  static std::function<bool()>& TutorialCompleted();
  [[nodiscard]] static bool IsTutorialCompleted();
};

// The end screens' sounds and music.
struct MatchAudio {
  // A named sound after a delay (seconds); the name is never empty.
  static Signal<const std::string&, float>& PlayRequested();
  // A named sound attached to an object, so that it can be stopped with the object's sounds.
  static Signal<const std::string&, engine::SceneObject*>& PlayOnObjectRequested();
  static Signal<engine::SceneObject*>& StopAllOfObjectRequested();
  // The stage music faded out over that many seconds.
  static Signal<float>& StopMusicRequested();

  // Nothing for an empty name.
  static void Play(const std::string& name, float delay = 0);
};

}  // namespace client
