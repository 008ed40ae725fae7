/*
 * Checks how session settings are read from JSON text: the authored asset gives its own rates, a
 * partial document is filled up with defaults, and unusable texts throw.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "client/session/SessionConfiguration.h"

namespace {

using client::SessionConfiguration;

TEST(SessionConfigurationTest, TheAuthoredAssetSetsTheSessionsRatesAndAbsentFieldsKeepTheDefaults) {
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "settings/SessionConfiguration.asset", std::ios::binary);
  ASSERT_TRUE(file);
  const lockstep::SessionConfig authored = SessionConfiguration::Read(std::string(std::istreambuf_iterator<char>(file), {}));
  EXPECT_EQ(authored.UpdateRate, 60);
  EXPECT_EQ(authored.InputDelay, 2);
  EXPECT_EQ(authored.MaxPredictionTicks, 24);

  const lockstep::SessionConfig partial = SessionConfiguration::Read(R"({"InputDelay": 3})");
  // Comparing with a default-constructed configuration keeps this test valid when the defaults
  // change.
  const lockstep::SessionConfig defaults{};
  EXPECT_EQ(partial.InputDelay, 3);
  EXPECT_EQ(partial.UpdateRate, defaults.UpdateRate);
  EXPECT_EQ(partial.MaxPredictionTicks, defaults.MaxPredictionTicks);
  EXPECT_EQ(partial.KeptFrameInterval, defaults.KeptFrameInterval);
}

TEST(SessionConfigurationTest, AValueTheSessionCannotRunIsRefused) {
  // Besides out-of-range numbers, the list holds a number written as text and a truncated
  // document, so wrong types and broken syntax must throw too.
  for (const char* text : {R"({"UpdateRate": 0})", R"({"InputDelay": -1})", R"({"KeptFrameInterval": 0})",
                           R"({"MaxPredictionTicks": -2})", R"({"UpdateRate": "60"})", "{"}) {
    SCOPED_TRACE(text);
    EXPECT_ANY_THROW((void)SessionConfiguration::Read(text));
  }
}

}  // namespace
