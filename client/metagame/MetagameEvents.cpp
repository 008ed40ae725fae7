#include "client/metagame/MetagameEvents.h"

#include "platform/engine/Engine.h"

namespace client::metagame {

namespace {
engine::Ref<MetagameEvents> current;
}  // namespace

MetagameEvents* MetagameEvents::Instance() {
  if (MetagameEvents* live = current.Get()) return live;
  auto& engine = engine::Engine::Get();
  MetagameEvents* full = engine.FindObjectOfType<MetagameEvents>(true);
  if (full == nullptr) {
    client::MetagameEvents* plain = client::MetagameEvents::Instance();
    full = dynamic_cast<MetagameEvents*>(plain);
    if (full == nullptr) {
      // The shell hub was made first (a raise from below before the menu existed): this hub
      // takes its place on the same object, with its subscriptions.
      full = plain->Owner()->AddComponent<MetagameEvents>();
      full->UserDataUpdated = plain->UserDataUpdated;
      full->UserActionsUpdated = plain->UserActionsUpdated;
      full->EventUpdateLevel = plain->EventUpdateLevel;
      full->EventXpLevelUp = plain->EventXpLevelUp;
      full->EventXpAdded = plain->EventXpAdded;
      full->EventScrollReachedPosition = plain->EventScrollReachedPosition;
      full->EventQuickAccessButtonPressed = plain->EventQuickAccessButtonPressed;
      full->EventMainMenuActivated = plain->EventMainMenuActivated;
      full->MatchFound = plain->MatchFound;
      engine.Destroy(plain);
    }
  }
  current = full;
  return full;
}

}  // namespace client::metagame
