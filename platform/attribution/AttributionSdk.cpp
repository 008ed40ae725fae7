/*
 * Reports the start and named events through a poster whose verdict follows the gate's ad consent,
 * and hands conversion data to the app's receiver. InitSdk must come before StartSdk, which takes
 * effect once. The shared fields are copied out under mutex_, and the poster is called after it is
 * released. A gate decision makes the poster reconsider what it holds.
 */
#include "platform/attribution/AttributionSdk.h"

#include <nlohmann/json.hpp>

#include "platform/adid/AdvertisingId.h"

namespace attribution {

// The device id is drawn anew for each object and not stored. It does not change afterwards, which
// is why it is read without the lock.
AttributionSdk::AttributionSdk(AttributionSettings settings, std::shared_ptr<consent::ConsentGate> gate)
    : settings_(std::move(settings)), gate_(gate ? std::move(gate) : consent::ConsentGate::Shared()),
      deviceId_(adid::NewGuid()) {
  std::weak_ptr<consent::ConsentGate> weakGate = gate_;
  poster_ = std::make_shared<sdk::SdkPoster>("attribution", settings_.Post, [weakGate] {
    const auto g = weakGate.lock();
    // A gate that no longer exists counts as undecided, so events are held and not sent.
    if (!g || !g->Decided()) return sdk::PostVerdict::Hold;
    return g->AdsAllowed() ? sdk::PostVerdict::Send : sdk::PostVerdict::Drop;
  });
  std::weak_ptr<sdk::SdkPoster> weakPoster = poster_;
  subscription_ = gate_->Subscribe([weakPoster] {
    if (auto p = weakPoster.lock()) p->Reconsider();
  });
}

AttributionSdk::~AttributionSdk() { gate_->Unsubscribe(subscription_); }

void AttributionSdk::InitSdk(const std::string& devKey, const std::string& appId, AttributionCallbacks receiver) {
  std::lock_guard<std::mutex> lock(mutex_);
  devKey_ = devKey;
  appId_ = appId;
  receiver_ = std::move(receiver);
  initialized_ = true;
}

void AttributionSdk::EnableTcfDataCollection(bool) {}
void AttributionSdk::SetCollectOaid(bool) {}
void AttributionSdk::SetIsDebug(bool) {}

// The configuration is ignored; the call leaves only a flag.
void AttributionSdk::StartPurchaseConnector(const PurchaseConnectorConfig&) {
  std::lock_guard<std::mutex> lock(mutex_);
  purchaseConnector_ = true;
}

void AttributionSdk::StartSdk() {
  std::string appId;
  std::string userId;
  AttributionCallbacks receiver;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A start before InitSdk returns without setting started_, so a later start still works. Once
    // started, further calls do nothing, and a receiver given to InitSdk after that gets no
    // conversion data.
    if (!initialized_ || started_) return;
    started_ = true;
    appId = appId_;
    userId = userId_;
    receiver = receiver_;
  }
  // The user id is the one known at this moment; SetCustomerUserId must come first for the start
  // to carry it.
  poster_->Post("start", {{"app_id", appId}, {"device_id", deviceId_}}, userId);
  std::string data = settings_.ConversionData;
  // Configured conversion data is delivered exactly as given, without adding the device id; only
  // the organic default built here contains it.
  if (data.empty()) {
    data = nlohmann::json{{"af_status", "Organic"}, {"is_first_launch", true}, {kDeviceIdKey, deviceId_}}.dump();
  }
  // The receiver and the text are captured by value, so the task needs neither this object's
  // fields nor its lock.
  poster_->Run([receiver, data] {
    if (receiver.OnConversionDataSuccess) receiver.OnConversionDataSuccess(data);
  });
}

void AttributionSdk::SetCustomerUserId(const std::string& userId) {
  std::lock_guard<std::mutex> lock(mutex_);
  userId_ = userId;
}

void AttributionSdk::SendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
  std::string userId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the poster judges the event, so SentEvents also lists names that consent
    // later drops. Neither InitSdk nor StartSdk is required here.
    events_.push_back(name);
    userId = userId_;
  }
  poster_->Post(name, nlohmann::ordered_json(values), userId);
}

void AttributionSdk::Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Keeps the newest 200 lines: with 200 present, the oldest goes before the new one is added.
  if (log_.size() >= 200) log_.erase(log_.begin());
  log_.push_back(line);
}

bool AttributionSdk::IsInitialized() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return initialized_;
}

bool AttributionSdk::IsStarted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

std::vector<std::string> AttributionSdk::LogLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

std::vector<std::string> AttributionSdk::SentEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

void AttributionSdk::WaitIdle() { poster_->WaitIdle(); }

}  // namespace attribution
