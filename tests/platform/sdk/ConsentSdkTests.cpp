/*
 * Drives the consent SDK through loading, requesting, answering and managing consent, and checks
 * the callbacks, the status codes and the choice file it leaves on disk. Recorder turns each
 * callback into a string behind a promise, which lets a test block until the SDK has answered. Run
 * is the common path: load, request, answer the form if one is pending, then return the final
 * string. The SDK keeps its data in the fixture's scratch folder, so a second SDK made on the same
 * folder sees the first one's choice.
 */
#include <fstream>
#include <future>
#include <thread>

#include "platform/consent/QuillonSdk.h"
#include "tests/platform/sdk/CollectorFixture.h"

namespace {

using consent::ConsentForm;
using consent::QuillonSdk;
using consent::QuillonSettings;

// Records the SDK's answers and the thread they came on.
struct Recorder : consent::IQuillonCallback {
  // A promise takes one value and a second set_value throws, so a recorder serves one load and one
  // request or manage call. A test that goes on to manage consent makes a new recorder.
  std::promise<std::string> loaded;
  std::promise<std::string> finished;
  std::thread::id thread;
  void onConsentDialogLoaded() override { Note(loaded, "loaded"); }
  void onConsentDialogFailed(std::int32_t code, const std::string&) override { Note(loaded, "failed " + std::to_string(code)); }
  void onRequestConsentFinished(bool given) override { Note(finished, given ? "given" : "refused"); }
  void onRequestConsentFailed(std::int32_t code, const std::string&) override { Note(finished, "failed " + std::to_string(code)); }
  void onManageConsentFinished(bool given) override { Note(finished, given ? "managed given" : "managed refused"); }
  void onManageConsentFailed(std::int32_t code, const std::string&) override { Note(finished, "manage failed " + std::to_string(code)); }
  void Note(std::promise<std::string>& target, const std::string& what) {
    // Stored before set_value, so a test that has returned from the future's get() can read it
    // without a race.
    thread = std::this_thread::get_id();
    target.set_value(what);
  }
};

class ConsentSdkTest : public sdktest::CollectorTest {
 protected:
  std::unique_ptr<QuillonSdk> Make(const std::string& geography) {
    return std::make_unique<QuillonSdk>(QuillonSettings{geography, folder_.string()});
  }
  // Loads and requests; the answer of the form, when one opens, is `accept`.
  std::string Run(QuillonSdk& sdk, bool accept, bool* formShown = nullptr) {
    auto recorder = std::make_shared<Recorder>();
    auto loaded = recorder->loaded.get_future();
    auto finished = recorder->finished.get_future();
    sdk.loadConsent(recorder);
    EXPECT_EQ(loaded.get(), "loaded");
    sdk.requestConsentIfRequired(recorder);
    // The form opens as a result of the request, so PendingForm is read only after the SDK has
    // worked through it. Reading it earlier could miss a form, leave it unanswered and block on
    // finished.get() below.
    sdk.WaitIdle();
    const bool shown = sdk.PendingForm().has_value();
    if (formShown != nullptr) *formShown = shown;
    if (shown) {
      EXPECT_TRUE(sdk.AnswerForm(accept));
    }
    return finished.get();
  }
};

TEST_F(ConsentSdkTest, FormOnlyWhereTheGeographyRequiresItAndTheChoiceIsKept) {
  struct Case {
    const char* geography;
    bool accept;
    bool form;
    const char* answer;
    std::int32_t requirement;
    bool granted;
  };
  // The fifth column is the privacy options status after the request: 1 where no form was needed,
  // 2 where one was. Before any request it is 0. A refusal is only possible where a form opens, so
  // the US row answers "given" although its accept is false.
  const Case cases[] = {
      {"", true, false, "given", 1, true},
      {"US", false, false, "given", 1, true},
      {"EEA", true, true, "given", 2, true},
      {"EEA", false, true, "refused", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.geography) + (c.accept ? " accept" : " refuse"));
    // The two EEA rows would otherwise share a choice file, and the stored acceptance of the first
    // would answer the second without a form. The SDK has to create the folder again itself.
    std::filesystem::remove_all(folder_);
    auto sdk = Make(c.geography);
    EXPECT_EQ(sdk->getPrivacyOptionsRequirementStatus(), 0);
    bool shown = false;
    EXPECT_EQ(Run(*sdk, c.accept, &shown), c.answer);
    EXPECT_EQ(shown, c.form);
    EXPECT_EQ(sdk->getPrivacyOptionsRequirementStatus(), c.requirement);
    for (const auto& [name, value] : sdk->getConsentMode()) EXPECT_EQ(value, c.granted) << name;
    const auto file = folder_ / "consent_choice.json";
    // The choice is written only when the user made one; where no form opened there is no file.
    EXPECT_EQ(std::filesystem::exists(file), c.form);
    if (c.form) {
      EXPECT_EQ(sdktest::FileMode(file), 0600u);
      EXPECT_EQ(sdk->getConsentStatus(), 3);
      // A new start reuses the stored choice without a form.
      sdk.reset();
      auto again = Make(c.geography);
      // Starts as true so that the false expected below can only come from Run.
      bool shownAgain = true;
      // Passes the opposite answer on purpose: if a form did open, the result would flip, for
      // example from "given" to "refused", and the comparison would fail.
      EXPECT_EQ(Run(*again, !c.accept, &shownAgain), c.answer);
      EXPECT_FALSE(shownAgain);
    }
  }
}

