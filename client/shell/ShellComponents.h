#pragma once

namespace client {

// Adds the shell's document components (frontend, views, main camera, poolable behaviour) to
// the engine's component registry; safe to call more than once.
void RegisterShellComponents();

}  // namespace client
