/*
 * Holds the build's adjustable settings as process-wide strings and turns them into finished web
 * addresses. Each setting accessor hands out a reference to one stored string, so an assignment
 * through it shows in later calls, and the address builders read the settings afresh each time.
 * Values put into an address pass through PercentEncode first, while OpenUrl checks the finished
 * address before the engine's device gets it.
 */
#include "client/app/Constants.h"

#include <cctype>

#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {

void ReplaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
  // The search resumes after the inserted value, so a value that contains the placeholder is not
  // expanded again and the loop ends.
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Bytes from 0x80 up may be negative as plain char, which isalnum and the shift below can't
    // take. Byte 0xE9 gives indices 14 and 9, hence "%E9".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(Hex[byte >> 4]);
      out.push_back(Hex[byte & 15]);
    }
  }
  return out;
}

// The function-local static is built on first call, so a setting is usable even during another
// file's static initialisation.
#define BATTLE_SETTING(name, value)     \
  std::string& Constants::name() {      \
    static std::string setting = value; \
    return setting;                     \
  }
BATTLE_SETTING(URL_Discord, "https://community.example.com/invite")
BATTLE_SETTING(URL_TermsAndConditions, "https://www.example.com/terms")
BATTLE_SETTING(URL_PrivacyPolicy, "https://www.example.com/privacy")
BATTLE_SETTING(URL_EraseAccount, "https://support.example.com/requests/account-deletion")
BATTLE_SETTING(URL_EraseAccountReadMore, "https://support.example.com/articles/account-deletion")
BATTLE_SETTING(URL_FeedbackForm, "https://feedback.example.com/form")
BATTLE_SETTING(URL_Support,
               "https://support.example.com/requests/new?uid=[UNIQUEID]&device=[DEVICEBRANDMODEL]&version=[GAMEVERSION]"
               "&os=[OSCODE]&osversion=[OSVERSION]&country=[TWODIGITCOUNTRYCODE]")
BATTLE_SETTING(URL_LootBoxInfo, "https://www.example.com/drop-rates")
BATTLE_SETTING(AppStoreId, "0000000000")
BATTLE_SETTING(AppBundle, "com.example.battle")
BATTLE_SETTING(StoreDetailsBase, "https://store.example.com/details?id=")
#undef BATTLE_SETTING

std::string Constants::URL_StorePage() { return StoreDetailsBase() + PercentEncode(AppBundle()); }

std::string Constants::SupportUrl(const SupportFields& fields) {
  std::string region = fields.twoDigitCountryCode;
  for (char& c : region) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Works on a copy, so the setting keeps its placeholders for the next call.
  std::string url = URL_Support();
  // Encoding turns '[' into "%5B", so a filled-in value can't pose as one of the placeholders
  // replaced after it.
  ReplaceAll(url, "[UNIQUEID]", PercentEncode(fields.uniqueId));
  ReplaceAll(url, "[DEVICEBRANDMODEL]", PercentEncode(fields.deviceBrandModel));
  ReplaceAll(url, "[GAMEVERSION]", PercentEncode(fields.gameVersion));
  ReplaceAll(url, "[OSCODE]", PercentEncode(fields.osCode));
  ReplaceAll(url, "[OSVERSION]", PercentEncode(fields.osVersion));
  ReplaceAll(url, "[TWODIGITCOUNTRYCODE]", PercentEncode(region));
  return url;
}

std::string Constants::LootBoxInfoUrl(std::string_view kind, std::string_view locale) {
  // Trailing slashes are trimmed from a copy, so "rates//" and "rates" both lead to
  // "rates/chest/...".
  std::string base = URL_LootBoxInfo();
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + PercentEncode(kind) + "/" + PercentEncode(locale) + "/index.html";
}

bool Constants::OpenUrl(const std::string& url) {
  // Without a colon the whole text becomes the scheme, and the "://" test below then refuses even
  // a bare "http".
  std::string scheme = url.substr(0, url.find(':'));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool plain = true;
  // Spaces, control characters and DEL fail; bytes from 0x80 up pass.
  for (const char c : url) plain = plain && static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
  if ((scheme != "http" && scheme != "https") || url.find("://") != scheme.size() || !plain) {
    engine::Logger::LogError("Constants.OpenUrl: refused a link that is not a plain web address");
    return false;
  }
  engine::Engine* e = engine::Engine::Current();
  // Unlike a refused address, a missing engine returns false without a log entry.
  if (e == nullptr) return false;
  e->GetDevice().OpenUrl(url);
  return true;
}

}  // namespace client
