/*
 * Posts JSON envelopes over HTTP from one worker thread, so callers only queue work and do not
 * wait for the network. A gate decides whether a post is sent, held in memory or dropped; held
 * posts are looked at again when new work arrives, on Reconsider, or when the gate has opened by
 * the end of a pass. `mutex_` guards the queue, the held posts and the flags, and is released
 * while sending. Posting is on only for a loopback address.
 */
#include "platform/sdkpost/SdkPoster.h"

#include <curl/curl.h>

#include <cctype>
#include <utility>

namespace sdk {
namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlGlobal() { curl_global_cleanup(); }
};

void EnsureCurl() { static CurlGlobal global; }

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

std::string TrimSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

// After the fixed prefix only a port of one to five digits and slashes may follow: ":8080/"
// passes, while a path, an empty port or a further digit of the host fails.
bool IsLoopbackHttp(const std::string& baseAddress) {
  static const std::string prefix = "http://127.0.0.1";
  if (baseAddress.compare(0, prefix.size(), prefix) != 0) return false;
  std::size_t at = prefix.size();
  if (at < baseAddress.size() && baseAddress[at] == ':') {
    const std::size_t digitsFrom = ++at;
    while (at < baseAddress.size() && std::isdigit(static_cast<unsigned char>(baseAddress[at])) != 0) ++at;
    if (at == digitsFrom || at - digitsFrom > 5) return false;
  }
  for (; at < baseAddress.size(); ++at) {
    if (baseAddress[at] != '/') return false;
  }
  return true;
}

SdkPoster::SdkPoster(std::string route, SdkSettings settings, std::function<PostVerdict()> gate)
    : apiKey_(std::move(settings.ApiKey)), gate_(std::move(gate)) {
  enabled_ = IsLoopbackHttp(settings.BaseAddress);
  if (enabled_) {
    EnsureCurl();
    url_ = TrimSlashes(settings.BaseAddress) + "/sdk/" + route;
  }
  if (!gate_) gate_ = [] { return PostVerdict::Send; };
  // Started last, since Loop reads the members set above. It runs even when posting is off, so
  // tasks given to Run still execute.
  worker_ = std::thread([this] { Loop(); });
}

// The pass under way is finished before join returns; work still in the queue is dropped.
SdkPoster::~SdkPoster() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void SdkPoster::Post(std::string kind, nlohmann::ordered_json data, std::string userId, std::string sessionId) {
  if (!enabled_) return;
  nlohmann::ordered_json envelope = {{"kind", std::move(kind)},
                             {"user_id", std::move(userId)},
                             {"session_id", std::move(sessionId)},
                             {"data", data.is_object() ? std::move(data) : nlohmann::ordered_json::object()}};
  Item item;
  // With `replace`, invalid UTF-8 becomes U+FFFD instead of making dump throw.
  item.Body = envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    queue_.push_back(std::move(item));
  }
  wake_.notify_all();
}

void SdkPoster::Run(std::function<void()> task) {
  Item item;
  item.IsPost = false;
  item.Task = std::move(task);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    queue_.push_back(std::move(item));
  }
  wake_.notify_all();
}

void SdkPoster::Reconsider() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reconsider_ = true;
  }
  wake_.notify_all();
}

// Held posts do not count as work. A task must not call this, because `busy_` stays true until the
// task returns.
void SdkPoster::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return stop_ || (queue_.empty() && !busy_ && !reconsider_); });
}

std::size_t SdkPoster::HeldCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_.size();
}

std::size_t SdkPoster::SentCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

void SdkPoster::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty() || reconsider_; });
    if (stop_) break;
    reconsider_ = false;
    busy_ = true;
    std::deque<Item> items;
    items.swap(queue_);
    lock.unlock();

    // Held posts first, so the order of posts stays the order they were made in.
    const PostVerdict heldVerdict = gate_();
    if (heldVerdict != PostVerdict::Hold) {
      lock.lock();
      std::deque<std::string> held;
      held.swap(held_);
      lock.unlock();
      if (heldVerdict == PostVerdict::Send) {
        for (const std::string& body : held) Send(body);
      }
    }
    for (Item& item : items) {
      if (!item.IsPost) {
        if (item.Task) item.Task();
        continue;
      }
      const PostVerdict verdict = gate_();
      if (verdict == PostVerdict::Send) {
        Send(item.Body);
      } else if (verdict == PostVerdict::Hold) {
        std::lock_guard<std::mutex> heldLock(mutex_);
        // When the store is full, the oldest held post gives way to the newest.
        if (held_.size() >= kMaxHeld) held_.pop_front();
        held_.push_back(std::move(item.Body));
      }
    }

    lock.lock();
    // Catches a gate that opened during the pass, with no Reconsider call needed. The gate runs
    // under `mutex_` here, so it must not call methods that lock it.
    if (!held_.empty() && gate_() != PostVerdict::Hold) reconsider_ = true;
    busy_ = false;
    if (queue_.empty() && !reconsider_) idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

// One attempt per post: a failed transfer or a status other than 200 leaves `sent_` as it was, and
// the body is not queued again.
void SdkPoster::Send(const std::string& body) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return;
  curl_slist* headers = nullptr;
  const std::string keyHeader = "apikey: " + apiKey_;
  headers = curl_slist_append(headers, keyHeader.c_str());
  headers = curl_slist_append(headers, "Content-Type: application/json");
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  // curl does not copy the body, which must stay unchanged until perform returns.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
#endif
  // Keeps curl from using signals for its timeouts, as a multi-threaded program needs.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 2L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 5L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
  const CURLcode code = curl_easy_perform(easy);
  long status = 0;
  if (code == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  if (status == 200) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++sent_;
  }
}

}  // namespace sdk
