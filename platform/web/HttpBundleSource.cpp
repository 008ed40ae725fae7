/*
 * Turns bundle paths into GET requests and their responses into finished reads. Fetch() checks the
 * path, starts a request and files the read beside its future in pending_; Poll() drives the
 * client, fills each read whose response has arrived and drops it from the list. Without further
 * Poll() calls a started read never finishes.
 */
#include "platform/web/HttpBundleSource.h"

#include <stdexcept>

namespace web {

namespace {

bool AbsoluteHttp(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Each segment of letters, digits and "-_." (and not "." or ".."), so a catalogue cannot aim a
// read outside the bundle route or add a query.
bool PlainPath(const std::string& path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  // start may equal the size, so that a trailing slash yields an empty last segment: "a/" is
  // refused, "a/b" passes.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    for (const char c : segment) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
      if (!ok) return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

HttpBundleSource::HttpBundleSource(std::string base, int timeoutSeconds) : base_(std::move(base)), timeoutSeconds_(timeoutSeconds) {
  // The check also guarantees a non-empty base_ for back() below.
  if (!AbsoluteHttp(base_)) throw std::invalid_argument("bundle source address is not absolute http or https: " + base_);
  if (base_.back() != '/') base_ += '/';
}

std::shared_ptr<engine::BundleSource::Read> HttpBundleSource::Fetch(const std::string& path) {
  auto read = std::make_shared<Read>();
  if (!PlainPath(path)) {
    // Finished at once and kept out of pending_, so the caller sees the failure without a poll.
    read->done = true;
    read->error = "not a plain bundle path: " + path;
    return read;
  }
  HttpRequest request;
  request.Url = base_ + "bundles/" + path;
  request.TimeoutSeconds = timeoutSeconds_;
  pending_.push_back({read, client_.Send(std::move(request))});
  return read;
}

void HttpBundleSource::Poll() {
  if (pending_.empty()) return;
  client_.Poll(pollWaitMs);
  std::erase_if(pending_, [this](Pending& p) {
    if (!p.response.IsDone()) return false;
    Read& read = *p.read;
    read.done = true;
    try {
      const HttpResponse& response = p.response.Get();
      // The client reports an unfollowed redirect such as 302 as Success, hence the separate test
      // for 200. A time-out reads "HTTP 0 Request timeout".
      if (response.Outcome != HttpOutcome::Success || response.StatusCode != 200) {
        read.error = "HTTP " + std::to_string(response.StatusCode) + (response.ErrorText.empty() ? "" : " " + response.ErrorText);
      } else if (!response.Body || response.Body->size() > maxBodyBytes) {
        read.error = response.Body ? "body above the size limit" : "no body";
      } else {
        read.bytes = *response.Body;
        read.ok = true;
      }
    } catch (const std::exception& e) {
      read.error = e.what();
    }
    return true;
  });
}

}  // namespace web
