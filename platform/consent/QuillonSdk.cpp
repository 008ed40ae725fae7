/*
 * Runs the consent dialogue as a queue of tasks on one worker thread: load the stored choice, ask
 * if needed, store the answer, call back. loadConsent must succeed before a request is accepted. A
 * request either finishes at once in Ask or parks in pending_ until AnswerForm queues Finish for
 * it. mutex_ guards the state that the getters read from other threads, and it is released before
 * callbacks and the presenter run, so those may call back into the class.
 */
#include "platform/consent/QuillonSdk.h"

#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/sdkpost/PrivateFile.h"

namespace consent {

QuillonSdk::QuillonSdk(QuillonSettings settings) : settings_(std::move(settings)) {
  worker_ = std::thread([this] { Loop(); });
}

QuillonSdk::~QuillonSdk() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void QuillonSdk::setup(bool) {}

void QuillonSdk::loadConsent(std::shared_ptr<IQuillonCallback> callback) {
  Enqueue([this, callback] {
    std::error_code error;
    const std::filesystem::path folder(settings_.DataFolder);
    // A folder that does not exist yet is acceptable, while a path that names an ordinary file is
    // not. The error_code overloads report trouble without throwing on the worker.
    const bool usable = !settings_.DataFolder.empty() &&
                        (!std::filesystem::exists(folder, error) || std::filesystem::is_directory(folder, error));
    if (!usable) {
      if (callback) callback->onConsentDialogFailed(kLoadFailed, "the data folder cannot hold the consent choice");
      return;
    }
    std::optional<bool> choice;
    const std::string path = ChoicePath();
    // A missing file is no failure: loading succeeds with no choice. An existing file that cannot
    // be read fails and leaves the earlier state as it was.
    if (std::filesystem::exists(path, error)) {
      const auto text = sdk::ReadPrivateFile(path);
      if (!text) {
        if (callback) callback->onConsentDialogFailed(kLoadFailed, "the stored consent choice cannot be read");
        return;
      }
      // With exceptions turned off, bad JSON yields a discarded value, which fails the is_object
      // test below.
      const auto parsed = nlohmann::json::parse(*text, nullptr, false);
      // A damaged choice counts as none: the player is asked again.
      if (parsed.is_object() && parsed.contains("accepted") && parsed["accepted"].is_boolean()) {
        choice = parsed["accepted"].get<bool>();
      }
    }
    {
      // Both fields change under one lock, so getConsentStatus cannot see the loaded state with an
      // outdated choice.
      std::lock_guard<std::mutex> lock(mutex_);
      choice_ = choice;
      loaded_ = true;
    }
    if (callback) callback->onConsentDialogLoaded();
  });
}

void QuillonSdk::requestConsentIfRequired(std::shared_ptr<IQuillonCallback> callback) {
  Enqueue([this, callback] { Ask(ConsentForm::Kind::FirstConsent, callback); });
}

void QuillonSdk::manageConsent(std::shared_ptr<IQuillonCallback> callback) {
  Enqueue([this, callback] { Ask(ConsentForm::Kind::PrivacyOptions, callback); });
}

std::int32_t QuillonSdk::getConsentValue() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A refusal and a missing choice both give 0, and geography is not considered. Outside the EEA
  // with nothing stored this is 0 although getConsentMode grants everything.
  return choice_.value_or(false) ? 1 : 0;
}

void QuillonSdk::setTestDeviceGeography(std::int32_t geography) {
  std::lock_guard<std::mutex> lock(mutex_);
  testGeography_ = geography;
}

void QuillonSdk::setTestDeviceAdvertisingIdentifiers(const std::vector<std::string>&) {}

std::int32_t QuillonSdk::getPrivacyOptionsRequirementStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!loaded_) return 0;
  return RequiredLocked() ? 2 : 1;
}

std::int32_t QuillonSdk::getConsentStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!loaded_) return 0;
  if (!RequiredLocked()) return 1;
  // Obtained means answered, not accepted: in the EEA a stored refusal gives 3 here and 0 from
  // getConsentValue.
  return choice_ ? 3 : 2;
}

std::string QuillonSdk::getEncodedTCString() const { return ""; }

std::map<std::string, bool> QuillonSdk::getConsentMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // One answer covers all four entries. Before loading they are all false; afterwards they are
  // true where consent is not required or the choice was yes.
  const bool granted = loaded_ && (!RequiredLocked() || choice_.value_or(false));
  return {{"analyticsStorage", granted}, {"adStorage", granted}, {"adUserData", granted}, {"adPersonalization", granted}};
}

