#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace client {

// Application-wide client values. The web addresses, the package id and the store ids are
// settings of the build (main.cpp sets them); the defaults are example addresses.
class Constants {
 public:
  static constexpr std::string_view TimerFormat = "{0:D1}:{1:D2}";
  static constexpr std::int32_t TowerCost = 100;
  static constexpr std::int32_t TargetFrameRate = 60;
  static constexpr std::int32_t TIPS_AMOUNT = 10;
  static constexpr std::int32_t MATCHES_TO_CLAIM_FREE_CHEST = 5;
  static constexpr float GameTimeout = 480.0f;
  static constexpr float PlayerDisconnectedTimeout = 60.0f;
  static constexpr float GameNotFullTimeout = 70.0f;
  static constexpr float MaxTimeToResumeBotMatch = 60.0f;
  static constexpr float MaxTimeWaitingPlayers = 45.0f;
  static constexpr std::int32_t MaxLives = 3;
  static constexpr std::int32_t MaxBoosterLevel = 5;
  static constexpr float MaxTimeAppUnfocusedToRevalidateToken = 300.0f;
  static constexpr std::int32_t RATE_US_POP_US_LIMIT_PER_VERSION = 2;
  static constexpr std::int32_t RATE_US_POP_US_LIMIT_MAX = 3;
  static constexpr double MS_PER_WEEK = 604800000.0;
  static constexpr bool FLIP_WITH_ROTATION = true;
  static constexpr std::string_view LOOTER_1_KEY = "LOOTER_1", LOOTER_2_KEY = "LOOTER_2", LOOTER_3_KEY = "LOOTER_3";
  static constexpr std::string_view MONEY_HOARDER_1_KEY = "MONEY_HOARDER_1", MONEY_HOARDER_2_KEY = "MONEY_HOARDER_2",
                                    MONEY_HOARDER_3_KEY = "MONEY_HOARDER_3";
  static constexpr std::string_view HUNTER_1_KEY = "HUNTER_1", HUNTER_2_KEY = "HUNTER_2", HUNTER_3_KEY = "HUNTER_3";
  static constexpr std::string_view EXPERT_1_KEY = "EXPERT_1", EXPERT_2_KEY = "EXPERT_2", EXPERT_3_KEY = "EXPERT_3";

  // Settings of the build.
  static std::string& URL_Discord();
  static std::string& URL_TermsAndConditions();
  static std::string& URL_PrivacyPolicy();
  static std::string& URL_EraseAccount();
  static std::string& URL_EraseAccountReadMore();
  static std::string& URL_FeedbackForm();
  // Holds the placeholders "[UNIQUEID]", "[DEVICEBRANDMODEL]", "[GAMEVERSION]", "[OSCODE]",
  // "[OSVERSION]" and "[TWODIGITCOUNTRYCODE]"; SupportUrl fills them.
  static std::string& URL_Support();
  // Base of the drop-rate pages; LootBoxInfoUrl builds a page's address.
  static std::string& URL_LootBoxInfo();
  static std::string& AppStoreId();
  static std::string& AppBundle();
  // The store's application-details address; URL_StorePage appends AppBundle.
  static std::string& StoreDetailsBase();
  [[nodiscard]] static std::string URL_StorePage();

  static inline const std::string TIPS_PREFIX = "MATCH_MAKING_TIP_";
  static inline const std::string DEFAULT_USERNAME = "Player";
  static constexpr float PopMeleeProbability = 0.2f;
  static constexpr float PopRangedProbability = 0.1f;
  static constexpr float QuickMenuAdjustToCameraTime = 0.4f;
  static constexpr bool ENABLE_POST_PROCESS_AND_HDR = true;
  static constexpr std::int32_t IngameHealthDisplayMultiplier = 10;

  // The support form with every placeholder replaced by its value, percent-encoded; the region
  // in lower case.
  struct SupportFields {
    std::string uniqueId;
    std::string deviceBrandModel;
    std::string gameVersion;
    std::string osCode;
    std::string osVersion;
    std::string twoDigitCountryCode;
  };
  [[nodiscard]] static std::string SupportUrl(const SupportFields& fields);
  // `kind` is "chest" or "summon": <base>/<kind>/<locale>/index.html, the locale percent-encoded.
  [[nodiscard]] static std::string LootBoxInfoUrl(std::string_view kind, std::string_view locale);

  // Opens an http or https address through the device; anything else is refused and logged.
  static bool OpenUrl(const std::string& url);
};

// RFC 3986 percent-encoding: every byte but the unreserved ones.
[[nodiscard]] std::string PercentEncode(std::string_view text);

}  // namespace client
