#pragma once

#include <string>

namespace client {

// The build's version asset, from the built-in resource "VersionSettings".
struct VersionSettings {
  std::string BuildNumber;
  std::string ChangelogVersion;
  std::string SpecialVersionName;
  std::string Environment;
  // Read on first use and kept.
  static VersionSettings& Instance();
  // The application's version text: a setting, the build's version by default.
  static std::string& ApplicationVersion();
};

}  // namespace client