void QuillonSdk::SetFormPresenter(std::function<void(const ConsentForm&)> presenter) {
  // Used from the next form on; a form that is already pending is not presented again.
  std::lock_guard<std::mutex> lock(mutex_);
  presenter_ = std::move(presenter);
}

std::optional<ConsentForm> QuillonSdk::PendingForm() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!pending_) return std::nullopt;
  return pending_->Form;
}

bool QuillonSdk::AnswerForm(bool accepted) {
  PendingRequest request;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_) return false;
    // Taken out under the lock, so a second answer to the same form finds nothing and returns
    // false.
    request = std::move(*pending_);
    pending_.reset();
  }
  // Storing and the callback happen on the worker. True therefore means the answer was taken; a
  // failed write is reported through the callback.
  Enqueue([this, request, accepted] { Finish(request, accepted); });
  return true;
}

void QuillonSdk::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An open form does not count as work, so this returns while the player has yet to answer. On
  // the worker itself it would wait forever, as busy_ is set there.
  idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void QuillonSdk::Enqueue(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void QuillonSdk::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
    // Stop is tested before the next task is taken, so tasks still queued at destruction are
    // discarded.
    if (stop_) break;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    lock.unlock();
    task();
    lock.lock();
    busy_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

// The caller holds mutex_. The test value wins over the setting: "EEA" with 2 gives false, and any
// value other than 1 or 2 falls back to the setting.
bool QuillonSdk::RequiredLocked() const {
  if (testGeography_ == 1) return true;
  if (testGeography_ == 2) return false;
  return settings_.Geography == "EEA";
}

std::string QuillonSdk::ChoicePath() const {
  return (std::filesystem::path(settings_.DataFolder) / "consent_choice.json").string();
}

void QuillonSdk::Ask(ConsentForm::Kind kind, const std::shared_ptr<IQuillonCallback>& callback) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!loaded_ || pending_) {
    // Read before unlocking, because loaded_ is guarded by the mutex and the message below depends
    // on it.
    const bool notLoaded = !loaded_;
    lock.unlock();
    Failed(kind, callback, notLoaded ? kNotLoaded : kFormPending, notLoaded ? "consent was not loaded" : "a consent form is already open");
    return;
  }
  // Where consent is not required nothing is asked; a first request takes a stored choice.
  const bool required = RequiredLocked();
  // A privacy options request skips the stored choice, so the player can change an earlier answer.
  if (!required || (kind == ConsentForm::Kind::FirstConsent && choice_)) {
    // Dereferencing is valid because required being true here implies that choice_ is set. A
    // stored refusal thus answers false without a form; where consent is not required the answer
    // is true and nothing is stored.
    const bool given = required ? *choice_ : true;
    lock.unlock();
    Finished(kind, callback, given);
    return;
  }
  // OpenForm locks the same non-recursive mutex. No other form can slip in between, since Ask runs
  // on the worker alone.
  lock.unlock();
  OpenForm(kind, callback);
}

void QuillonSdk::Failed(ConsentForm::Kind kind, const std::shared_ptr<IQuillonCallback>& callback, std::int32_t code,
                        const std::string& message) {
  if (!callback) return;
  if (kind == ConsentForm::Kind::PrivacyOptions) {
    callback->onManageConsentFailed(code, message);
  } else {
    callback->onRequestConsentFailed(code, message);
  }
}

void QuillonSdk::Finished(ConsentForm::Kind kind, const std::shared_ptr<IQuillonCallback>& callback, bool given) {
  if (!callback) return;
  if (kind == ConsentForm::Kind::PrivacyOptions) {
    callback->onManageConsentFinished(given);
  } else {
    callback->onRequestConsentFinished(given);
  }
}

void QuillonSdk::OpenForm(ConsentForm::Kind kind, std::shared_ptr<IQuillonCallback> callback) {
  std::function<void(const ConsentForm&)> presenter;
  ConsentForm form;
  form.FormKind = kind;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the presenter is called, so a presenter may call AnswerForm directly. With no
    // presenter the form stays available through PendingForm.
    pending_ = PendingRequest{form, std::move(callback)};
    presenter = presenter_;
  }
  if (presenter) presenter(form);
}

void QuillonSdk::Finish(const PendingRequest& request, bool accepted) {
  const nlohmann::json stored = {{"accepted", accepted}};
  // The file is written before choice_ changes, so after a failed write the getters keep reporting
  // the earlier choice. The form is closed by then, and a new request is needed to ask again.
  if (!sdk::WritePrivateFile(ChoicePath(), stored.dump())) {
    Failed(request.Form.FormKind, request.Callback, kStoreFailed, "the consent choice cannot be stored");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    choice_ = accepted;
  }
  Finished(request.Form.FormKind, request.Callback, accepted);
}

}  // namespace consent
