#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/consent/ConsentGate.h"

namespace adid {

// A new random GUID in its 8-4-4-4-12 lower-case form (version 4).
std::string NewGuid();

// Stand-in of the device's advertising-identifier class: one GUID per installation, kept in
// "advertising_id" (0600) in the app's data folder. Answers wait for the consent step; with ad
// storage or ad user data denied the answer is an empty id with tracking off and no file is made.
// Answers run on the class's worker thread: the caller hops to its own thread.
class AdvertisingIdClient {
 public:
  using Answer = std::function<void(const std::string& id, bool trackingEnabled)>;

  AdvertisingIdClient(std::string dataFolder, std::shared_ptr<consent::ConsentGate> gate);
  ~AdvertisingIdClient();
  AdvertisingIdClient(const AdvertisingIdClient&) = delete;
  AdvertisingIdClient& operator=(const AdvertisingIdClient&) = delete;

  void RequestId(Answer answer);
  // Blocks until every request that can be answered has been (tests).
  void WaitIdle();

 private:
  void Loop();
  std::string ReadOrCreate();

  std::string path_;
  std::shared_ptr<consent::ConsentGate> gate_;
  int subscription_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Answer> waiting_;
  bool busy_ = false;
  bool stop_ = false;
  bool recheck_ = false;
  std::thread worker_;
};

}  // namespace adid
