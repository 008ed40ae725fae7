/*
 * Sends real requests to a local test server and checks both ends: the ResultData that a call
 * finishes with and the request the server saw. Calls return futures that are polled to
 * completion, so a test goes through Await before it reads a result or the server's last request.
 * Tests that look at network reports install a recording analytics object for their duration.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/backend/WebRequests.h"
#include "tests/platform/web/TestServer.h"

namespace backend {
namespace {

using testing_web::TestServer;

// Code is the status as reported, 200 for a success, where the ResultData of the same call holds
// 0.
struct NetworkReport {
  std::string Url, Method;
  std::int64_t Code;
};

// Keeps everything in memory; the prefixes tell the three kinds of log line apart in one list.
class RecordingAnalytics final : public backend::RecordingBase {
 public:
  void Log(const std::string& text) override { Lines.push_back("log: " + text); }
  void LogError(const std::string& text) override { Lines.push_back("error: " + text); }
  void LogExceptionMessage(const std::string& message) override { Lines.push_back("exception: " + message); }
  void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t, std::int64_t code,
                         std::uint64_t) override {
    Reports.push_back({url, method, code});
  }
  std::vector<std::string> Lines;
  std::vector<NetworkReport> Reports;
};

// A failed poll is recorded but doesn't stop the helper, as gtest's ASSERT can't be used in a
// function that returns a value.
ResultData Await(const web::Future<ResultData>& future) {
  EXPECT_TRUE(WebRequests::PollUntilDone(future));
  return future.Get();
}

struct StatusCase {
  const char* why;
  int status;
  ResultType expectedStatus;
  std::int64_t expectedCode;
  const char* expectedText;
};

// A failure's text is the status line, one blank and the body. A success drops its 200 for code 0,
// so callers have to go by the status and not by the code.
const StatusCase StatusCases[] = {
    {"a 200 gives the body and code 0", 200, ResultType::Success, 0, "body"},
    {"a 401 keeps its status and the client text, a blank and the body", 401, ResultType::Error, 401,
     "HTTP/1.1 401 Unauthorized body"},
    {"a 421 is a failed answer too", 421, ResultType::Error, 421, "HTTP/1.1 421 Misdirected Request body"},
    {"a 422 is a failed answer too", 422, ResultType::Error, 422, "HTTP/1.1 422 Unprocessable Entity body"},
    {"a 404 is a failed answer", 404, ResultType::Error, 404, "HTTP/1.1 404 Not Found body"},
    {"a 500 is a failed answer", 500, ResultType::Error, 500, "HTTP/1.1 500 Internal Server Error body"},
};

TEST(WebRequests, StatusesMapToResults) {
  TestServer server;
  RecordingAnalytics analytics;
  client::AnalyticsBridge::Install(&analytics);
  for (const auto& c : StatusCases) {
    server.Answer(c.status, "body");
    const auto result = Await(WebRequests::Get(server.Base() + "x", 20, "Bearer t"));
    EXPECT_EQ(result.status, c.expectedStatus) << c.why;
    EXPECT_EQ(result.responseCode, c.expectedCode) << c.why;
    EXPECT_EQ(result.response.value_or("<none>"), c.expectedText) << c.why;
    ASSERT_FALSE(analytics.Reports.empty());
    EXPECT_EQ(analytics.Reports.back().Code, c.status) << "the report carries the client's status: " << c.why;
    EXPECT_EQ(analytics.Reports.back().Method, "GET");
  }
  // Taken out before the local object goes out of scope, or the bridge would keep a pointer to a
  // dead one.
  client::AnalyticsBridge::Install(nullptr);
}

TEST(WebRequests, ASilentServerPastTheTimeOutGivesRequestTimeoutWithTheTrailingBlank) {
  TestServer server;
  // The answer takes 1600 ms against a time-out of 1 second, so the client gives up first. No
  // status arrived, hence code 0, and the blank is the separator before an empty body.
  server.Respond([](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    response.set_content("late", "text/plain");
  });
  const auto result = Await(WebRequests::Post(server.Base() + "slow", 1, ""));
  EXPECT_EQ(result.status, ResultType::Error);
  EXPECT_EQ(result.response, "Request timeout ");
  EXPECT_EQ(result.responseCode, 0);
}

// The body is that of the answer: a success leaves the response absent, and a failure ends after
// the separating blank, though the server sent "ignored" both times.
TEST(WebRequests, ADeleteNeverCarriesABody) {
  TestServer server;
  server.Answer(200, "ignored");
  auto ok = Await(WebRequests::Delete(server.Base() + "gone", 20, "Bearer t"));
  EXPECT_EQ(ok.status, ResultType::Success);
  EXPECT_FALSE(ok.response.has_value());
  EXPECT_EQ(server.Last().Method, "DELETE");
  server.Answer(500, "ignored");
  auto failed = Await(WebRequests::Delete(server.Base() + "gone", 20, "Bearer t"));
  EXPECT_EQ(failed.response, "HTTP/1.1 500 Internal Server Error ");
}

// The URL fails before anything is sent, so there is no request to report.
TEST(WebRequests, ABadUrlGivesTheExceptionTextCodeZeroAndNoReport) {
  RecordingAnalytics analytics;
  client::AnalyticsBridge::Install(&analytics);
  const auto result = Await(WebRequests::Get("no scheme here", 20, ""));
  client::AnalyticsBridge::Install(nullptr);
  EXPECT_EQ(result.status, ResultType::Error);
  EXPECT_EQ(result.response, "Invalid URL: no scheme here");
  EXPECT_EQ(result.responseCode, 0);
  EXPECT_TRUE(analytics.Reports.empty());
}

TEST(WebRequests, EachVerbSendsItsBodyTypeAndTheTokenUnchanged) {
  TestServer server;
  // b before a shows that fields aren't sorted. The blank turns into +, the & is escaped so it
  // can't split the field, and é becomes its two UTF-8 bytes.
  Await(WebRequests::Post(server.Base() + "form", {{"b", "2 &"}, {"a", "1"}, {"c", "é"}}, 20, "Bearer t"));
  // Copied, since later requests change what Last() gives.
  auto form = server.Last();
  EXPECT_EQ(form.Body, "b=2+%26&a=1&c=%C3%A9") << "fields in insertion order, percent-encoded";
  EXPECT_EQ(form.Headers.find("Content-Type")->second, "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_EQ(form.Headers.find("authorization")->second, "Bearer t");

  Await(WebRequests::Post(server.Base() + "emptyform", WebRequests::Form{}, 20, "Bearer t"));
  EXPECT_EQ(server.Last().Body, "");
  EXPECT_EQ(server.Last().Headers.count("Content-Type"), 1u) << "an empty form keeps the form media type";

  // This overload has no body and so sends no media type, unlike the empty form above.
  Await(WebRequests::Post(server.Base() + "bare", 20, "Bearer t"));
  EXPECT_EQ(server.Last().Headers.count("Content-Type"), 0u);

  Await(WebRequests::PostJson(server.Base() + "json", R"({"k":1})", 20, "Bearer t"));
  EXPECT_EQ(server.Last().Headers.find("Content-Type")->second, "application/json");
  EXPECT_EQ(server.Last().Body, R"({"k":1})");

  // Put takes the token before the time-out, the reverse of the other calls here.
  Await(WebRequests::Put(server.Base() + "put", R"([1])", "Bearer t", 20));
  EXPECT_EQ(server.Last().Method, "PUT");
  EXPECT_EQ(server.Last().Headers.find("Content-Type")->second, "application/json");
}

}  // namespace
}  // namespace backend
