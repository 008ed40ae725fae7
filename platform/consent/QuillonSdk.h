#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace consent {

// The callbacks of the consent SDK; they arrive on the SDK's own thread.
class IQuillonCallback {
 public:
  virtual ~IQuillonCallback() = default;
  virtual void onConsentDialogLoaded() = 0;
  virtual void onConsentDialogFailed(std::int32_t code, const std::string& message) = 0;
  virtual void onRequestConsentFinished(bool consentGiven) = 0;
  virtual void onRequestConsentFailed(std::int32_t code, const std::string& message) = 0;
  virtual void onManageConsentFinished(bool consentGiven) = 0;
  virtual void onManageConsentFailed(std::int32_t code, const std::string& message) = 0;
};

struct QuillonSettings {
  // Geography of the device: "EEA" requires consent; any other value does not.
  std::string Geography;
  // The app's data folder; the player's choice is kept there in "consent_choice.json" (0600).
  std::string DataFolder;
};

// A consent form waiting for the player. The client shows it and answers through
// QuillonSdk::AnswerForm; headless runs answer it the same way.
struct ConsentForm {
  enum class Kind { FirstConsent, PrivacyOptions };
  Kind FormKind = Kind::FirstConsent;
};

// Stand-in of the publisher's native consent SDK: loads the stored choice, asks the player with
// an accept/refuse form only where the geography requires it, and keeps the choice in a file.
// Calls may come from any thread; callbacks run on the SDK's worker thread, in order.
class QuillonSdk {
 public:
  static constexpr std::int32_t kLoadFailed = 1;
  static constexpr std::int32_t kNotLoaded = 2;
  static constexpr std::int32_t kStoreFailed = 3;
  static constexpr std::int32_t kFormPending = 4;

  explicit QuillonSdk(QuillonSettings settings);
  ~QuillonSdk();
  QuillonSdk(const QuillonSdk&) = delete;
  QuillonSdk& operator=(const QuillonSdk&) = delete;

  void setup(bool flag);
  void loadConsent(std::shared_ptr<IQuillonCallback> callback);
  void requestConsentIfRequired(std::shared_ptr<IQuillonCallback> callback);
  void manageConsent(std::shared_ptr<IQuillonCallback> callback);
  [[nodiscard]] std::int32_t getConsentValue() const;
  // 0: the setting's geography, 1: inside the EEA, 2: outside it.
  void setTestDeviceGeography(std::int32_t geography);
  void setTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& identifiers);
  [[nodiscard]] std::int32_t getPrivacyOptionsRequirementStatus() const;  // 0 unknown, 1 not required, 2 required
  [[nodiscard]] std::int32_t getConsentStatus() const;  // 0 unknown, 1 not required, 2 required, 3 obtained
  [[nodiscard]] std::string getEncodedTCString() const;
  // "analyticsStorage", "adStorage", "adUserData", "adPersonalization".
  [[nodiscard]] std::map<std::string, bool> getConsentMode() const;

  // The form UI: called on the SDK's thread whenever a form opens.
  void SetFormPresenter(std::function<void(const ConsentForm&)> presenter);
  [[nodiscard]] std::optional<ConsentForm> PendingForm() const;
  // The player's answer to the open form; false when no form is open.
  bool AnswerForm(bool accepted);
  // Blocks until the worker has run everything queued (tests).
  void WaitIdle();

 private:
  struct PendingRequest {
    ConsentForm Form;
    std::shared_ptr<IQuillonCallback> Callback;
  };

  void Enqueue(std::function<void()> task);
  void Loop();
  [[nodiscard]] bool RequiredLocked() const;
  [[nodiscard]] std::string ChoicePath() const;
  // A consent request (FirstConsent) or a privacy options request, on the worker: refused
  // before the choice is loaded or while a form is open, answered at once when no form is
  // needed, otherwise it opens the form.
  void Ask(ConsentForm::Kind kind, const std::shared_ptr<IQuillonCallback>& callback);
  // The failure or the answer of the request of `kind`.
  static void Failed(ConsentForm::Kind kind, const std::shared_ptr<IQuillonCallback>& callback, std::int32_t code,
                     const std::string& message);
  static void Finished(ConsentForm::Kind kind, const std::shared_ptr<IQuillonCallback>& callback, bool given);
  void OpenForm(ConsentForm::Kind kind, std::shared_ptr<IQuillonCallback> callback);
  void Finish(const PendingRequest& request, bool accepted);

  QuillonSettings settings_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stop_ = false;
  bool loaded_ = false;
  std::int32_t testGeography_ = 0;
  std::optional<bool> choice_;
  std::optional<PendingRequest> pending_;
  std::function<void(const ConsentForm&)> presenter_;
  std::thread worker_;
};

}  // namespace consent
