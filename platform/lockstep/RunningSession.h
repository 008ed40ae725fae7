#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

namespace lockstep {

template <typename Game>
class Session;

// A session as the client's frame loop sees it, whatever its game: its predicted frame (typed
// when read), its tick and its shutdown. Every live handle is listed, so that all running
// sessions can be shut down together. Main thread only.
class RunningSession {
 public:
  RunningSession(const RunningSession&) = delete;
  RunningSession& operator=(const RunningSession&) = delete;
  virtual ~RunningSession();

  [[nodiscard]] bool IsShutDown() const { return shutDown_; }
  // Stops the session: it steps no more and has no predicted frame.
  void Shutdown();
  // The last tick the predicted frame simulated; 0 before the first.
  [[nodiscard]] virtual std::int32_t PredictedTick() const = 0;
  // The players this side plays, ascending.
  [[nodiscard]] virtual const std::vector<std::int32_t>& LocalPlayers() const = 0;
  // The predicted frame when the session runs frames of that type and is not shut down; else none.
  template <typename Frame>
  [[nodiscard]] Frame* PredictedFrame() const {
    return static_cast<Frame*>(PredictedFrameOf(typeid(Frame)));
  }
  // The verified frame, brought up to the verified tick first (which may step promoted ticks
  // again: read it only when needed); none as for PredictedFrame.
  template <typename Frame>
  [[nodiscard]] Frame* VerifiedFrame() {
    return static_cast<Frame*>(VerifiedFrameOf(typeid(Frame)));
  }

  // The listed sessions that are not shut down, in the order they were made.
  [[nodiscard]] static std::vector<RunningSession*> Running();
  // The first of Running(); none when no session runs.
  [[nodiscard]] static RunningSession* Default();
  // Shuts every listed session down; returns how many were running.
  static int ShutdownAll();

 protected:
  RunningSession();
  [[nodiscard]] virtual void* PredictedFrameOf(const std::type_info& type) const = 0;
  [[nodiscard]] virtual void* VerifiedFrameOf(const std::type_info& type) = 0;
  virtual void OnShutdown() = 0;

 private:
  bool shutDown_ = false;
};

// The handle of a Session<Game> (platform/lockstep/Session.h where it is made), which must outlive it.
template <typename Game>
class RunningSessionOf final : public RunningSession {
 public:
  explicit RunningSessionOf(Session<Game>& session) : session_(&session) {}

  [[nodiscard]] Session<Game>& Get() const { return *session_; }
  [[nodiscard]] std::int32_t PredictedTick() const override { return session_->PredictedTick(); }
  [[nodiscard]] const std::vector<std::int32_t>& LocalPlayers() const override { return session_->LocalPlayers(); }

 protected:
  [[nodiscard]] void* PredictedFrameOf(const std::type_info& type) const override {
    if (IsShutDown() || type != typeid(typename Game::Frame)) return nullptr;
    // The session owns its frames as non-const objects; it hands them out read-only.
    return const_cast<typename Game::Frame*>(&session_->PredictedFrame());
  }
  [[nodiscard]] void* VerifiedFrameOf(const std::type_info& type) override {
    if (IsShutDown() || type != typeid(typename Game::Frame)) return nullptr;
    session_->CatchUp();
    return const_cast<typename Game::Frame*>(&session_->VerifiedFrame());
  }
  void OnShutdown() override { session_->Shutdown(); }

 private:
  Session<Game>* session_;
};

}  // namespace lockstep
