/*
 * Checks how localised texts are read, chosen and switched. The table tests call the line parser
 * and the provider directly, without an engine, and state the line syntax case by case. The
 * fixture-based tests go through the static Localization class: the start-up locale comes from the
 * saved language, the system language or a fallback, and Init and SwitchLanguage then run as
 * routines that load the tables. As that class and the save game keep state between calls, a test
 * that wants a fresh start has to reset them explicitly.
 */
#include <gtest/gtest.h>

#include "client/localization/Localization.h"
#include "client/localization/LocalizationProvider.h"
#include "tests/client/localization/LocalizationFixture.h"

namespace {

using client::Localization;
using client::LocalizationProviderImpl;
using localizationtest::LocalizationFixture;

// One line of a table file and the single entry it should give; value is not looked at when key is
// null.
struct LineCase {
  const char* why;
  const char* line;
  const char* key;    // nullptr: the line is skipped
  const char* value;
};

// The comment is cut off before the quotes are matched. The URL row is therefore reduced to "URL"
// = "http: with no closing quote, and the whole line is skipped. In the row of six quotes the
// outer two delimit the value and the inner four collapse to two.
const LineCase LineCases[] = {
    {"a plain entry", R"("TITLE" = "Hello")", "TITLE", "Hello"},
    {"blanks around everything", "   \"TITLE\"   =   \"Hello\"   ", "TITLE", "Hello"},
    {"no blanks at all", R"("TITLE"="Hello")", "TITLE", "Hello"},
    {"text before the first quote is ignored", R"(entry: "TITLE" = "Hello")", "TITLE", "Hello"},
    {"two quotes give one", R"("Q" = "say ""hi""")", "Q", R"(say "hi")"},
    {"four quotes give two", R"("Q" = """""")", "Q", R"("")"},
    {"backslash n is a line break", R"("D" = "one\ntwo")", "D", "one\ntwo"},
    {"another backslash stays", R"("D" = "a\tb\\c")", "D", R"(a\tb\\c)"},
    {"a comment after the value is cut", R"("A" = "B" // note)", "A", "B"},
    {"a comment inside the value cuts its closing quote", R"("URL" = "http://x")", nullptr, nullptr},
    {"a comment line", R"(// "A" = "B")", nullptr, nullptr},
    {"a blank line", "   ", nullptr, nullptr},
    {"no quotes", "A = B", nullptr, nullptr},
    {"text after the value", R"("A" = "B" extra)", nullptr, nullptr},
    {"greedy: the key runs to the last quoted value", R"("A" = "B" = "C")", R"(A" = "B)", "C"},
    {"the key is kept as written", R"(" lower key " = "x")", " lower key ", "x"},
    {"an empty value", R"("E" = "")", "E", ""},
    {"UTF-8 passes unchanged", R"("Q" = "¿Sí?")", "Q", "¿Sí?"},
};

TEST(LocalizationTableTests, EachLineIsReadByTheLinePattern) {
  for (const auto& c : LineCases) {
    // ParseTable adds to the map it is given, so each row gets a new one; otherwise a skipped line
    // could not be told from entries left by the row before.
    std::map<std::string, std::string> table;
    LocalizationProviderImpl::ParseTable(table, c.line);
    if (c.key == nullptr) {
      EXPECT_TRUE(table.empty()) << c.why;
      continue;
    }
    // Stops the test if nothing was read, because begin() of an empty map must not be
    // dereferenced.
    ASSERT_EQ(table.size(), 1u) << c.why;
    EXPECT_EQ(table.begin()->first, c.key) << c.why;
    EXPECT_EQ(table.begin()->second, c.value) << c.why;
  }
}

TEST(LocalizationTableTests, AnyLineEndSplitsAndALaterDuplicateWins) {
  std::map<std::string, std::string> table;
  // Covers CR LF, a lone CR and a doubled LF, whose blank line adds nothing. The key A occurs
  // twice, and its later value 4 replaces 1.
  LocalizationProviderImpl::ParseTable(table, "\"A\" = \"1\"\r\n\"B\" = \"2\"\r\"C\" = \"3\"\n\n\"A\" = \"4\"");
  EXPECT_EQ(table, (std::map<std::string, std::string>{{"A", "4"}, {"B", "2"}, {"C", "3"}}));
}

TEST(LocalizationTableTests, TheAssetIsMatchedByItsExactNameAndTheFirstOfTwoWins) {
  // The table name is "strings-" followed by the locale code. "strings-en" is there to show that a
  // name sharing just the beginning is not taken for en_US.
  const std::vector<engine::TextAsset> assets = {
      {"strings-en_US", "\"A\" = \"first\""}, {"strings-en_US", "\"A\" = \"second\""}, {"strings-en", "\"A\" = \"other\""}};
  const LocalizationProviderImpl provider(client::Locale("en_US"), &assets);
  EXPECT_EQ(provider.GetLocalizedString("A"), "first");
  // A missing key has three outcomes: no value, the fallback the caller passes, or the key itself
  // from LocalizeString.
  EXPECT_EQ(provider.GetLocalizedString("MISSING"), std::nullopt);
  EXPECT_EQ(provider.GetLocalizedString("MISSING", "fallback"), "fallback");
  EXPECT_EQ(provider.LocalizeString("MISSING"), "MISSING");
  // A code that would be a path finds no asset: tables are matched by name only.
  const LocalizationProviderImpl outside(client::Locale("../en_US"), &assets);
  EXPECT_EQ(outside.Count(), 0u);
}

TEST(LocalizationTableTests, CsvKeysAreUpperCasedThenTrimmed) {
  EXPECT_EQ(client::LocalizationUtils::ConvertKeyFromCsv("  button_ok \t"), "BUTTON_OK");
  EXPECT_EQ(client::LocalizationUtils::ConvertKeyFromCsv("   "), "");
}

struct DefaultLocaleCase {
  const char* why;
  const char* saved;  // nullptr: never stored
  const char* system;
  const char* expected;
};

// The rows follow the order of precedence: a non-empty saved language, then the system language if
// it has a code, then en_US.
const DefaultLocaleCase DefaultLocaleCases[] = {
    {"the saved language wins", "es", "German", "es"},
    {"an empty saved language counts as none", "", "German", "de"},
    {"the system language maps to its code", nullptr, "Korean", "ko"},
    {"Chinese unspecified is simplified", nullptr, "Chinese", "zh_CN"},
    {"Chinese traditional", nullptr, "ChineseTraditional", "zh_TW"},
    {"an unmapped system language falls back", nullptr, "Swedish", "en_US"},
};

// A class of its own gives these tests their own suite name, which also becomes part of the
// fixture's folder name.
class DefaultLocaleTests : public LocalizationFixture {};

TEST_F(DefaultLocaleTests, FromTheSavedLanguageTheSystemOrTheFallback) {
  for (const auto& c : DefaultLocaleCases) {
    // Both resets are needed for each row. The default locale is kept once it has been worked out,
    // and the "es" saved by the first row would win in all the rows after it.
    Localization::Reset();
    backend::SaveGameManager::ClearSaveGame();
    if (c.saved != nullptr) backend::SaveGameManager::SetLanguage(std::string(c.saved));
    engine.GetDevice().language = c.system;
    EXPECT_EQ(Localization::DefaultLocale().GetLanguageCode(), c.expected) << c.why;
  }
}

TEST_F(DefaultLocaleTests, ALookUpBeforeInitShowsTheKeyAndConfiguresTheDefault) {
  engine.GetDevice().language = "Spanish";
  EXPECT_EQ(Localization::GetLocalizedString("BUTTON_OK"), "BUTTON_OK");
  // With an explicit nullopt as the default the key is not echoed, so a caller can tell a missing
  // text from a found one.
  EXPECT_EQ(Localization::GetLocalizedString("BUTTON_OK", std::nullopt), std::nullopt);
  // No Init has run; the look-ups above are what set the locale from the system language.
  EXPECT_EQ(Localization::GetCurrentLocale().GetLanguageCode(), "es");
}

class LocalizationLoadTests : public LocalizationFixture {};

TEST_F(LocalizationLoadTests, TablesComeFromTheLabelAndTheSwitchIsSavedWhileTheDefaultIsKept) {
  // The content has to be in place before Init, which loads the tables from it.
  UseProjectContent();
  engine.GetDevice().language = "English";
  Run(Localization::Init(false));
  EXPECT_EQ(Localization::GetLocalizedString("BUTTON_RETRY"), "Retry");
  EXPECT_EQ(Localization::GetLocalizedString("NO_SUCH_KEY"), "NO_SUCH_KEY");
  ASSERT_NE(Localization::GetSettings(), nullptr);
  EXPECT_EQ(Localization::GetSettings()->code, "en_US");
  ASSERT_TRUE(Localization::GetSettings()->fontSettings);
  EXPECT_EQ(Localization::GetSettings()->fontSettings->font, "DejaVuSans");

  Run(Localization::SwitchLanguage("es"));
  EXPECT_EQ(Localization::GetLocalizedString("BUTTON_RETRY"), "Reintentar");
  EXPECT_EQ(Localization::GetSettings()->fontSettings->font, "DejaVuSerif");
  // Reads the file itself instead of asking SaveGameManager, which shows that the switch was
  // written out and not just kept in memory.
  EXPECT_EQ(backend::DictionaryFile::Load("Savegame", false)->GetString("Language", std::nullopt), "es");

  // A second plain Init changes nothing; a forced one re-applies the start-up locale.
  Run(Localization::Init(false));
  EXPECT_EQ(Localization::GetCurrentLocale().GetLanguageCode(), "es");
  // The start-up locale was worked out as en_US before "es" was saved and is kept until Reset. A
  // forced Init goes back to it without touching the saved language.
  Run(Localization::Init(true));
  EXPECT_EQ(Localization::GetCurrentLocale().GetLanguageCode(), "en_US");
  EXPECT_EQ(Localization::GetLocalizedString("BUTTON_RETRY"), "Retry");
  EXPECT_EQ(backend::SaveGameManager::GetLanguage(), "es");

  // The next start uses the saved language.
  Localization::Reset();
  // After the Reset the default is worked out anew, and now the saved "es" wins over the English
  // system language.
  EXPECT_EQ(Localization::DefaultLocale().GetLanguageCode(), "es");
}

TEST_F(LocalizationLoadTests, WithoutDownloadedTablesTheBuiltInCopyServes) {
  // UseProjectContent is deliberately not called, so there is no catalogue to download from.
  engine.GetDevice().language = "Spanish";
  Run(Localization::Init(false));
  EXPECT_EQ(Localization::GetLocalizedString("BUTTON_RETRY"), "Reintentar");
  EXPECT_GE(Localization::LoadedAssets().size(), 2u);
  // Font settings are downloaded content: without a catalogue the default fonts stay.
  ASSERT_NE(Localization::GetSettings(), nullptr);
  EXPECT_FALSE(Localization::GetSettings()->fontSettings);
}

TEST_F(LocalizationLoadTests, ACodeWithoutATableShowsEveryKeyAndTheFirstLanguagesSettings) {
  UseProjectContent();
  Run(Localization::Init(false));
  // The switch to an unknown code still runs to its end. No table matches, so keys are shown as
  // they are, and the settings fall back to the first language in the list.
  Run(Localization::SwitchLanguage("xx"));
  EXPECT_EQ(Localization::GetLocalizedString("BUTTON_RETRY"), "BUTTON_RETRY");
  EXPECT_EQ(Localization::GetSettings()->code, "en_US");
}

}  // namespace
