#pragma once

#include <string>
#include <utility>
#include <vector>

#include "client/backend/Results.h"
#include "platform/web/Future.h"
#include "platform/web/HttpClient.h"

namespace backend {

// The only code that talks HTTP to the backend: one request per call, no retries, never
// throws; failures come back as a ResultData with status Error. Requests run on one shared
// client, driven by Poll() from the frame loop.
class WebRequests {
 public:
  using Form = std::vector<std::pair<std::string, std::string>>;  // fields in insertion order

  static web::Future<ResultData> Post(const std::string& url, const Form& form, int timeout, const std::string& token);
  static web::Future<ResultData> Post(const std::string& url, int timeout, const std::string& token);
  static web::Future<ResultData> PostJson(const std::string& url, const std::string& json, int timeout,
                                          const std::string& token);
  // Note the argument order: token before time-out.
  static web::Future<ResultData> Put(const std::string& url, const std::string& body, const std::string& token,
                                     int timeout);
  static web::Future<ResultData> Get(const std::string& url, int timeout, const std::string& token);
  // Never carries a body in its result.
  static web::Future<ResultData> Delete(const std::string& url, int timeout, const std::string& token);

  // The "Idempotency-Key" that every request but a GET carries while a scope is open: one
  // operation's retries of a mutating call are then applied once by the backend.
  class IdempotencyScope {
   public:
    explicit IdempotencyScope(std::string key);
    ~IdempotencyScope();
    IdempotencyScope(const IdempotencyScope&) = delete;
    IdempotencyScope& operator=(const IdempotencyScope&) = delete;

   private:
    std::string previous_;
  };
  // The key of the innermost open scope; empty when none is open.
  static const std::string& CurrentIdempotencyKey();

  static web::HttpClient& Client();
  static void Poll(int waitMs = 0);
  // Polls until done or `limit` passes; for tests and tools.
  template <class T>
  static bool PollUntilDone(const web::Future<T>& future,
                            std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return web::PollUntilDone(Client(), future, limit);
  }

  // Builds the result of a finished request (exposed for the tests of the mapping).
  static ResultData ToResult(const web::HttpResponse& response);
};

}  // namespace backend
