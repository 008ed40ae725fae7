/*
 * Checks how the client builds its support and drop-rate addresses and which addresses it agrees
 * to open. The templates are static strings handed out by reference, so a test can replace them
 * and the fixture restores them afterwards. Values filled into an address are percent-encoded, and
 * opening is observed through the list of addresses the simulated device recorded.
 */
#include "client/app/Constants.h"

#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::Constants;

class ConstantsTests : public enginetest::EngineFixture {
 protected:
  // Copies of the two templates are taken before the test body can overwrite them; the destructor
  // writes them back for later tests.
  ConstantsTests() : support(Constants::URL_Support()), lootBox(Constants::URL_LootBoxInfo()) {}
  ~ConstantsTests() override {
    Constants::URL_Support() = support;
    Constants::URL_LootBoxInfo() = lootBox;
  }
  std::string support, lootBox;
};

TEST_F(ConstantsTests, TheSupportFormIsFilledPercentEncodedWithTheRegionInLowerCase) {
  Constants::URL_Support() =
      "https://help.example.org/new?u=[UNIQUEID]&d=[DEVICEBRANDMODEL]&v=[GAMEVERSION]&o=[OSCODE]&ov=[OSVERSION]&c=[TWODIGITCOUNTRYCODE]&again=[UNIQUEID]";
  Constants::SupportFields fields;
  fields.uniqueId = "id&admin=1";
  // The two escaped bytes are one accented letter in UTF-8. Encoding works byte by byte, so they
  // become %C3%A9, while the space becomes %20 and the slash %2F.
  fields.deviceBrandModel = "Brand Model/5 \xC3\xA9";
  fields.gameVersion = "1.2.3";
  fields.osCode = "2";
  fields.osVersion = "14#beta";
  fields.twoDigitCountryCode = "DE";
  EXPECT_EQ(Constants::SupportUrl(fields),
            "https://help.example.org/new?u=id%26admin%3D1&d=Brand%20Model%2F5%20%C3%A9&v=1.2.3&o=2&ov=14%23beta&c=de"
            "&again=id%26admin%3D1");
  // A value that looks like a placeholder is not filled again.
  fields.uniqueId = "[OSCODE]";
  EXPECT_EQ(Constants::SupportUrl(fields).find("[OSCODE]"), std::string::npos);
  EXPECT_NE(Constants::SupportUrl(fields).find("u=%5BOSCODE%5D"), std::string::npos);
}

TEST_F(ConstantsTests, DropRatePagesJoinTheBaseTheKindAndTheEncodedLocale) {
  Constants::URL_LootBoxInfo() = "https://rates.example.org/";
  EXPECT_EQ(Constants::LootBoxInfoUrl("chest", "en_US"), "https://rates.example.org/chest/en_US/index.html");
  // The slashes and the question mark of the locale are encoded, so it stays a single path segment
  // and can neither climb out of the folder nor start a query.
  EXPECT_EQ(Constants::LootBoxInfoUrl("summon", "../../x?y"), "https://rates.example.org/summon/..%2F..%2Fx%3Fy/index.html");
}

TEST_F(ConstantsTests, OnlyPlainWebAddressesAreOpened) {
  struct Case {
    std::string url;
    bool opened;
  };
  const Case cases[] = {
      {"https://www.example.com/terms", true},
      {"HTTP://www.example.com/", true},
      {Constants::URL_StorePage(), true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://scan/#Intent;end", false},
      {"https:/missing-slash", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nx", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // The record is cleared for each case, so the size checked below, 1 or 0, belongs to this
    // address alone and a refusal is seen to leave the device untouched.
    engine.GetDevice().openedUrls.clear();
    EXPECT_EQ(Constants::OpenUrl(c.url), c.opened) << c.url;
    EXPECT_EQ(engine.GetDevice().openedUrls.size(), c.opened ? 1u : 0u) << c.url;
  }
  EXPECT_EQ(Constants::URL_StorePage(), Constants::StoreDetailsBase() + Constants::AppBundle());
}

}  // namespace
