/*
 * Drives the connection check frame by frame against a loopback HTTP server whose answers the
 * tests can hold back. The fixture points the component's static health host and view source at
 * its own server and overlays, then puts both back when it ends. A typical test switches checking
 * on, waits until the request has reached the server, moves the manual clock while the answer is
 * held, releases it and reads the component's state. The clock moves only when a test steps it, so
 * response times and repeat intervals come out exact.
 */
#include "client/app/InternetConnection.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "client/ui/Overlays.h"
#include "tests/client/app/AppFixture.h"

namespace {

using client::InternetConnection;

// /healthy on loopback: answers with a status, or holds every answer until released.
class HealthServer {
 public:
  HealthServer() {
    server.Respond([this](const httplib::Request& request, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      // Counted before the wait, so a test can see that a request has reached the server while its
      // answer is still held. The wait gives up the mutex, which lets Arrived, Answer and Release
      // run meanwhile.
      ++arrived_;
      released_.wait(lock, [this] { return !hold_; });
      // Read after the wait, so a status set during the hold applies to the held answer too.
      response.status = request.path == "/healthy" ? status_ : 404;
    });
  }
  // A handler still waiting must be let go before the server member is destroyed.
  ~HealthServer() { Release(); }
  void Answer(int status) {
    std::lock_guard lock(mutex_);
    status_ = status;
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
    }
    released_.notify_all();
  }
  [[nodiscard]] int Arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }

  testing_web::TestServer server;

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool hold_ = false;
  int status_ = 200;
  int arrived_ = 0;
};

class InternetConnectionTests : public apptest::AppFixture {
 protected:
  InternetConnectionTests() {
    savedHost = InternetConnection::HealthHost();
    InternetConnection::HealthHost() = health.server.Base();
    disconnected = Make<client::PlayerDisconnectedView>("PlayerDisconnectedView");
    slow = Make<client::GenericSlowConnectionView>("GenericSlowConnectionView");
    // The lambda captures this fixture, so the destructor has to clear the static source before
    // the fixture is gone.
    InternetConnection::ViewSource() = [this] { return InternetConnection::ConnectionViews{disconnected, slow}; };
    auto* object = engine.CreateObject("InternetConnection");
    engine.DontDestroyOnLoad(object);
    connection = object->AddComponent<InternetConnection>();
    connection->Initialize(provider);
    Step();
  }
  ~InternetConnectionTests() override {
    // Null when a test has destroyed the component itself.
    if (connection != nullptr) connection->Deinitialize();
    InternetConnection::ViewSource() = nullptr;
    InternetConnection::HealthHost() = savedHost;
    health.Release();
  }
  // Frames without moving the clock until `count` checks have been answered.
  void UntilAnswered(int count) {
    ASSERT_TRUE(FramesUntil([&] { return health.Arrived() >= count && backend::WebRequests::Client().InFlight() == 0; }, 0));
    Steps(2, 0);
  }

  HealthServer health;
  InternetConnection* connection = nullptr;
  client::PlayerDisconnectedView* disconnected = nullptr;
  client::GenericSlowConnectionView* slow = nullptr;
  std::string savedHost;
};

TEST_F(InternetConnectionTests, HealthAnswersSetTheStateAndTheViews) {
  struct Case {
    const char* name;
    int status;
    double seconds;   // the manual clock's time while the answer is held
    bool allowSlow;
    bool connected;
    float responseTime;
    bool sign;        // the connection-lost sign
    bool slowPopUp;
  };
  const Case cases[] = {
      {"fast", 200, 0.5, true, true, 0.5f, false, false},
      {"2.0 s with the message allowed", 200, 2.0, true, true, 2.0f, false, true},
      {"2.0 s with the message forbidden", 200, 2.0, false, true, 2.0f, false, false},
      {"HTTP 500", 500, 0.0, true, false, 0.0f, true, false},
      {"HTTP 404", 404, 0.0, true, false, 0.0f, true, false},
      {"time-out after 20 s", 200, 20.0, true, false, 0.0f, true, false},
  };
  int checks = 0;
  for (const Case& c : cases) {
    // Ends the previous case's loop, so that each case starts without a result and sends its own
    // first request.
    connection->SetCheckConnection(false);
    Settle();
    connection->AllowSlowConnectionMessage(c.allowSlow);
    health.Answer(c.status);
    health.Hold();
    connection->SetCheckConnection(true);
    EXPECT_FALSE(connection->IsConnected()) << c.name << ": no answer yet";
    ASSERT_TRUE(FramesUntil([&] { return health.Arrived() > checks; }, 0)) << c.name;
    ++checks;
    // The clock moves only while the answer is held, so this step is the whole response time: 2.0
    // gives ResponseTime 2.0 and counts as slow, 0.5 does not. At 20.0 the check has failed,
    // although the server then answers 200.
    Step(c.seconds);
    Step(0);
    health.Release();
    UntilAnswered(checks);
    Settle();
    EXPECT_EQ(health.server.Last().Method, "HEAD") << c.name;
    EXPECT_EQ(health.server.Last().Path, "/healthy") << c.name;
    EXPECT_EQ(connection->IsConnected(), c.connected) << c.name;
    EXPECT_FLOAT_EQ(connection->ResponseTime(), c.responseTime) << c.name;
    EXPECT_EQ(disconnected->IsVisible(), c.sign) << c.name;
    EXPECT_EQ(slow->IsVisible(), c.slowPopUp) << c.name;
  }
}

