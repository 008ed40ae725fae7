/*
 * Hands routines reusable wait objects, looked up by duration in whole hundredths of a second.
 * Scaled waits are shared by callers with the same key, while real-time waits carry their own end
 * time and are pooled, one for each wait in progress. SecondsRealtime arms a free one, KeepWaiting
 * or OnAbandoned frees it, and the cache keeps ownership throughout.
 */
#include "client/shell/WaitFor.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace client {
namespace {

struct Caches {
  engine::WaitForFixedUpdate fixedStep;
  engine::WaitForEndOfFrame endOfFrame;
  std::unordered_map<std::int32_t, std::unique_ptr<engine::WaitForSeconds>> scaled = [] {
    std::unordered_map<std::int32_t, std::unique_ptr<engine::WaitForSeconds>> m;
    m.reserve(64);
    return m;
  }();
  std::unordered_map<std::int32_t, std::vector<std::unique_ptr<WaitFor::RealtimeWait>>> realtime = [] {
    std::unordered_map<std::int32_t, std::vector<std::unique_ptr<WaitFor::RealtimeWait>>> m;
    m.reserve(64);
    return m;
  }();
};

Caches& Cache() {
  static Caches caches;
  return caches;
}

float Now() { return static_cast<float>(engine::Engine::Get().GetTime().RealtimeSinceStartup()); }

}  // namespace

std::int32_t WaitFor::Key(float seconds) {
  // Single precision on purpose: from about 1.28 s up an exact hundredth gains one more.
  volatile float scaled = seconds / RESOLUTION;
  // A duration of 0.015 gives 1.5, then 2.499996, and truncates to 2, while 0.02 also ends at 2.
  // The volatile floats force each step into single precision, so extra register precision cannot
  // shift the result.
  volatile float raised = scaled + ALMOST_ONE;
  return static_cast<std::int32_t>(raised);
}

bool WaitFor::RealtimeWait::KeepWaiting() {
  // The end time itself counts as over. Clearing the flag here is what returns the wait to the
  // pool.
  IsBusy = m_EndTime > Now();
  return IsBusy;
}

void WaitFor::RealtimeWait::Reset() {
  IsBusy = true;
  m_EndTime = Now() + m_Duration;
}

engine::YieldInstruction* WaitFor::NextFixedStep() { return &Cache().fixedStep; }
engine::YieldInstruction* WaitFor::EndOfFrame() { return &Cache().endOfFrame; }

engine::YieldInstruction* WaitFor::Seconds(float seconds) {
  // Written as a negation so that a NaN, which fails every comparison, leaves here too.
  if (!(seconds > 0)) return nullptr;
  const std::int32_t key = Key(seconds);
  auto& slot = Cache().scaled[key];
  if (!slot) slot = std::make_unique<engine::WaitForSeconds>(static_cast<float>(key) * RESOLUTION);
  return slot.get();
}

WaitFor::RealtimeWait* WaitFor::SecondsRealtime(float seconds) {
  if (!(seconds > 0)) return nullptr;
  const std::int32_t key = Key(seconds);
  auto& list = Cache().realtime[key];
  RealtimeWait* chosen = nullptr;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (!(*it)->IsBusy) {
      chosen = it->get();
      break;
    }
  }
  // Reached when the list is empty or every wait in it is busy: three overlapping waits of one
  // duration leave three objects for later reuse.
  if (chosen == nullptr) {
    list.push_back(std::make_unique<RealtimeWait>(static_cast<float>(key) * RESOLUTION));
    chosen = list.back().get();
  }
  chosen->Reset();
  return chosen;
}

std::size_t WaitFor::RealtimePoolSize(std::int32_t key) {
  auto it = Cache().realtime.find(key);
  return it == Cache().realtime.end() ? 0 : it->second.size();
}

void WaitFor::Clear() {
  // Destroys the cached objects, so no routine may still be using a wait handed out earlier. The
  // fixed-step and end-of-frame waits stay.
  Cache().scaled.clear();
  Cache().realtime.clear();
}

}  // namespace client
