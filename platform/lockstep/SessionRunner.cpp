#include "platform/lockstep/SessionRunner.h"

#include <algorithm>
#include <utility>

namespace lockstep {
namespace {

template <typename Callback>
struct Subscription {
  const void* Owner;
  Callback Call;
  // Unsubscribed while callbacks were being called: erased once none is.
  bool Removed = false;
};

template <typename Callback>
struct Subscriptions {
  std::vector<Subscription<Callback>> Entries;
  int Raising = 0;

  void Remove(const void* owner) {
    for (auto& entry : Entries) entry.Removed = entry.Removed || entry.Owner == owner;
    if (Raising == 0) std::erase_if(Entries, [](const auto& entry) { return entry.Removed; });
  }
  // Calls those subscribed when the raise begins and not unsubscribed before their turn, in
  // subscription order; a callback may subscribe and unsubscribe.
  template <typename... Args>
  void Raise(Args&... args) {
    ++Raising;
    struct Done {
      Subscriptions& Of;
      ~Done() {
        if (--Of.Raising == 0) std::erase_if(Of.Entries, [](const auto& entry) { return entry.Removed; });
      }
    } done{*this};
    const std::size_t count = Entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (Entries[i].Removed || !Entries[i].Call) continue;
      // A copy: the list may grow while it runs.
      const Callback call = Entries[i].Call;
      call(args...);
    }
  }
};

struct Registry {
  // In start order.
  std::vector<std::unique_ptr<SessionRunnerBase>> Runners;
  Subscriptions<GameStartedCallback> GameStarted;
  Subscriptions<ChecksumErrorCallback> ChecksumErrors;
  // While an UpdateAll runs, shut-down runners wait for its end to be destroyed.
  int Updating = 0;
};

Registry& Listed() {
  // Made after the list of running sessions, so destroyed before it: a runner's session handle
  // leaves that list when the runner goes.
  static Registry registry = (static_cast<void>(RunningSession::Running()), Registry{});
  return registry;
}

}  // namespace

SessionRunnerBase::SessionRunnerBase(std::string id, GameMode mode) : id_(std::move(id)), mode_(mode) {}

SessionRunnerBase::~SessionRunnerBase() = default;

void SessionRunnerBase::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  OnShutdown();
}

SessionRunnerBase* SessionRunnerBase::Default() {
  for (const auto& runner : Listed().Runners) {
    if (!runner->IsShutDown()) return runner.get();
  }
  return nullptr;
}

SessionRunnerBase* SessionRunnerBase::Find(const std::string& id) {
  for (const auto& runner : Listed().Runners) {
    if (!runner->IsShutDown() && runner->Id() == id) return runner.get();
  }
  return nullptr;
}

SessionRunnerBase* SessionRunnerBase::FindBySession(const RunningSession* session) {
  if (session == nullptr) return nullptr;
  for (const auto& runner : Listed().Runners) {
    if (!runner->IsShutDown() && runner->Session() == session) return runner.get();
  }
  return nullptr;
}

std::vector<SessionRunnerBase*> SessionRunnerBase::All() {
  std::vector<SessionRunnerBase*> live;
  for (const auto& runner : Listed().Runners) {
    if (!runner->IsShutDown()) live.push_back(runner.get());
  }
  return live;
}

void SessionRunnerBase::ShutdownAll() {
  // A runner's shutdown may start or shut down others: by index over those listed now.
  auto& runners = Listed().Runners;
  const std::size_t count = runners.size();
  for (std::size_t i = 0; i < count && i < runners.size(); ++i) runners[i]->Shutdown();
}

bool SessionRunnerBase::AnyLeft() { return !Listed().Runners.empty(); }

void SessionRunnerBase::UpdateAll(double frameSeconds) {
  Registry& registry = Listed();
  {
    struct Updating {
      Registry& Of;
      explicit Updating(Registry& registry) : Of(registry) { ++Of.Updating; }
      ~Updating() { --Of.Updating; }
      Updating(const Updating&) = delete;
      Updating& operator=(const Updating&) = delete;
    } updating(registry);
    // Runners started by this frame's callbacks step from the next frame.
    const std::size_t count = registry.Runners.size();
    for (std::size_t i = 0; i < count; ++i) {
      SessionRunnerBase& runner = *registry.Runners[i];
      if (!runner.IsShutDown()) runner.Update(frameSeconds);
    }
  }
  DestroyShutDown();
}

void SessionRunnerBase::DestroyShutDown() {
  Registry& registry = Listed();
  if (registry.Updating > 0) return;
  std::vector<std::unique_ptr<SessionRunnerBase>> gone;
  auto& runners = registry.Runners;
  for (auto& runner : runners) {
    if (runner->IsShutDown()) gone.push_back(std::move(runner));
  }
  std::erase(runners, nullptr);
  // Destroyed once the list no longer names them.
  gone.clear();
}

void SessionRunnerBase::OnGameStarted(const void* owner, GameStartedCallback callback) {
  Listed().GameStarted.Entries.push_back({owner, std::move(callback)});
}

void SessionRunnerBase::OnChecksumError(const void* owner, ChecksumErrorCallback callback) {
  Listed().ChecksumErrors.Entries.push_back({owner, std::move(callback)});
}

void SessionRunnerBase::Unsubscribe(const void* owner) {
  Registry& registry = Listed();
  registry.GameStarted.Remove(owner);
  registry.ChecksumErrors.Remove(owner);
}

void SessionRunnerBase::RaiseGameStarted() { Listed().GameStarted.Raise(*this); }

void SessionRunnerBase::RaiseChecksumError(std::int32_t tick, std::uint64_t local, std::uint64_t remote,
                                           const std::vector<std::uint8_t>& snapshot) {
  Listed().ChecksumErrors.Raise(*this, tick, local, remote, snapshot);
}

SessionRunnerBase& SessionRunnerBase::Adopt(std::unique_ptr<SessionRunnerBase> runner) {
  auto& runners = Listed().Runners;
  runners.push_back(std::move(runner));
  return *runners.back();
}

}  // namespace lockstep
