#pragma once

namespace client {

// Adds the application's components to the engine's component registry (with the shell's and
// the UI toolkit's); safe to call again.
void RegisterAppComponents();

}  // namespace client
