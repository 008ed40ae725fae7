#pragma once

#include <memory>
#include <string>

#include "client/analytics/publisher/Telvarn.h"

namespace client::telvarn {

// The library's key pair by environment name: "production" or "staging" (exact case).
class EnvironmentsDefinition {
 public:
  [[nodiscard]] static std::unique_ptr<Telvarn::EnvironmentProperties> GetEnvironmentProperties(const std::string* environment);
  [[nodiscard]] static std::unique_ptr<Telvarn::EnvironmentProperties> GetEnvironmentProperties(const std::string& environment) {
    return GetEnvironmentProperties(&environment);
  }
};

// The values the game attaches to every event.
class CustomGlobalParameters : public ICustomGlobalParameters {
 public:
  std::string Arena;
  int PlayerLevel = 0;
  int SessionCount = 0;
  int WalletCoin = 0;
  int WalletGem = 0;
  int WalletScrolls = 0;
  int WalletTickets = 0;

  [[nodiscard]] Json::Dictionary ToDictionary() const override;
};

}  // namespace client::telvarn
