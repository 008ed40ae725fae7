/*
 * Attaches the game's current state to crash reports as custom keys and forwards logs and errors
 * to the crash SDK. Device figures are set when the app opens, scene and stage keys change as play
 * moves on, and the equipped events fill one key per deck slot. Starting or finishing a stage
 * empties the slots of both players, so the equipped events must follow EventStartStage or their
 * values are lost. Keys are emptied by writing an empty text over them.
 */
#include "client/analytics/providers/CrashReportingService.h"

#include <exception>
#include <typeinfo>

#include "client/analytics/device/DeviceInfo.h"
#include "client/analytics/providers/AnalyticsFormat.h"
#include "client/analytics/providers/AnalyticsSdks.h"
#include "client/shell/Extensions.h"
#include "platform/engine/Logger.h"

namespace client {
namespace {

std::string Prefix(bool localPlayer) { return localPlayer ? "P0" : "P1"; }

// Filled by position: free disk, total memory, free memory. All three return the same type, so a
// changed order would compile and mislabel the figures.
const CrashReportingService::DeviceReaders kSystemReaders{
    [] { return StorageUtils::GetFreeDiskSpaceBytes(); },
    [] { return MemoryUtils::GetTotalMemoryBytes(); },
    [] { return MemoryUtils::GetAvailableMemoryBytes(); },
};

std::string ExceptionTypeName(const std::exception& error) {
  // Through a reference, typeid gives the thrown object's own type and not std::exception. The
  // text depends on the compiler: GCC and Clang commonly give "St13runtime_error" for
  // std::runtime_error.
  return typeid(error).name();
}

}  // namespace

CrashReportingService::CrashReportingService() : CrashReportingService(AnalyticsSdks::Get()->CrashReport) {}

CrashReportingService::CrashReportingService(std::shared_ptr<crashreport::CrashReportSdk> sdk)
    : sdk_(std::move(sdk)), readers_(kSystemReaders) {}

void CrashReportingService::SetUserId(const std::string& userId) { sdk_->SetCustomKey("UserID", userId); }

void CrashReportingService::SetLanguage(const std::string& code) { sdk_->SetCustomKey("Language", code); }

void CrashReportingService::EventAppOpen(const client::EventAppOpen&) {
  try {
    // A gigabyte here is 2^30 bytes, so 8000000000 bytes are shown as "7.45 GB". The network log's
    // kilobytes, in contrast, are 1000 bytes.
    constexpr double kGigabyte = 1.0 / 1073741824.0;
    // All three figures are read before the first key is set, so a reader that throws leaves none
    // of them half updated.
    const double disk = static_cast<double>(readers_.FreeDisk()) * kGigabyte;
    const double total = static_cast<double>(readers_.TotalMemory()) * kGigabyte;
    const double free = static_cast<double>(readers_.FreeMemory()) * kGigabyte;
    engine::Logger::Log("FreeDiskSpace = " + AnalyticsFormat::Fixed2(disk) + " GB, RAM.Total = " +
                        AnalyticsFormat::Fixed2(total) + " GB, RAM.Free = " + AnalyticsFormat::Fixed2(free) + " GB");
    sdk_->SetCustomKey("FreeDiskSpace", AnalyticsFormat::Fixed2(disk) + " GB");
    sdk_->SetCustomKey("RAM.Total", AnalyticsFormat::Fixed2(total) + " GB");
    sdk_->SetCustomKey("RAM.Free", AnalyticsFormat::Fixed2(free) + " GB");
  } catch (const std::exception& error) {
    // A failed reading is recorded like other exceptions and does not reach the caller, so opening
    // the app goes on without the figures.
    LogException(AnalyticsException{ExceptionTypeName(error), error.what(), ""});
  }
}

void CrashReportingService::EventStartStage(const std::string&, const std::string&, const std::string& stage,
                                            const std::string& waveName, bool, float, std::int32_t, std::int32_t,
                                            const std::vector<std::string>&) {
  sdk_->SetCustomKey("Stage", stage);
  sdk_->SetCustomKey("Wave", waveName);
  // Clears what the last match may have left, so a smaller deck does not show old cards in its
  // unused slots.
  ClearPlayerDeckKeys(true);
  ClearPlayerDeckKeys(false);
}

void CrashReportingService::EventFinishStage(const EventMatchEnd&) {
  sdk_->SetCustomKey("Stage", "");
  sdk_->SetCustomKey("Wave", "");
  ClearPlayerDeckKeys(true);
  ClearPlayerDeckKeys(false);
}

void CrashReportingService::EventEquippedPower(const std::string&, const std::string&, const std::string&,
                                               std::int32_t, const std::string& name, std::int32_t index,
                                               bool localPlayer) {
  // Both players are recorded, the local one as P0 and the other as P1: index 2 of the other
  // player gives "P1.Power.2".
  sdk_->SetCustomKey(Prefix(localPlayer) + ".Power." + std::to_string(index), name);
}

void CrashReportingService::EventEquippedTower(const std::string&, const std::string&, const std::string&,
                                               std::int32_t, const std::string& name, std::int32_t index,
                                               bool localPlayer) {
  sdk_->SetCustomKey(Prefix(localPlayer) + ".Tower." + std::to_string(index), name);
}

void CrashReportingService::EventEquippedHero(const std::string&, const std::string&, const std::string&,
                                              std::int32_t, const std::string& name, bool localPlayer) {
  sdk_->SetCustomKey(Prefix(localPlayer) + ".Hero", name);
}

void CrashReportingService::EventSceneOpen(const std::string& name) { sdk_->SetCustomKey("SceneOpen", name); }

// Only the type and the message are passed on. The message is also logged, ahead of the recorded
// exception.
void CrashReportingService::LogException(const AnalyticsException& exception) {
  sdk_->Log(exception.message);
  sdk_->RecordException(exception.type, exception.message);
}

void CrashReportingService::LogError(const std::string& error) {
  sdk_->Log(error);
  // A plain error text has no type of its own, so it is recorded under the fixed name "Exception".
  sdk_->RecordException("Exception", error);
}

void CrashReportingService::Log(const std::string& msg) { sdk_->Log(msg); }

// The second argument is not logged. Code 200, 1234 bytes and 56 ms give a line ending in " - 200
// - 1.234 kb (56 ms)".
void CrashReportingService::LogNetworkRequest(const std::string& url, const std::string&, std::int64_t durationMs,
                                              std::int64_t responseCode, std::uint64_t downloadedBytes) {
  sdk_->Log(UrlUtils::ExtractPathAndQuery(url) + " - " + std::to_string(responseCode) + " - " +
            AnalyticsFormat::Kilobytes(downloadedBytes) + " kb (" + std::to_string(durationMs) + " ms)");
}

void CrashReportingService::ClearPlayerDeckKeys(bool isLocalPlayer) {
  const std::string prefix = Prefix(isLocalPlayer);
  // This list must match the keys the equipped events write. It covers power indexes 0 to 2 and
  // tower indexes 0 to 3; a card stored under a higher index would stay in later reports.
  for (const char* key : {".Power.0", ".Power.1", ".Power.2", ".Tower.0", ".Tower.1", ".Tower.2", ".Tower.3", ".Hero"}) {
    sdk_->SetCustomKey(prefix + key, "");
  }
}

}  // namespace client
