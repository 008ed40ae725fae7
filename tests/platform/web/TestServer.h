#pragma once

// A loopback HTTP server for transport tests: records every request and answers through a
// replaceable responder.
#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_web {

struct Recorded {
  std::string Method;
  std::string Path;
  httplib::Headers Headers;
  std::string Body;
};

class TestServer {
 public:
  using Responder = std::function<void(const httplib::Request&, httplib::Response&)>;

  TestServer() {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      Responder responder;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back({request.method, request.path, request.headers, request.body});
        responder = responder_;
      }
      if (responder) responder(request, response);
      else response.set_content("{}", "application/json");
    };
    // One request per connection, so stopping never waits for an idle keep-alive.
    server_.set_keep_alive_max_count(1);
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Put(".*", handler);
    server_.Delete(".*", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the loop runs would be lost and the join would never return.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~TestServer() {
    server_.stop();
    thread_.join();
  }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void Respond(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
  }
  // Answers every request with this status and body.
  void Answer(int status, std::string body) {
    Respond([status, body](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(body, "application/json");
    });
  }
  std::vector<Recorded> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  Recorded Last() {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? Recorded{} : requests_.back();
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Recorded> requests_;
  Responder responder_;
};

}  // namespace testing_web
