/*
 * Tests the HTTP client against a loopback server, and the Future type through which it hands back
 * answers. A request advances only while the client is polled, so Exchange polls until its future
 * is done and continuations run inside Poll. Transport failures arrive as a response with an error
 * outcome, while an unusable URL makes Send throw.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/web/HttpClient.h"
#include "tests/platform/web/TestServer.h"

namespace web {
namespace {

using testing_web::TestServer;

// Sends one request and polls until it ends. A poll that gives up is recorded as a test failure
// before Get is reached.
HttpResponse Exchange(HttpClient& client, HttpRequest request) {
  auto future = client.Send(std::move(request));
  EXPECT_TRUE(PollUntilDone(client, future));
  return future.Get();
}

TEST(HttpClient, SendsMethodHeadersAndBodyAndReadsTheAnswer) {
  TestServer server;
  server.Answer(201, "made");
  HttpClient client;
  HttpRequest request;
  request.Method = "PUT";
  request.Url = server.Base() + "things/1";
  request.Headers = {{"Content-Type", "application/json"}, {"X-Trace", "abc"}};
  request.Body = R"({"a":1})";
  const auto response = Exchange(client, request);
  EXPECT_EQ(response.Outcome, HttpOutcome::Success);
  EXPECT_EQ(response.StatusCode, 201);
  EXPECT_EQ(response.Body, "made");
  // "made" is four bytes long.
  EXPECT_EQ(response.DownloadedBytes, 4u);
  const auto recorded = server.Last();
  EXPECT_EQ(recorded.Method, "PUT");
  EXPECT_EQ(recorded.Path, "/things/1");
  EXPECT_EQ(recorded.Body, R"({"a":1})");
  EXPECT_EQ(recorded.Headers.find("X-Trace")->second, "abc");
  // A finished request must leave the client's list; the future alone does not show that.
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClient, APostWithoutContentTypeSendsNoneAndAnEmptyHeaderCarriesNoValue) {
  TestServer server;
  HttpClient client;
  HttpRequest request;
  request.Method = "POST";
  request.Url = server.Base() + "empty";
  request.Body = std::string();
  request.Headers = {{"authorization", ""}};
  Exchange(client, request);
  const auto recorded = server.Last();
  // libcurl adds a form content type to a POST by itself unless told otherwise, so the client has
  // to suppress it.
  EXPECT_EQ(recorded.Headers.count("Content-Type"), 0u) << "libcurl's form default must not leak in";
  // Sent empty or left out: both carry no token.
  if (auto it = recorded.Headers.find("authorization"); it != recorded.Headers.end()) {
    EXPECT_EQ(it->second, "");
  }
}

TEST(HttpClient, ARedirectIsNotFollowed) {
  TestServer server;
  server.Respond([](const httplib::Request& request, httplib::Response& response) {
    // Only /moved redirects. A client that followed would get a normal answer from /elsewhere, and
    // the server would have recorded two requests instead of one.
    if (request.path == "/moved") response.set_redirect("/elsewhere");
  });
  HttpClient client;
  HttpRequest request;
  request.Url = server.Base() + "moved";
  const auto response = Exchange(client, request);
  EXPECT_EQ(response.StatusCode, 302);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpClient, ASilentServerPastTheTimeOutEndsAsRequestTimeout) {
  TestServer server;
  server.Respond([](const httplib::Request&, httplib::Response& response) {
    // Sleeps 1600 ms against a client limit of 1 s, so the limit passes with 600 ms to spare while
    // the server can still finish soon after.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    response.set_content("late", "text/plain");
  });
  HttpClient client;
  HttpRequest request;
  request.Url = server.Base() + "slow";
  request.TimeoutSeconds = 1;
  const auto response = Exchange(client, request);
  EXPECT_EQ(response.Outcome, HttpOutcome::ConnectionError);
  EXPECT_EQ(response.ErrorText, "Request timeout");
  // No answer arrived, so there is no HTTP status and the code stays 0.
  EXPECT_EQ(response.StatusCode, 0);
}

TEST(HttpClient, ARefusedConnectionIsAConnectionErrorAndABadUrlIsRefusedAtOnce) {
  HttpClient client;
  HttpRequest request;
  // Nothing is expected to listen on port 1 of the loopback address, so the connection is refused
  // without leaving the machine.
  request.Url = "http://127.0.0.1:1/";
  const auto response = Exchange(client, request);
  EXPECT_EQ(response.Outcome, HttpOutcome::ConnectionError);
  EXPECT_EQ(response.ErrorText, "Cannot connect to destination host");

  for (const char* url : {"not a url", "ftp://127.0.0.1/file", "file:///etc/passwd", ""}) {
    HttpRequest bad;
    bad.Url = url;
    EXPECT_THROW(client.Send(bad), std::invalid_argument) << url;
  }
  // A Send that throws must not leave an entry among the running requests.
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClient, AContinuationMayStartTheNextRequestInsidePoll) {
  TestServer server;
  HttpClient client;
  HttpRequest first;
  first.Url = server.Base() + "one";
  // Not done until the continuation assigns a real request to it, so the loop below can test it
  // from the start.
  Future<HttpResponse> second;
  client.Send(first).OnDone([&](const Future<HttpResponse>&) {
    HttpRequest next;
    next.Url = server.Base() + "two";
    // Calls Send while Poll is still handling the first request, so the client must accept new
    // entries in the middle of its own loop.
    second = client.Send(next);
  });
  // Limits the wait to ten seconds, so a continuation that never runs fails the assertion below
  // instead of hanging.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!(second.IsDone()) && std::chrono::steady_clock::now() < end) client.Poll(10);
  ASSERT_TRUE(second.IsDone());
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(Future, ThenChainsValuesAndCarriesExceptionsThrough) {
  Future<int> source;
  auto doubled = source.Then([](const int& v) { return v * 2; });
  // The function returns a future itself, and Then flattens it: chained gives the string and not a
  // future of a future. With 21 set below, doubled becomes 42 and chained "42".
  auto chained = doubled.Then([](const int& v) { return Future<std::string>::FromValue(std::to_string(v)); });
  // The return type is spelled out because a lambda that only throws would be deduced as void, and
  // the next Then takes an int.
  auto failed = source.Then([](const int&) -> int { throw std::runtime_error("boom"); });
  auto afterFailure = failed.Then([](const int& v) { return v + 1; });
  EXPECT_FALSE(chained.IsDone());
  source.Set(21);
  EXPECT_EQ(chained.Get(), "42");
  // The function behind afterFailure never runs; the exception thrown one step earlier is passed
  // on and comes out of Get.
  ASSERT_TRUE(afterFailure.HasError());
  EXPECT_THROW(afterFailure.Get(), std::runtime_error);
}

}  // namespace
}  // namespace web
