/*
 * Hands out one advertising id per data folder, answered on a worker thread once the consent gate
 * has a decision. RequestId queues an answer and the gate's listener reports decisions; both raise
 * recheck_ under mutex_ and wake Loop, which takes the whole queue and runs it unlocked.
 * ReadOrCreate, called from that loop alone, keeps a well-formed stored id or writes a new one.
 * Without ad consent the file is neither read nor written.
 */
#include "platform/adid/AdvertisingId.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/sdkpost/PrivateFile.h"

namespace adid {
namespace {

// Accepts lower-case hex only, the form NewGuid writes, so a stored id in upper case fails and
// ReadOrCreate replaces it. The version and variant digits are not checked.
bool IsGuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string NewGuid() {
  // One generator per thread, seeded on that thread's first call, so callers on different threads
  // need no lock.
  thread_local std::mt19937_64 random([] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }());
  std::uint64_t high = random();
  std::uint64_t low = random();
  // The mask clears the top four bits of the third group before they are set: abcd becomes 4bcd.
  // The next line makes the fourth group start with 8, 9, a or b: ffff becomes bfff.
  high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
  low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;    // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
  return text;
}

AdvertisingIdClient::AdvertisingIdClient(std::string dataFolder, std::shared_ptr<consent::ConsentGate> gate)
    : path_((std::filesystem::path(dataFolder) / "advertising_id").string()), gate_(std::move(gate)) {
  // Settled before the worker starts, because Loop uses gate_ without a null check.
  if (!gate_) gate_ = consent::ConsentGate::Shared();
  worker_ = std::thread([this] { Loop(); });
  subscription_ = gate_->Subscribe([this] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      recheck_ = true;
    }
    wake_.notify_all();
  });
}

AdvertisingIdClient::~AdvertisingIdClient() {
  gate_->Unsubscribe(subscription_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // An answer that is already running finishes first; those still in waiting_ are dropped
  // uncalled.
  worker_.join();
}

void AdvertisingIdClient::RequestId(Answer answer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    waiting_.push_back(std::move(answer));
    recheck_ = true;
  }
  wake_.notify_all();
}

void AdvertisingIdClient::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An undecided gate does not block this, since Loop clears recheck_ and leaves the answers
  // queued. Called from inside an answer it would wait forever: busy_ stays set until that answer
  // returns.
  idle_.wait(lock, [this] { return !busy_ && !recheck_; });
}

void AdvertisingIdClient::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || recheck_; });
    if (stop_) break;
    // Cleared before the gate is asked, so a decision that lands during the check raises it again
    // and gets its own pass.
    recheck_ = false;
    if (waiting_.empty() || !gate_->Decided()) {
      idle_.notify_all();
      continue;
    }
    std::deque<Answer> answers;
    answers.swap(waiting_);
    busy_ = true;
    // Answers run unlocked so that they may call RequestId, which takes the same non-recursive
    // mutex.
    lock.unlock();
    const bool allowed = gate_->AdsAllowed();
    const std::string id = allowed ? ReadOrCreate() : std::string();
    for (const Answer& answer : answers) {
      if (answer) answer(id, allowed && !id.empty());
    }
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
  idle_.notify_all();
}

std::string AdvertisingIdClient::ReadOrCreate() {
  if (const auto stored = sdk::ReadPrivateFile(path_)) {
    // Trailing line ends are stripped first, because IsGuid demands exactly 36 characters.
    std::string id = *stored;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (IsGuid(id)) return id;
  }
  const std::string id = NewGuid();
  // An id that cannot be kept would change on every start: answer none instead.
  return sdk::WritePrivateFile(path_, id) ? id : std::string();
}

}  // namespace adid
