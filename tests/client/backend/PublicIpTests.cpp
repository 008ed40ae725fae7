#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/backend/DebugLog.h"
#include "client/backend/TaskUtils.h"
#include "client/backend/WebRequests.h"
#include "tests/platform/web/TestServer.h"

namespace backend {
namespace {

using testing_web::TestServer;

class AnalyticsLines final : public backend::RecordingBase {
 public:
  void Log(const std::string& text) override { Lines.push_back(text); }
  void LogError(const std::string& text) override { Lines.push_back(text); }
  void LogExceptionMessage(const std::string& message) override { Lines.push_back(message); }
  void LogNetworkRequest(const std::string& url, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {
    Lines.push_back(url);
  }
  std::vector<std::string> Lines;
};

class PublicIpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedUrl = TaskUtils::PublicIpUrl();
    DebugLog::SetSink([this](DebugLog::Level level, const std::string& line) {
      (level == DebugLog::Level::Error ? errors : infos).push_back(line);
    }, true);
    client::AnalyticsBridge::Install(&analytics);
  }
  void TearDown() override {
    client::AnalyticsBridge::Install(nullptr);
    DebugLog::SetSink({}, false);
    TaskUtils::PublicIpUrl() = savedUrl;
  }
  std::string Lookup() {
    auto future = TaskUtils::GetPublicIPAddress();
    EXPECT_TRUE(WebRequests::PollUntilDone(future));
    EXPECT_FALSE(future.HasError()) << "a failed look-up never faults";
    return future.HasError() ? "<faulted>" : future.Get();
  }
  std::string savedUrl;
  std::vector<std::string> infos;
  std::vector<std::string> errors;
  AnalyticsLines analytics;
};

struct AnswerCase {
  const char* why;
  int status;
  std::string body;
  bool fallback;
};

TEST_F(PublicIpTest, AnswersGiveTheBodyUnchangedOrTheFallbackWithOneErrorLine) {
  TestServer server;
  TaskUtils::PublicIpUrl() = server.Base() + "ip";
  const AnswerCase cases[] = {
      {"a trailing line break is kept: nothing is trimmed", 200, "203.0.113.7\n", false},
      {"64 bytes is still an answer", 200, std::string(64, '1'), false},
      {"a 65-byte body is not an address", 200, std::string(65, '1'), true},
      {"a failed status", 500, "203.0.113.7", true},
  };
  for (const auto& c : cases) {
    infos.clear();
    errors.clear();
    analytics.Lines.clear();
    server.Answer(c.status, c.body);
    const std::string address = Lookup();
    EXPECT_EQ(address, c.fallback ? TaskUtils::FallbackIp() : c.body) << c.why;
    if (c.fallback) {
      ASSERT_EQ(errors.size(), 1U) << c.why;
      EXPECT_EQ(errors[0].rfind("Error getting public IP: ", 0), 0U) << c.why;
      EXPECT_TRUE(infos.empty()) << c.why;
    } else {
      EXPECT_TRUE(errors.empty()) << c.why;
      EXPECT_EQ(infos, std::vector<std::string>{"Public IP is: " + c.body}) << c.why;
    }
    for (const auto& line : analytics.Lines) EXPECT_EQ(line.find("203.0.113.7"), std::string::npos) << "the address reached analytics: " << line;
    EXPECT_EQ(server.Last().Path, "/ip");
  }
}

TEST_F(PublicIpTest, AnUnreachableServiceGivesTheFallbackAndOneErrorLine) {
  std::string closed;
  {
    TestServer gone;
    closed = gone.Base() + "ip";
  }
  TaskUtils::PublicIpUrl() = closed;
  EXPECT_EQ(Lookup(), TaskUtils::FallbackIp());
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0].rfind("Error getting public IP: ", 0), 0U);
  EXPECT_GT(errors[0].size(), std::string("Error getting public IP: ").size()) << "the request's error text follows";
}

}  // namespace
}  // namespace backend
