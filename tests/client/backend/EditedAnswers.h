#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/platform/web/TestServer.h"

namespace backend_tests {

// A loopback server in front of the in-process backend: every request goes on to the backend
// and its answer comes back, but a successful answer of a route given an edit is changed first.
// For answer shapes the backend never sends (two different card lists in one claim, a success
// without the user record), so the data managers' handling of them is shown.
class EditedAnswers {
 public:
  using Json = nlohmann::json;
  explicit EditedAnswers(int backendPort) : port_(backendPort) {
    server_.Respond([this](const httplib::Request& request, httplib::Response& response) { Forward(request, response); });
  }
  [[nodiscard]] std::string Base() const { return server_.Base(); }
  // `route` as addressed, without the leading "/" (ids included).
  void Edit(const std::string& route, std::function<void(Json&)> edit) {
    std::lock_guard lock(mutex_);
    edits_[route] = std::move(edit);
  }

 private:
  void Forward(const httplib::Request& request, httplib::Response& response) {
    httplib::Client client("127.0.0.1", port_);
    httplib::Headers headers;
    for (const char* name : {"authorization", "Idempotency-Key"}) {
      if (request.has_header(name)) headers.emplace(name, request.get_header_value(name));
    }
    const std::string type = request.get_header_value("Content-Type");
    httplib::Result answer = request.method == "GET"    ? client.Get(request.path, headers)
                             : request.method == "PUT"  ? client.Put(request.path, headers, request.body, type)
                             : request.method == "POST" ? client.Post(request.path, headers, request.body, type)
                                                        : client.Delete(request.path, headers);
    if (!answer) {
      response.status = 502;
      return;
    }
    response.status = answer->status;
    std::string body = answer->body;
    std::function<void(Json&)> edit;
    {
      std::lock_guard lock(mutex_);
      if (const auto found = edits_.find(request.path.substr(1)); found != edits_.end()) edit = found->second;
    }
    if (edit && answer->status == 200) {
      Json json = Json::parse(body);
      edit(json);
      body = json.dump();
    }
    response.set_content(body, "application/json");
  }

  int port_;
  testing_web::TestServer server_;
  std::mutex mutex_;
  std::map<std::string, std::function<void(Json&)>> edits_;
};

}  // namespace backend_tests
