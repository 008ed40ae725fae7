#pragma once

#include <tuple>
#include <utility>

#include "platform/lockstep/EntityStore.h"

namespace sim {

// EntityStore::ForEach for the per-tick walks of kinds that are mostly absent: when no entity holds
// the first (driving) kind, the walk would visit nothing, and its count answers that at the cost of
// one read instead of setting the walk up.
template <typename... T, typename F>
void ForEachHeld(lockstep::EntityStore& store, F&& f) {
  using Driver = std::tuple_element_t<0, std::tuple<T...>>;
  if (store.Count<Driver>() == 0) return;
  store.ForEach<T...>(std::forward<F>(f));
}

}  // namespace sim
