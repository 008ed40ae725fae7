/*
 * Runs a publisher library inside the test process against an HTTP server on loopback. A test
 * builds a collector, passes its ingest address to the library wrapper, drives the timer, clock
 * and main-thread queue itself, then reads back what was posted, announced or logged. The server's
 * handlers run on other threads, so recorded requests, queued actions and log lines are each
 * guarded by a mutex and handed out as copies. Both sides take their keys from the same constant,
 * which is what makes the checksums agree.
 */
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nettle/base64.h>
#include <nettle/hmac.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/analytics/publisher/EnvironmentsDefinition.h"
#include "client/analytics/publisher/Telvarn.h"

namespace client::telvarn::testing {

inline const Telvarn::EnvironmentProperties kKeys{"11111111-2222-3333-4444-555555555555",
                                                 "66666666-7777-8888-9999-aaaaaaaaaaaa"};

// The SHA-1 digest has 20 bytes, which Base64 turns into 28 characters with padding.
// base64_encode_raw writes no terminating zero, so the string is built with an explicit length.
inline std::string Base64HmacSha1(const std::string& body, const std::string& key) {
  hmac_sha1_ctx ctx;
  hmac_sha1_set_key(&ctx, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
  hmac_sha1_update(&ctx, body.size(), reinterpret_cast<const std::uint8_t*>(body.data()));
  std::uint8_t digest[SHA1_DIGEST_SIZE];
  hmac_sha1_digest(&ctx, SHA1_DIGEST_SIZE, digest);
  char out[BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE)];
  base64_encode_raw(out, SHA1_DIGEST_SIZE, digest);
  return std::string(out, sizeof out);
}

// The loopback collector's contract: POST /ingest with "apikey" and "checksum" (Base64
// HMAC-SHA1 of the body), checked like the real one (400 on a mismatch); POST /metrics.
class Collector {
 public:
  struct Post {
    std::string body;
    std::string apikey;
    std::string contentType;
  };

  // Binding happens here and only listening is left to the thread, so the port is known, and the
  // addresses are usable, as soon as the constructor returns.
  Collector() {
    server_.Post("/ingest", [this](const httplib::Request& request, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      posts_.push_back({request.body, request.get_header_value("apikey"), request.get_header_value("Content-Type")});
      arrived_.notify_all();
      // The wait gives up the mutex, so a test can still read the recorded posts while the reply
      // is held back. status and answer are read after it, so the values in place at Release
      // decide the reply.
      released_.wait(lock, [&] { return !hold_; });
      const bool signedRight = request.get_header_value("apikey") == apiKey &&
                               request.get_header_value("checksum") == Base64HmacSha1(request.body, hmacKey);
      response.status = signedRight ? status : 400;
      response.set_content(signedRight ? answer : std::string("bad signature"), "application/json");
    });
    server_.Post("/metrics", [this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard lock(mutex_);
      metrics_.push_back(request.body);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // Release comes first because a handler still waiting on the condition would keep the server
  // from finishing, and the join would then hang.
  ~Collector() {
    Release();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  [[nodiscard]] std::string IngestAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ingest"; }
  [[nodiscard]] std::string MetricsAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/metrics"; }

  std::vector<Post> Posts() {
    std::lock_guard lock(mutex_);
    return posts_;
  }
  std::vector<std::string> Metrics() {
    std::lock_guard lock(mutex_);
    return metrics_;
  }
  // Takes no lock itself: Posts locks the mutex, which is not recursive, and returns a copy that
  // can be walked freely.
  std::vector<std::string> Bodies() {
    std::vector<std::string> out;
    for (const Post& p : Posts()) out.push_back(p.body);
    return out;
  }
  // Handlers wait (after recording the post) until Release.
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
  // Counts posts since construction, including those answered with 400, and can return before the
  // reply is sent. There is no timeout, so asking for more posts than will arrive blocks the test.
  void WaitForPosts(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return posts_.size() >= count; });
  }

  int status = 200;
  std::string answer = R"({"content":[]})";
  std::string apiKey = kKeys.ApiKey;
  std::string hmacKey = kKeys.HmacKey;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable released_;
  bool hold_ = false;
  std::vector<Post> posts_;
  std::vector<std::string> metrics_;
};

// A port nobody listens on: connections are refused.
inline int ClosedPort() {
  // The zeroed address leaves the port at 0, which lets the system pick a free one. getsockname
  // reads the choice back, and closing the socket leaves the port without a listener.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// The main thread's queue, run by hand.
class MainQueue {
 public:
  // The returned function holds a plain pointer to this queue, so the queue must outlive whoever
  // keeps the poster.
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> action) {
      std::lock_guard lock(mutex_);
      actions_.push_back(std::move(action));
    };
  }
  // Swaps the actions out and runs them unlocked, so an action may post another without deadlock.
  // What it posts waits for the next Run.
  void Run() {
    std::deque<std::function<void()>> actions;
    {
      std::lock_guard lock(mutex_);
      actions.swap(actions_);
    }
    for (auto& a : actions) a();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> actions_;
};

// Process and thread ids in the name keep parallel test runs apart, and removing the folder first
// clears leftovers from an earlier process with the same id.
inline std::filesystem::path FreshFolder(const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("telvarn-" + name + "-" + std::to_string(::getpid()) + "-" +
                     std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

// A set-up library against a collector, timer driven by hand, clock and main thread by hand.
struct Library {
  // The log sink, parameters and session id are in place before Setup, so lines logged during
  // set-up are captured too.
  Library(const std::filesystem::path& folder, const std::string& ingest, const std::string& metrics = "") {
    TelvarnSettings settings;
    settings.dataFolder = folder;
    settings.ingestionAddress = ingest;
    settings.metricsAddress = metrics;
    settings.postToMain = main.Poster();
    settings.clock = [this] { return now.load(); };
    settings.automaticTimer = false;
    telvarn = std::make_unique<Telvarn>(settings);
    telvarn->Logger().SetSink([this](TelvarnLogger::Level level, const std::string& line) {
      std::lock_guard lock(logMutex);
      log.emplace_back(level, line);
    });
    globals = std::make_shared<CustomGlobalParameters>();
    globals->PlayerLevel = 1;
    globals->SessionCount = 1;
    telvarn->SetCustomGlobalParameters(globals);
    telvarn->SetSessionId("s-1");
    telvarn->Setup(kKeys);
  }
  // The timer is not automatic here, so queued events that depend on it move only through this
  // call. Waiting for idle lets the test check results straight afterwards.
  void TickAndWait() {
    telvarn->Tick();
    telvarn->WaitIdle();
  }
  bool Logged(const std::string& part) {
    std::lock_guard lock(logMutex);
    for (const auto& [level, line] : log) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(logMutex);
    std::vector<std::string> out;
    for (const auto& entry : log) out.push_back(entry.second);
    return out;
  }

  static constexpr std::int64_t kStart = 638000000000000000LL;
  std::atomic<std::int64_t> now{kStart};
  MainQueue main;
  std::mutex logMutex;
  std::vector<std::pair<TelvarnLogger::Level, std::string>> log;
  std::shared_ptr<CustomGlobalParameters> globals;
  // Declared last so that it is destroyed first: its clock, poster and log sink use the members
  // above, which must still exist while it shuts down.
  std::unique_ptr<Telvarn> telvarn;
};

}  // namespace client::telvarn::testing
