#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace sdk {

// Where a stand-in SDK posts what it receives: `<BaseAddress>/sdk/<route>` with the "apikey"
// header. Only plain http to 127.0.0.1 is taken; an empty or other address posts nothing.
struct SdkSettings {
  std::string BaseAddress;
  std::string ApiKey = DefaultApiKey();

  // The build's analytics API key (BATTLE_ANALYTICS_API_KEY).
  static const std::string& DefaultApiKey();
};

// True for "http://127.0.0.1", optionally with ":port", nothing else after it but a "/".
bool IsLoopbackHttp(const std::string& baseAddress);

// What to do with the posts waiting at a pass of the worker.
enum class PostVerdict { Hold, Send, Drop };

// Fire-and-forget posts and tasks on one worker thread, in the order given. A post goes out only
// when the gate says Send; while it says Hold posts wait (at most kMaxHeld, the oldest go first),
// and Drop discards every post waiting. Reconsider() asks the gate again for the held posts.
class SdkPoster {
 public:
  static constexpr std::size_t kMaxHeld = 1000;

  SdkPoster(std::string route, SdkSettings settings, std::function<PostVerdict()> gate);
  ~SdkPoster();
  SdkPoster(const SdkPoster&) = delete;
  SdkPoster& operator=(const SdkPoster&) = delete;

  void Post(std::string kind, nlohmann::ordered_json data, std::string userId = "", std::string sessionId = "");
  // Runs the task on the worker thread, after what was queued before it.
  void Run(std::function<void()> task);
  void Reconsider();
  // Blocks until the worker has nothing left to do but hold posts (for tests and shutdown).
  void WaitIdle();

  [[nodiscard]] std::size_t HeldCount() const;
  [[nodiscard]] std::size_t SentCount() const;  // posts answered with status 200

 private:
  struct Item {
    bool IsPost = true;
    std::string Body;
    std::function<void()> Task;
  };

  void Loop();
  void Send(const std::string& body);

  std::string url_;
  std::string apiKey_;
  bool enabled_ = false;
  std::function<PostVerdict()> gate_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Item> queue_;
  std::deque<std::string> held_;
  bool reconsider_ = false;
  bool busy_ = false;
  bool stop_ = false;
  std::size_t sent_ = 0;
  std::thread worker_;
};

}  // namespace sdk