TEST_F(ConsentSdkTest, ExistingLooseChoiceFileIsTightenedTo0600) {
  {
    std::ofstream loose(folder_ / "consent_choice.json");
    loose << R"({"accepted":true})";
  }
  // Opens the file to 0777 after the inner scope has closed the stream, so the 0600 seen at the
  // end must come from the SDK's own write.
  std::filesystem::permissions(folder_ / "consent_choice.json", std::filesystem::perms::all);
  auto sdk = Make("EEA");
  EXPECT_EQ(Run(*sdk, true), "given");
  auto recorder = std::make_shared<Recorder>();
  auto finished = recorder->finished.get_future();
  // Managing opens a form even though a choice is already stored, and the new refusal replaces the
  // stored acceptance.
  sdk->manageConsent(recorder);
  sdk->WaitIdle();
  ASSERT_TRUE(sdk->PendingForm().has_value());
  EXPECT_EQ(sdk->PendingForm()->FormKind, ConsentForm::Kind::PrivacyOptions);
  sdk->AnswerForm(false);
  EXPECT_EQ(finished.get(), "managed refused");
  EXPECT_EQ(sdktest::FileMode(folder_ / "consent_choice.json"), 0600u);
  EXPECT_FALSE(sdk->getConsentMode().at("analyticsStorage"));
}

TEST_F(ConsentSdkTest, FailuresAreReportedOnTheSdkThread) {
  // The data folder is a plain file: the load fails.
  const auto blocker = folder_ / "not-a-folder";
  { std::ofstream(blocker) << "x"; }
  QuillonSdk broken(QuillonSettings{"EEA", blocker.string()});
  auto recorder = std::make_shared<Recorder>();
  auto loaded = recorder->loaded.get_future();
  auto finished = recorder->finished.get_future();
  broken.loadConsent(recorder);
  EXPECT_EQ(loaded.get(), "failed 1");
  // The promise was fulfilled on another thread than this one, so callbacks do not run inside the
  // caller's loadConsent.
  EXPECT_NE(recorder->thread, std::this_thread::get_id());
  broken.requestConsentIfRequired(recorder);
  // A request after a failed load still answers, with its own code 2, and opens no form: the
  // status stays 0 and AnswerForm returns false.
  EXPECT_EQ(finished.get(), "failed 2");
  EXPECT_EQ(broken.getPrivacyOptionsRequirementStatus(), 0);
  EXPECT_FALSE(broken.AnswerForm(true));
}

TEST_F(ConsentSdkTest, TestGeographyOverridesTheSetting) {
  auto sdk = Make("");
  sdk->setTestDeviceGeography(1);
  bool shown = false;
  EXPECT_EQ(Run(*sdk, false, &shown), "refused");
  EXPECT_TRUE(shown);
  sdk->setTestDeviceGeography(2);
  // The new geography changes the status at once, with no further load or request.
  EXPECT_EQ(sdk->getPrivacyOptionsRequirementStatus(), 1);
}

TEST_F(ConsentSdkTest, PresenterIsCalledWhenTheFormOpens) {
  auto sdk = Make("EEA");
  std::promise<ConsentForm::Kind> opened;
  auto kind = opened.get_future();
  sdk->SetFormPresenter([&](const ConsentForm& form) { opened.set_value(form.FormKind); });
  auto recorder = std::make_shared<Recorder>();
  auto finished = recorder->finished.get_future();
  sdk->loadConsent(recorder);
  sdk->requestConsentIfRequired(recorder);
  // Waiting for the presenter takes the place of WaitIdle here: once it has been called the form
  // is open and can be answered.
  EXPECT_EQ(kind.get(), ConsentForm::Kind::FirstConsent);
  sdk->AnswerForm(true);
  EXPECT_EQ(finished.get(), "given");
}

}  // namespace
