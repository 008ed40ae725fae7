/*
 * Runs one coroutine loop that sends a request, waits for its answer frame by frame, stores the
 * outcome and then brings the two views in line with it. SetCheckConnection starts and stops the
 * loop, and a cancellation token ends it at its next resumption. The stored result is empty until
 * a check has decided it, and while it is empty the views are left as they are.
 */
#include "client/app/InternetConnection.h"

#include "client/backend/WebRequests.h"
#include "client/ui/Overlays.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

std::string& InternetConnection::HealthHost() {
  static std::string host = "http://127.0.0.1:8080";
  return host;
}

std::string InternetConnection::TestUrl() {
  // Trailing slashes are dropped first, so a host written with or without them gives a single
  // slash before the path.
  std::string host = HealthHost();
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + "/healthy";
}

std::function<InternetConnection::ConnectionViews()>& InternetConnection::ViewSource() {
  static std::function<ConnectionViews()> source;
  return source;
}

void InternetConnection::Initialize(IServiceProvider& /*provider*/) { _isConnected.reset(); }

void InternetConnection::Deinitialize() {
  StopCheckingInternet();
  _checkConnection = false;
  _isConnected.reset();
}

void InternetConnection::OnDestroy() { StopCheckingInternet(); }

void InternetConnection::SetCheckConnection(bool check) {
  // The last result is forgotten even when the switch does not change, so IsConnected reads false
  // until the next check decides.
  _isConnected.reset();
  if (check == _checkConnection) return;
  _checkConnection = check;
  if (check) StartCheckingInternet();
  else StopCheckingInternet();
}

void InternetConnection::StartCheckingInternet() {
  // Cancelling the earlier source before replacing it keeps two loops from running side by side
  // when this is called twice.
  if (_cancellationTokenSource) _cancellationTokenSource->Cancel();
  _cancellationTokenSource.emplace();
  _checkInternetTask = CheckInternetLoop(_cancellationTokenSource->Token());
}

void InternetConnection::StopCheckingInternet() {
  if (!_cancellationTokenSource) return;
  _cancellationTokenSource->Cancel();
  _cancellationTokenSource.reset();
}

void InternetConnection::AllowSlowConnectionMessage(bool allow) {
  if (allow == _allowSlowConnectionMessage) return;
  _allowSlowConnectionMessage = allow;
  // Applies the new permission to the last result at once instead of after the next check.
  UpdateViews();
}

// After a cancellation the loop touches nothing of the component: it may be gone.
engine::Task<> InternetConnection::CheckInternetLoop(engine::CancellationToken token) {
  while (!token.IsCancellationRequested()) {
    bool faulted = false;
    try {
      co_await CheckInternet(token);
    } catch (const engine::OperationCanceledException&) {
      co_return;
    } catch (const std::exception& error) {
      // A failure that arrives after cancellation must leave before the lines below, which write
      // to members.
      if (token.IsCancellationRequested()) co_return;
      engine::Logger::LogException(error);
      faulted = true;
    }
    if (faulted) {
      ++faultedChecks_;
      _isConnected = false;
      _responseTime = 0;
    }
    UpdateViews();
    try {
      co_await engine::Delay(_delayMs, token);
    } catch (const engine::OperationCanceledException&) {
      co_return;
    }
  }
}

engine::Task<> InternetConnection::CheckInternet(engine::CancellationToken token) {
  web::HttpRequest request;
  request.Method = "HEAD";
  request.Url = TestUrl();
  request.TimeoutSeconds = _requestTimeout;
  request.ReadBody = false;
  web::HttpClient& http = backend::WebRequests::Client();
  const engine::Time& time = engine::Engine::Get().GetTime();
  const double start = time.RealtimeSinceStartup();
  const web::Future<web::HttpResponse> answer = http.Send(std::move(request));
  // The request advances through Poll once a frame. The token is tested straight after each
  // resumption, before any member is touched, because the component may have been destroyed during
  // the wait.
  while (!answer.IsDone()) {
    co_await engine::YieldFrame{};
    token.ThrowIfCancellationRequested();
    http.Poll(0);
    // The time-out also runs on the frame clock, so a stalled answer ends on time there too.
    if (!answer.IsDone() && time.RealtimeSinceStartup() - start >= _requestTimeout) {
      _isConnected = false;
      _responseTime = 0;
      co_return;
    }
  }
  const web::HttpResponse& response = answer.Get();
  switch (response.Outcome) {
    case web::HttpOutcome::ConnectionError:
    case web::HttpOutcome::ProtocolError:
      _isConnected = false;
      _responseTime = 0;
      break;
    case web::HttpOutcome::Success:
      _isConnected = true;
      _responseTime = static_cast<float>(time.RealtimeSinceStartup() - start);
      break;
    // This outcome decides nothing: the previous result and response time stay, and after a reset
    // the result remains empty.
    case web::HttpOutcome::DataProcessingError:
      break;
  }
}

void InternetConnection::UpdateViews() {
  if (!_isConnected) return;
  const ConnectionViews views = ViewSource() ? ViewSource()() : ConnectionViews{};
  if (!*_isConnected) {
    if (views.slowConnection != nullptr) views.slowConnection->Hide();
    if (views.disconnected != nullptr) views.disconnected->ShowDisconnectionSign();
    return;
  }
  if (views.disconnected != nullptr) views.disconnected->Hide();
  if (views.slowConnection == nullptr) return;
  // With the threshold at 2.0, an answer after 2.5 seconds shows the pop-up if messages are
  // allowed; one after 0.3 seconds, or a withdrawn permission, hides a visible one.
  if (_responseTime >= _responseTimeThreshold && _allowSlowConnectionMessage) {
    views.slowConnection->Show();
  } else if (views.slowConnection->IsVisible()) {
    views.slowConnection->Hide();
  }
}

}  // namespace client
