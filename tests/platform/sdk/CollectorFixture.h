/*
 * Runs an analytics collector inside the test process and gives each test a base address that
 * points at it. SetUp starts the collector and keeps the port it returns. Settings builds client
 * settings from that port at call time, so settings made before a collector is replaced still name
 * the old one. Count reads back what the collector has stored.
 */
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sdkpost/SdkPoster.h"
#include "services/analytics/Collector.h"

namespace sdktest {

// The analytics collector in-process on a free port, with a scratch folder per test.
class CollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services::CollectorOptions options;
    options.Log = [](const std::string&) {};
    collector_ = std::make_unique<services::Collector>(options);
    port_ = collector_->Start();
    folder_ = std::filesystem::temp_directory_path() /
              ("sdk-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    collector_->Stop();
    std::filesystem::remove_all(folder_);
  }

  [[nodiscard]] sdk::SdkSettings Settings() const {
    sdk::SdkSettings settings;
    settings.BaseAddress = "http://127.0.0.1:" + std::to_string(port_);
    return settings;
  }
  std::size_t Count(const std::string& source, const std::string& key = "") {
    return collector_->Stored(source, key).size();
  }

  std::unique_ptr<services::Collector> collector_;
  int port_ = 0;
  std::filesystem::path folder_;
};

// Masks the file type bits away, so a mode of 0100600 gives 0600; a path that stat cannot read
// gives 0.
inline unsigned FileMode(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<unsigned>(info.st_mode & 0777);
}

}  // namespace sdktest
