#include "client/analytics/publisher/TelvarnWorker.h"

#include <curl/curl.h>

#include <algorithm>

namespace client::telvarn {
namespace {

// An answer past this size is cut (so it fails to parse) rather than held in memory.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
  auto* body = static_cast<std::string*>(out);
  const std::size_t bytes = size * count;
  if (body->size() < kMaxAnswerBytes) body->append(data, std::min(bytes, kMaxAnswerBytes - body->size()));
  return bytes;
}

int Progress(void* worker, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<TelvarnWorker*>(worker)->Aborting() ? 1 : 0;
}

}  // namespace

TelvarnWorker::TelvarnWorker(std::function<void()> tick, std::chrono::milliseconds interval, bool automaticTimer)
    : tick_(std::move(tick)), interval_(interval), automaticTimer_(automaticTimer) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  curl_ = curl_easy_init();
  thread_ = std::thread([this] { Run(); });
}

TelvarnWorker::~TelvarnWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    aborting_ = true;
  }
  wake_.notify_all();
  thread_.join();
  if (curl_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

void TelvarnWorker::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void TelvarnWorker::SetTimerRunning(bool running) {
  {
    std::lock_guard lock(mutex_);
    if (running && !timerRunning_) nextTick_ = std::chrono::steady_clock::now() + interval_;
    timerRunning_ = running;
  }
  wake_.notify_all();
}

bool TelvarnWorker::TimerRunning() const {
  std::lock_guard lock(mutex_);
  return timerRunning_;
}

void TelvarnWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return stopping_ || (tasks_.empty() && !busy_); });
}

void TelvarnWorker::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const bool timed = automaticTimer_ && timerRunning_;
    if (tasks_.empty()) {
      if (timed && std::chrono::steady_clock::now() >= nextTick_) {
        nextTick_ += interval_;
        if (nextTick_ < std::chrono::steady_clock::now()) nextTick_ = std::chrono::steady_clock::now() + interval_;
        tasks_.push_back(tick_);
      } else {
        idle_.notify_all();
        if (timed) {
          wake_.wait_until(lock, nextTick_);
        } else {
          wake_.wait(lock);
        }
        continue;
      }
    }
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    lock.unlock();
    try {
      task();
    } catch (...) {
    }
    lock.lock();
    busy_ = false;
  }
  tasks_.clear();
  idle_.notify_all();
}

HttpAnswer TelvarnWorker::Post(const std::string& url, const std::string& body,
                               const std::map<std::string, std::string>& headers) {
  HttpAnswer answer;
  auto* curl = static_cast<CURL*>(curl_);
  if (curl == nullptr) {
    answer.failure = HttpAnswer::Failure::Other;
    answer.error = "HTTP client unavailable";
    return answer;
  }
  curl_easy_reset(curl);
  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(list);
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
  }
  answer.error = curl_easy_strerror(code);
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    answer.failure = HttpAnswer::Failure::Aborted;
  } else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY) {
    answer.failure = HttpAnswer::Failure::Unreachable;
  } else {
    answer.failure = HttpAnswer::Failure::Other;
  }
  return answer;
}

}  // namespace client::telvarn
