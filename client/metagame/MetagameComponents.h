#pragma once

namespace client::metagame {

// Registers the meta-game components' authored fields for scene and prefab documents (and
// the shell's views they build on); once.
void RegisterMetagameComponents();

}  // namespace client::metagame
