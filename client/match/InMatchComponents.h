#pragma once

namespace client {

// Adds the in-match client's document components (the event hub) to the engine's component
// registry; safe to call more than once.
void RegisterInMatchComponents();

}  // namespace client
