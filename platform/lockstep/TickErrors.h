#pragma once

#include <exception>
#include <new>
#include <utility>

#include "platform/lockstep/Log.h"

namespace lockstep {

// Errors inside a tick: the one rule of the simulation.
//
// Both peers run the same code on the same state, so what goes wrong inside a tick goes wrong on
// both, and both must answer it alike: nothing that fails inside a tick ends the tick, the match
// or the session, and no answer depends on anything but the frame.
//
// - Peer input (commands, player data) is read and checked before it is used. What cannot be read
//   or does not check out is refused with a log line and never applied; it throws nothing.
// - A tag outside its variant family logs "Method not implemented" and gives the operation's
//   neutral answer (nothing done, a check that fails, a comparison that finds both equal), so the
//   caller goes on with its next item.
// - Any other fault of content or code (a missing player, a stat kind outside the thirteen, a path
//   look-up that finds nothing, a full frame heap, a layer hook the process never installed)
//   throws. The nearest guard above it logs it and skips the rest of the guarded work; what was
//   done before the throw stays done:
//     - a walk over independent items (the effects of an effect list) guards each item;
//     - the system list guards the start-up, update and hooks of every system, a root system as
//       well as a group child, so the next system runs;
//     - the framework guards each signal it raises. A raise of OnPlayerDataSet that fails leaves
//       the frame as it was before the raise: a player is never left half set up.
// - Running out of memory is no fault of content or code and need not strike both peers alike:
//   std::bad_alloc is not caught and ends the session.
//
// Runs work() under that guard. On a fault it logs "<describe()> failed: <what>" and returns false;
// describe is called only then, so a guard costs nothing on the way through.
template <typename Work, typename Describe>
bool GuardTickWork(Work&& work, Describe&& describe) {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    Log::Error("{0} failed: {1}", describe(), error.what());
    return false;
  }
}

}  // namespace lockstep
