/*
 * Keeps one process-wide list of handles: the constructor appends and the destructor removes, so
 * the order is that of creation. A handle that is shut down stays listed until destroyed, and the
 * queries skip it.
 */
#include "platform/lockstep/RunningSession.h"

#include <algorithm>

namespace lockstep {

namespace {

std::vector<RunningSession*>& Listed() {
  static std::vector<RunningSession*> sessions;
  return sessions;
}

}  // namespace

RunningSession::RunningSession() { Listed().push_back(this); }

RunningSession::~RunningSession() {
  auto& listed = Listed();
  listed.erase(std::remove(listed.begin(), listed.end(), this), listed.end());
}

void RunningSession::Shutdown() {
  if (shutDown_) return;
  // Set before OnShutdown, so a nested Shutdown call returns at once.
  shutDown_ = true;
  OnShutdown();
}

std::vector<RunningSession*> RunningSession::Running() {
  std::vector<RunningSession*> running;
  for (RunningSession* session : Listed()) {
    if (!session->IsShutDown()) running.push_back(session);
  }
  return running;
}

RunningSession* RunningSession::Default() {
  for (RunningSession* session : Listed()) {
    if (!session->IsShutDown()) return session;
  }
  return nullptr;
}

int RunningSession::ShutdownAll() {
  // Loops over a copy, so a handle made during OnShutdown cannot invalidate the iteration.
  const std::vector<RunningSession*> running = Running();
  for (RunningSession* session : running) session->Shutdown();
  return static_cast<int>(running.size());
}

}  // namespace lockstep
