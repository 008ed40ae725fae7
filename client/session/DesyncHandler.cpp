/*
 * Turns checksum mismatches raised by the session runners into one analytics report and one
 * message box per match. Initialize hooks a process-wide handler to the runners' static events.
 * OnChecksumError then compares the runner's address with told_ to separate a first mismatch from
 * a repeat, and a game start takes the address out again. The button's callback leaves through the
 * MatchManager.
 */
#include "client/session/DesyncHandler.h"

#include <algorithm>
#include <string>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/ShellHooks.h"
#include "client/session/MatchManager.h"
#include "client/session/SessionServices.h"
#include "platform/engine/Logger.h"

namespace client {
namespace {

bool& Subscribed() {
  static bool subscribed = false;
  return subscribed;
}

// Null until the first Initialize, so Deinitialize can run earlier without making a handler.
DesyncHandler*& Instance() {
  static DesyncHandler* instance = nullptr;
  return instance;
}

MatchManager* Matches() { return SessionService<MatchManager>(); }

}  // namespace

DesyncHandler& DesyncHandler::Initialize() {
  // Made once and kept for the process: the callbacks may name it at any time.
  static DesyncHandler* const made = new DesyncHandler();
  DesyncHandler* handler = made;
  Instance() = handler;
  // Deinitialize clears this flag but keeps the object, so a later Initialize subscribes the same
  // handler again.
  if (!Subscribed()) {
    Subscribed() = true;
    lockstep::SessionRunnerBase::OnChecksumError(
        handler, [handler](lockstep::SessionRunnerBase& runner, std::int32_t tick, std::uint64_t local, std::uint64_t remote,
                           const std::vector<std::uint8_t>&) { handler->OnChecksumError(runner, tick, local, remote); });
    lockstep::SessionRunnerBase::OnGameStarted(handler, [handler](lockstep::SessionRunnerBase& runner) {
      // A runner that starts another game is forgotten here, so that match's first mismatch shows
      // the box again.
      std::erase(handler->told_, &runner);
    });
  }
  return *handler;
}

void DesyncHandler::Deinitialize() {
  if (DesyncHandler* handler = Instance()) {
    lockstep::SessionRunnerBase::Unsubscribe(handler);
    handler->told_.clear();
  }
  Subscribed() = false;
}

void DesyncHandler::OnChecksumError(lockstep::SessionRunnerBase& runner, std::int32_t tick, std::uint64_t local,
                                    std::uint64_t remote) {
  // With mismatches at ticks 120 and 121 of one runner, 120 goes through the full path and 121
  // ends here with a warning.
  if (std::find(told_.begin(), told_.end(), &runner) != told_.end()) {
    engine::Logger::LogWarning("Checksum mismatch again at tick " + std::to_string(tick) + " (local " + std::to_string(local) +
                               ", remote " + std::to_string(remote) + ")");
    return;
  }
  AnalyticsBridge::LogError("Cheater detected");
  if (lockstep::SessionRunnerBase::FindBySession(runner.Session()) != &runner) {
    engine::Logger::LogError("Could not find runner for game");
    return;
  }
  // Runners gone since they were told of no longer count.
  const auto live = lockstep::SessionRunnerBase::All();
  // The stored pointers are only compared, not dereferenced, so entries of destroyed runners do no
  // harm until this removes them.
  std::erase_if(told_, [&live](const auto* told) { return std::find(live.begin(), live.end(), told) == live.end(); });
  told_.push_back(&runner);
  engine::Logger::LogError("Checksum mismatch at tick " + std::to_string(tick) + " (local " + std::to_string(local) + ", remote " +
                           std::to_string(remote) + ")");
  const auto& show = backend::ShellHooks::Get().showMessage;
  if (!show) return;
  show("ERROR_FRAMEDIFF_TITLE", "ERROR_FRAMEDIFF_DESCRIPTION", "ERROR_FRAMEDIFF_BUTTON", false, false).OnDone([](const web::Future<bool>& pressed) {
    // Only the button leaves: the box cannot be closed by a tap outside.
    if (pressed.HasError() || !pressed.Get()) return;
    // Looked up when the button is pressed, since the service may be gone by then.
    if (MatchManager* matches = Matches()) matches->QuitToMainScene();
  });
}

}  // namespace client
