#pragma once

#include <string_view>

namespace sim {

// The one rule of the hooks (UnitHooks): a lower layer asks a hook only where the answer or the
// work lies in the layer above (the entity or frame holds that layer's component, the
// configuration names its asset), and always through RequireHook. There an unset hook is a fault
// of set-up: the process never installed the layer that owns it. It throws std::logic_error naming
// the hook, which inside a tick is a fault of code under the tick's rule
// (platform/lockstep/TickErrors.h): the nearest guard logs it and skips the rest of the guarded
// work. Every peer runs the same build and installs the same hooks before its first match, so every
// peer fails alike; a process that leaves a layer out (a lower layer's test) holds none of its
// components and so never asks.

// Throws std::logic_error: the hook was called but the layer that owns it never installed it.
[[noreturn]] void ThrowHookNotInstalled(std::string_view name);

// A hook asked under the rule above: the hook itself, or the throw when it is unset.
template <typename Hook>
[[nodiscard]] Hook RequireHook(Hook hook, std::string_view name) {
  if (hook == nullptr) ThrowHookNotInstalled(name);
  return hook;
}

}  // namespace sim
