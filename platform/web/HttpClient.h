#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/Future.h"

namespace web {

// One HTTP request. TLS peers are always verified and redirects are never followed.
struct HttpRequest {
  std::string Method = "GET";  // GET, POST, PUT, DELETE or HEAD
  std::string Url;
  std::vector<std::pair<std::string, std::string>> Headers;  // sent in this order
  std::optional<std::string> Body;  // sent as is; absent sends none
  int TimeoutSeconds = 0;           // 1 or more limits the whole request; 0 or less: no limit
  bool ReadBody = true;             // false discards the response body
};

enum class HttpOutcome : std::int32_t {
  Success = 0,
  ConnectionError = 1,  // no usable response: resolve, connect, time-out
  ProtocolError = 2,    // a response with status 400 or above
  DataProcessingError = 3,
};

struct HttpResponse {
  HttpOutcome Outcome = HttpOutcome::Success;
  std::int64_t StatusCode = 0;       // as the server answered; 0 when no response arrived
  std::string ErrorText;             // "Request timeout" for a time-out; empty on success
  std::optional<std::string> Body;   // absent when the body was not read
  std::uint64_t DownloadedBytes = 0;
  std::int64_t DurationMs = 0;
};

// HTTP over libcurl's multi interface. Send() starts a request; Poll(), called once per frame,
// drives every transfer and completes futures on the calling thread.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Throws std::invalid_argument for a URL that is not absolute http or https.
  Future<HttpResponse> Send(HttpRequest request);
  // Drives the transfers; waits up to `waitMs` for socket activity first (0: none).
  void Poll(int waitMs = 0);
  [[nodiscard]] std::size_t InFlight() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Polls until `future` is done or `limit` passes; true when done. For tests and tools.
template <class T>
bool PollUntilDone(HttpClient& client, const Future<T>& future,
                   std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!future.IsDone() && std::chrono::steady_clock::now() < end) client.Poll(10);
  return future.IsDone();
}

}  // namespace web
