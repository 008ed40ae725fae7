#pragma once

namespace client {

// Adds the in-match client's document components (the event hub, the entity views' updater and
// views) to the engine's component registry, and installs the local player's look-up of the UI
// helpers; safe to call more than once.
void RegisterInMatchComponents();

}  // namespace client