TEST_F(InternetConnectionTests, ChecksRepeat4000MsAfterEachAnswerAndNeverOverlap) {
  connection->SetCheckConnection(true);
  UntilAnswered(1);
  EXPECT_TRUE(connection->IsConnected());
  // 3.99 s is just short of the 4 s interval; the 0.02 s below brings it to 4.01 s and the second
  // check goes out.
  Step(3.99);
  Steps(3, 0);
  EXPECT_EQ(health.Arrived(), 1);
  Step(0.02);
  UntilAnswered(2);
  EXPECT_EQ(health.Arrived(), 2);

  // A held answer: no second request however long it takes (under the time-out).
  health.Hold();
  Step(4.0);
  ASSERT_TRUE(FramesUntil([&] { return health.Arrived() == 3; }, 0));
  // Ten seconds pass, more than two intervals but under the 20 s time-out, so an overlapping check
  // would show up as a fourth arrival.
  Steps(10, 1.0);
  EXPECT_EQ(health.Arrived(), 3);
  health.Release();
  UntilAnswered(3);
}

TEST_F(InternetConnectionTests, AllowingTheMessageWhileTheLastAnswerIsSlowShowsItAtOnceAndForbiddingHidesIt) {
  health.Hold();
  connection->SetCheckConnection(true);
  ASSERT_TRUE(FramesUntil([&] { return health.Arrived() == 1; }, 0));
  Step(3.0);
  health.Release();
  UntilAnswered(1);
  Settle();
  EXPECT_FALSE(slow->IsVisible());
  connection->AllowSlowConnectionMessage(true);
  // No frame runs between the two calls, so the pop-up has to change inside
  // AllowSlowConnectionMessage itself.
  EXPECT_TRUE(slow->IsVisible());
  connection->AllowSlowConnectionMessage(false);
  EXPECT_FALSE(slow->IsVisible());
}

TEST_F(InternetConnectionTests, AnExceptionInACheckCountsAsFailedAndTheLoopGoesOn) {
  enginetest::LogCapture log;
  InternetConnection::HealthHost() = "not an address";
  connection->SetCheckConnection(true);
  Step(0);
  EXPECT_EQ(connection->FaultedChecks(), 1);
  EXPECT_EQ(connection->LastResult(), false);
  EXPECT_TRUE(disconnected->IsVisible());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1);

  Step(4.0);
  Step(0);
  EXPECT_EQ(connection->FaultedChecks(), 2) << "the loop survived and checked again";

  InternetConnection::HealthHost() = health.server.Base();
  Step(4.0);
  // The two faulted checks never reached the server, so this is its first arrival.
  UntilAnswered(1);
  EXPECT_TRUE(connection->IsConnected());
  EXPECT_FALSE(disconnected->IsVisible());
}

TEST_F(InternetConnectionTests, SwitchingOffAndOnClearsTheResultAndRunsOneFreshLoop) {
  connection->SetCheckConnection(true);
  UntilAnswered(1);
  ASSERT_TRUE(connection->IsConnected());
  connection->SetCheckConnection(true);
  EXPECT_EQ(connection->LastResult(), std::nullopt) << "every switch clears the result";
  UntilAnswered(1);
  EXPECT_EQ(health.Arrived(), 1) << "switching on again while on starts nothing";

  connection->SetCheckConnection(false);
  // Longer than two intervals, so a loop that was still running would have sent another request.
  Step(10.0);
  Steps(3, 0);
  EXPECT_EQ(health.Arrived(), 1) << "off: no checks";
  connection->SetCheckConnection(true);
  UntilAnswered(2);
  Step(4.0);
  UntilAnswered(3);
  // One check before the switch-off, one on switching on and one 4 s later; a surviving old loop
  // would add to the three.
  EXPECT_EQ(health.Arrived(), 3) << "one loop only: the old one ended";
  EXPECT_TRUE(connection->IsConnected());
}

TEST_F(InternetConnectionTests, AComponentDestroyedMidCheckIsNotTouchedAgain) {
  health.Hold();
  connection->SetCheckConnection(true);
  ASSERT_TRUE(FramesUntil([&] { return health.Arrived() == 1; }, 0));
  engine.Destroy(connection->Owner());
  Step(0);
  health.Release();
  ASSERT_TRUE(FramesUntil([&] { return backend::WebRequests::Client().InFlight() == 0; }, 0));
  // 25 s in all, enough for several more checks if the loop had outlived its component.
  Steps(5, 5.0);
  EXPECT_EQ(health.Arrived(), 1);
  // The pointer dangles once the owner is destroyed; clearing it keeps the fixture's destructor
  // from calling Deinitialize on it.
  connection = nullptr;
}

}  // namespace

namespace {

// The connection-lost sign and the slow-connection pop-up as the check drives them, in
// English; the pictures go to tests/output/screens/connection-*.png.
TEST_F(InternetConnectionTests, TheOverlaysAsShown) {
  UsePresenter();
  UseLanguage("en_US");
  health.Answer(500);
  connection->SetCheckConnection(true);
  UntilAnswered(1);
  Settle();
  ASSERT_TRUE(disconnected->IsVisible());
  Shot("connection-lost");

  health.Answer(200);
  // Held before the clock reaches the next check, so that the second request is caught and its
  // answer can be made 2.5 s late.
  health.Hold();
  connection->AllowSlowConnectionMessage(true);
  Step(4.0);
  ASSERT_TRUE(FramesUntil([&] { return health.Arrived() == 2; }, 0));
  Step(2.5);
  health.Release();
  UntilAnswered(2);
  Settle();
  EXPECT_FALSE(disconnected->IsVisible());
  ASSERT_TRUE(slow->IsVisible());
  Shot("connection-slow");
}

}  // namespace
