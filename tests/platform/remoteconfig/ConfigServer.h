#pragma once

// A loopback remote-configuration service: answers GET /remote-config with the published
// document and status, changeable while a client runs.
#include <mutex>
#include <string>

#include "tests/platform/web/TestServer.h"

namespace testing_web {

class ConfigServer {
 public:
  ConfigServer() {
    server.Respond([this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      if (request.path != "/remote-config") {
        response.status = 404;
        return;
      }
      response.status = status_;
      response.set_content(body_, "application/json");
    });
  }
  void Publish(std::string document, int status = 200) {
    std::lock_guard lock(mutex_);
    body_ = std::move(document);
    status_ = status;
  }
  [[nodiscard]] std::size_t Requests() { return server.Requests().size(); }
  [[nodiscard]] std::string Base() const { return server.Base(); }

  TestServer server;

 private:
  std::mutex mutex_;
  std::string body_ = R"({"version": 1, "values": {}})";
  int status_ = 200;
};

}  // namespace testing_web
