/*
 * Turns pause, resume, quit and user changes into analytics sessions on top of an ITelvarn
 * library. A session begins in NewSession; within it, micro-sessions time the foreground
 * stretches, and each one's length goes to the delegate when it ends. Two stopwatches hold the
 * state, and a set startedAt means running. Setup must come first, as the other public entry
 * points do nothing until isSetup_ is true. There is no locking, so calls belong on one thread.
 */
#include "client/analytics/publisher/TelvarnBusinessLayer.h"

#include <chrono>

#include "client/backend/Analytics.h"

namespace client::telvarn {

TelvarnBusinessLayer::TelvarnBusinessLayer(ITelvarn& library, std::function<std::int64_t()> clockMs)
    : library_(library), clockMs_(std::move(clockMs)) {}

std::int64_t TelvarnBusinessLayer::Now() const {
  if (clockMs_) return clockMs_();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Integer division drops the rest, which then decides: 1500 gives 1 rest 500, and odd 1 goes up to
// 2; 2500 gives 2 rest 500, and even 2 stays; 2501 gives 3.
std::int64_t TelvarnBusinessLayer::RoundedSeconds(std::int64_t milliseconds) {
  std::int64_t seconds = milliseconds / 1000;
  const std::int64_t rest = milliseconds % 1000;
  if (rest > 500 || (rest == 500 && seconds % 2 != 0)) ++seconds;
  return seconds;
}

void TelvarnBusinessLayer::Setup(const Telvarn::EnvironmentProperties& environment,
                                 ITelvarnBusinessLayerDelegate* delegate, const std::string& userId) {
  // Not owned: the delegate must stay valid until another Setup replaces it.
  delegate_ = delegate;
  library_.Setup(environment);
  if (isSetup_) {
    library_.Logger().Warning(
        "Business Layer: Setup called when business layer was already setup. Will replace current setup with the given "
        "parameters");
    if (!userId.empty()) SetUserId(userId);
    return;
  }
  // Goes to the library directly, because this class's own SetUserId ignores calls while isSetup_
  // is false.
  if (!userId.empty()) library_.SetUserId(userId);
  library_.Start();
  // Asks the library instead of testing the parameter, so an id the library already holds opens a
  // session too.
  const std::optional<std::string> current = library_.UserId();
  if (current && !current->empty()) NewSession();
  isSetup_ = true;
}

void TelvarnBusinessLayer::SetUserId(const std::string& userId) {
  if (!isSetup_) {
    library_.Logger().Warning("Business Layer: SetUserId called when business layer was not setup. Ignoring call.");
    return;
  }
  if (library_.UserId() == userId) {
    library_.Logger().Info("Business Layer: SetUserId was called but it does not change the current userId. Ignoring call");
    return;
  }
  // Ends before the id changes, so the delegate reports the old user's time while the library
  // still holds the old id.
  if (microSession_.startedAt) EndMicroSession();
  library_.SetUserId(userId);
  if (!userId.empty()) NewSession();
}

void TelvarnBusinessLayer::NewSession() {
  const std::string session = backend::AnalyticsUtils::GenerateId();
  // The session id is set before the delegate reports, so both init events are raised under the
  // new session.
  library_.SetSessionId(session);
  if (onNewSession) onNewSession(session);
  if (delegate_ != nullptr) {
    delegate_->ReportInitEvent();
    delegate_->ReportClientInitEvent();
  }
  microSession_.startedAt = Now();
}

// Without a running micro-session (no user id yet) there is no session to report.
void TelvarnBusinessLayer::EndMicroSession() {
  if (!microSession_.startedAt) return;
  const std::int64_t elapsed = Now() - *microSession_.startedAt;
  microSession_.startedAt.reset();
  if (delegate_ != nullptr) delegate_->ReportSessionEvent(RoundedSeconds(elapsed));
}

void TelvarnBusinessLayer::IntoBackground() {
  if (background_.startedAt) {
    library_.Logger().Warning(
        "Business Layer: Application already triggered into background event, ignoring repeated "
        "OnApplicationIntoBackground.");
    return;
  }
  background_.startedAt = Now();
  EndMicroSession();
}

void TelvarnBusinessLayer::IntoForeground() {
  if (background_.startedAt) {
    const std::int64_t away = Now() - *background_.startedAt;
    background_.startedAt.reset();
    // Exactly 120000 ms away still resumes the old session with a fresh micro-session; 120001 ms
    // starts a new one.
    if (away > kBackgroundTimeoutMs) {
      NewSession();
    } else {
      microSession_.startedAt = Now();
    }
    return;
  }
  if (microSession_.startedAt) {
    library_.Logger().Warning(
        "Business Layer: Application already triggered into foreground event, ignoring repeated "
        "OnApplicationIntoForeground.");
    return;
  }
  library_.Logger().Info("Business Layer: Application was launched.");
  NewSession();
}

void TelvarnBusinessLayer::OnApplicationPause(bool paused) {
  if (!isSetup_) return;
  if (paused) {
    library_.Logger().Info("Business Layer: going away into background");
    // The session report goes out before the library stops; the other branch mirrors this and
    // starts the library before reporting.
    IntoBackground();
    library_.Stop();
  } else {
    library_.Logger().Info("Business Layer: coming into foreground");
    library_.Start();
    IntoForeground();
  }
}

void TelvarnBusinessLayer::OnApplicationQuit() {
  if (!isSetup_) return;
  library_.Logger().Info("Business Layer: application quitting");
  EndMicroSession();
  library_.Stop();
}

}  // namespace client::telvarn
