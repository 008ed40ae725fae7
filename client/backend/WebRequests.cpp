/*
 * Builds HTTP requests and turns their responses into ResultData. The verb methods fill in method,
 * address and body, then pass through Send, which adds the shared headers and attaches the logging
 * and the mapping by ToResult. The client and the current idempotency key are process-wide state.
 */
#include "client/backend/WebRequests.h"

#include <utility>

#include "client/backend/Analytics.h"
#include "client/backend/Utils.h"

namespace backend {
namespace {

std::string& IdempotencyKey() {
  static std::string key;
  return key;
}

// The idempotency key is read here, when the request is sent, so a scope has to be open at this
// moment and not when the response arrives.
web::Future<ResultData> Send(const char* verbLabel, web::HttpRequest request, int timeout, const std::string& token) {
  // A time-out below 1 leaves the request's own default in place.
  if (timeout >= 1) request.TimeoutSeconds = timeout;
  request.Headers.emplace_back("authorization", token);
  if (!IdempotencyKey().empty() && request.Method != "GET") request.Headers.emplace_back("Idempotency-Key", IdempotencyKey());
  // Copied before the request is moved away, because the continuation still needs the address for
  // the log.
  const std::string url = request.Url;
  web::Future<web::HttpResponse> sent;
  try {
    // The monitoring capture would wrap here; it is a pass-through and keeps no headers or bodies.
    sent = WebRequests::Client().Send(std::move(request));
  } catch (const std::exception& error) {
    // An exception while sending becomes an already finished Error with code 0; this path logs no
    // network request.
    return web::Future<ResultData>::FromValue(ResultData{ResultType::Error, std::string(error.what()), 0});
  }
  // The label is captured as a bare pointer, so callers must pass a string literal or other text
  // that outlives the request.
  return sent.Then([url, verbLabel](const web::HttpResponse& response) {
    AnalyticsBridge::LogNetworkRequest(url, verbLabel, response.DurationMs, response.StatusCode,
                                       response.DownloadedBytes);
    return WebRequests::ToResult(response);
  });
}

web::HttpRequest Request(const char* method, const std::string& url) {
  web::HttpRequest request;
  request.Method = method;
  request.Url = url;
  return request;
}

}  // namespace

// Saves the outer key while installing its own, so scopes nest: with A open, opening and closing B
// brings A back. Scopes must close in reverse order of opening.
WebRequests::IdempotencyScope::IdempotencyScope(std::string key) : previous_(std::exchange(IdempotencyKey(), std::move(key))) {}
WebRequests::IdempotencyScope::~IdempotencyScope() { IdempotencyKey() = std::move(previous_); }
const std::string& WebRequests::CurrentIdempotencyKey() { return IdempotencyKey(); }

web::HttpClient& WebRequests::Client() {
  static web::HttpClient client;
  return client;
}

void WebRequests::Poll(int waitMs) { Client().Poll(waitMs); }

ResultData WebRequests::ToResult(const web::HttpResponse& response) {
  ResultData result;
  if (response.Outcome != web::HttpOutcome::Success) {
    result.status = ResultType::Error;
    // The error text comes first, then a space and the body, so a reader that wants the body's
    // JSON must first skip the prefix.
    result.response = response.ErrorText + " " + response.Body.value_or("");
    result.responseCode = response.StatusCode;
  } else {
    result.status = ResultType::Success;
    result.response = response.Body;
    // Success reports 0, not the HTTP status such as 200; check the status field instead.
    result.responseCode = 0;
  }
  return result;
}

web::Future<ResultData> WebRequests::Post(const std::string& url, const Form& form, int timeout,
                                          const std::string& token) {
  auto request = Request("POST", url);
  std::string body;
  for (const auto& [key, value] : form) {
    // An encoded field holds at least "=", so the body is empty only before the first one. The
    // fields a=1 and b="x y" give "a=1&b=x+y".
    if (!body.empty()) body += '&';
    body += EncodeFormComponent(key) + "=" + EncodeFormComponent(value);
  }
  request.Body = std::move(body);
  request.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
  return Send("POST", std::move(request), timeout, token);
}

web::Future<ResultData> WebRequests::Post(const std::string& url, int timeout, const std::string& token) {
  auto request = Request("POST", url);
  request.Body = std::string();
  return Send("POST", std::move(request), timeout, token);
}

web::Future<ResultData> WebRequests::PostJson(const std::string& url, const std::string& json, int timeout,
                                              const std::string& token) {
  auto request = Request("POST", url);
  request.Body = json;
  request.Headers.emplace_back("Content-Type", "application/json");
  return Send("POST", std::move(request), timeout, token);
}

web::Future<ResultData> WebRequests::Put(const std::string& url, const std::string& body, const std::string& token,
                                         int timeout) {
  auto request = Request("PUT", url);
  request.Body = body;
  request.Headers.emplace_back("Content-Type", "application/json");
  return Send("PUT", std::move(request), timeout, token);
}

web::Future<ResultData> WebRequests::Get(const std::string& url, int timeout, const std::string& token) {
  return Send("GET", Request("GET", url), timeout, token);
}

web::Future<ResultData> WebRequests::Delete(const std::string& url, int timeout, const std::string& token) {
  auto request = Request("DELETE", url);
  request.ReadBody = false;
  return Send("DELETE", std::move(request), timeout, token);
}

}  // namespace backend
