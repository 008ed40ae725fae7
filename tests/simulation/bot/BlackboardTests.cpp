/*
 * Checks how a bot stores and reads its decision data: key hashing, the typed blackboard, its
 * initializers, and the parameters, logic functions and configurations that draw on them. A test
 * adds its assets first, then Start makes the frame and the agent usable, and reads and writes go
 * through the blackboard component with the frame passed in. Expected fixed-point results are raw
 * values, 65536 to one. Captured log lines serve as a second result beside the returned value.
 */
#include <gtest/gtest.h>

#include "tests/simulation/bot/BotFixture.h"

namespace sim::bottest {
namespace {

TEST(AIBlackboardKey, HashesTheKeysUtf16UnitsTheSameEverywhere) {
  // Pinned to literal numbers because authored entries can carry the hash in place of the key's
  // text, and another result would orphan them.
  EXPECT_EQ(AIBlackboardKey::Hash("abc"), 1099313834);
  EXPECT_EQ(AIBlackboardKey::Hash(""), 371857150);
  // The explicit length 5 keeps the zero and the two units after it; a plain literal would be cut
  // at the zero before Hash saw it.
  EXPECT_EQ(AIBlackboardKey::Hash(std::string("ab\0cd", 5)), AIBlackboardKey::Hash("ab")) << "a zero unit ends the key";
  EXPECT_NE(AIBlackboardKey::Hash("\xC3\xA9"), AIBlackboardKey::Hash("\xC3")) << "one unit per character, not per byte";
}

// One key for each value type these tests read, declared before Start so that the blackboard
// begins with an entry for each.
struct Board : BotFixture {
  Board() {
    Layout({{"fp", "FP"}, {"int", "Integer"}, {"byte", "Byte"}, {"flag", "Boolean"}, {"where", "Vector2"}});
  }
};

TEST(AIBlackboardComponent, AWriteMakesItsTypeTheEntrysAndReadsOfAnotherTypeGiveZero) {
  Board bot;
  bot.Start("");
  auto& board = bot.Blackboard();
  for (const char* key : {"fp", "int", "byte", "flag", "where"}) EXPECT_TRUE(board.HasEntry(bot.F(), key)) << key;
  EXPECT_EQ(board.GetBlackboardValue(bot.F(), "fp").Field(), BlackboardValue::FPVALUE) << "zero of the declared type";
  EXPECT_EQ(board.GetFP(bot.F(), "fp").Raw, 0);

  // A write is accepted whatever type the layout declared: the entry turns from FP into Integer,
  // and the FP read below gives 0 instead of converting 7.
  ASSERT_TRUE(board.Set(bot.F(), "fp", std::int32_t{7}));
  EXPECT_EQ(board.GetBlackboardValue(bot.F(), "fp").Field(), BlackboardValue::INTEGERVALUE);
  EXPECT_EQ(board.GetFP(bot.F(), "fp").Raw, 0);
  EXPECT_EQ(board.GetInteger(bot.F(), "fp"), 7);
  EXPECT_EQ(board.GetBlackboardValue(bot.F(), "fp").Field(), BlackboardValue::INTEGERVALUE)
      << "a read of another type leaves the stored entry as it was";
}

TEST(AIBlackboardComponent, AMissingKeyReadsZeroAndAWriteToItChangesNothing) {
  Board bot;
  bot.Start("");
  auto& board = bot.Blackboard();
  // Taken before the failed read and writes; an equal checksum at the end shows that none of them
  // created an entry.
  const std::uint64_t before = bot.F().Checksum();
  {
    // The block ends this capture before the next begins, so the read's error is not counted with
    // the writes' two lines.
    lockstep::LogCapture capture;
    EXPECT_EQ(board.GetInteger(bot.F(), "nowhere"), 0);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].Severity, lockstep::LogSeverity::Error);
  }
  lockstep::LogCapture capture;
  EXPECT_FALSE(board.Set(bot.F(), "nowhere", FixedPoint::OneValue()));
  EXPECT_FALSE(board.Set(bot.F(), "nowhere3", lockstep::FixedVector3{}));
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].Text, "[Bot AI] Blackboard entry with name nowhere was not found");
  EXPECT_EQ(capture.Lines()[1].Text, "[Bot AI] Blackboard entry with name nowhere3 and hash " +
                                         std::to_string(AIBlackboardKey::Hash("nowhere3")) + " was not found");
  EXPECT_EQ(bot.F().Checksum(), before);
}

TEST(AIBlackboardInitializer, WritesOnlyTheMemberOfTheDeclaredTypeAndReportsMissingKeys) {
  Board bot;
  // The rows are built so that a wrong choice shows: 'byte' carries both 300 and 7 and must take
  // 7, 'int' carries only AsByte and must stay 0, and 'absent' is not in the layout, which gives
  // the one warning.
  bot.Add({{"kind", "AIBlackboardInitializer"},
           {"name", "init"},
           {"AIBlackboard", "layout"},
           {"InitialValues",
            {{{"Key", "byte"}, {"Value", {{"AsInteger", 300}, {"AsByte", 7}}}},
             {{"Key", "int"}, {"Value", {{"AsByte", 9}}}},
             {{"Key", "where"}, {"Value", {{"AsFPVector2", {1, 2}}}}},
             {{"Key", "absent"}, {"Value", {{"AsBoolean", true}}}}}}});
  bot.Add({{"kind", "AIBlackboardInitializer"},
           {"name", "quiet"},
           {"AIBlackboard", "layout"},
           {"ReportMissingEntries", false},
           {"InitialValues", {{{"Key", "absent"}, {"Value", {{"AsBoolean", true}}}}}}});
  bot.Start("");
  auto& board = bot.Blackboard();
  {
    lockstep::LogCapture capture;
    AIBlackboardInitializerExtensions::InitializeBlackboard(bot.F(), board, *bot.Get<AIBlackboardInitializer>("init"),
                                                            bot.Agent());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].Severity, lockstep::LogSeverity::Warning);
    EXPECT_NE(capture.Lines()[0].Text.find("does not have an entry with a key called 'absent'"), std::string::npos);
  }
  EXPECT_EQ(board.GetByte(bot.F(), "byte"), 7);
  EXPECT_EQ(board.GetInteger(bot.F(), "int"), 0) << "AsByte is not the member of an integer key";
  EXPECT_EQ(board.GetVector2(bot.F(), "where").Y.Raw, 131072);
  lockstep::LogCapture capture;
  AIBlackboardInitializerExtensions::InitializeBlackboard(bot.F(), board, *bot.Get<AIBlackboardInitializer>("quiet"),
                                                          bot.Agent());
  EXPECT_TRUE(capture.Lines().empty());
  // The quiet initializer does not mention 'byte', so the 7 from the first run would survive if
  // the entries were not rebuilt.
  EXPECT_EQ(board.GetByte(bot.F(), "byte"), 0) << "a second initialisation starts from the layout again";
}

TEST(AIBlackboardComponent, ASecondInitialisationFreesTheFirstDictionary) {
  Board bot;
  bot.Add({{"kind", "AIBlackboard"}, {"name", "other"}, {"Entries", {{{"Type", "Integer"}, {"Key", {{"Key", "only"}}}}}}});
  bot.Start("");
  auto& board = bot.Blackboard();
  // The board is already initialised here, so this count includes its dictionary; a second one
  // built without freeing the first would raise it.
  const std::size_t bytes = bot.F().Heap().BytesInUse();
  board.Initialize(bot.F(), *bot.Get<AIBlackboard>("layout"));
  EXPECT_EQ(bot.F().Heap().BytesInUse(), bytes) << "the new dictionary reuses the freed block";
  board.Initialize(bot.F(), *bot.Get<AIBlackboard>("other"));
  EXPECT_TRUE(board.HasEntry(bot.F(), "only"));
  EXPECT_FALSE(board.HasEntry(bot.F(), "fp"));
  EXPECT_EQ(board.Board.Id, BotFixture::Id("other"));
}

struct ParamCase {
  const char* why;
  AIParamSource source;
  const char* key;
  bool withBlackboard;
  bool withConfig;
  std::int64_t raw;
  std::size_t logLines;
};

TEST(AIParam, ResolvesByItsSourceKeyAndBlackboard) {
  BotFixture bot;
  bot.Layout({{"fp", "FP"}, {"int", "Integer"}});
  bot.Add(BotFixture::Curve("quarter", 0.25));
  // Two pairs share the key 'k'. Resolving takes the first one's FP member, 3 x 65536 = 196608,
  // not its Integer 5 nor the second pair's 4.
  bot.Add({{"kind", "AIConfig"},
           {"name", "config"},
           {"KeyValuePairs",
            {{{"Key", "k"}, {"Type", "Int"}, {"Value", {{"FP", 3}, {"Integer", 5}}}},
             {{"Key", "k"}, {"Type", "FP"}, {"Value", {{"FP", 4}}}}}}});
  bot.Start("");
  bot.SetFP("fp", 1.5);
  // Not zero, so that the zero from reading it as another type cannot be mistaken for an unset
  // entry.
  ASSERT_TRUE(bot.Blackboard().Set(bot.F(), "int", std::int32_t{9}));
  // The sources hold different numbers (default 2, function 0.25, configuration 3, entry 1.5), so
  // the raw result shows which was used. A missing configuration key falls back to the default
  // silently, while a missing blackboard key gives zero and logs.
  const std::vector<ParamCase> cases = {
      {"Value: the default", AIParamSource::Value, "fp", true, true, 131072, 0},
      {"Function: the function, whatever the key", AIParamSource::Function, "fp", true, true, 16384, 0},
      {"Config without a key: the default", AIParamSource::Config, "", true, true, 131072, 0},
      {"Config: the first pair's FP member, whatever its type", AIParamSource::Config, "k", true, true, 196608, 0},
      {"Config of a missing key: the default", AIParamSource::Config, "missing", true, true, 131072, 0},
      {"Config without a configuration: the default", AIParamSource::Config, "k", true, false, 131072, 0},
      {"Blackboard without a key: the default", AIParamSource::Blackboard, "", true, false, 131072, 0},
      {"Blackboard: the entry", AIParamSource::Blackboard, "fp", true, false, 98304, 0},
      {"Blackboard of another type: zero", AIParamSource::Blackboard, "int", true, false, 0, 0},
      {"Blackboard without a blackboard: the default", AIParamSource::Blackboard, "fp", false, false, 131072, 0},
      {"Blackboard of a missing key: zero and one error", AIParamSource::Blackboard, "missing", true, false, 0, 1},
      {"None with a key: zero", AIParamSource::None, "fp", true, true, 0, 0},
      {"None without a key: the default", AIParamSource::None, "", true, true, 131072, 0},
  };
  for (const auto& c : cases) {
    AIParamFP param;
    param.Source = c.source;
    param.Key = c.key;
    param.DefaultValue = FixedPoint::FromInt(2);
    param.FunctionRef.Id = BotFixture::Id("quarter");
    AIContext context;
    lockstep::LogCapture capture;
    const FixedPoint value = AIParamExtensions::Resolve(bot.F(), param, bot.Agent(),
                                                        c.withBlackboard ? &bot.Blackboard() : nullptr,
                                                        c.withConfig ? bot.Get<AIConfig>("config") : nullptr, context);
    EXPECT_EQ(value.Raw, c.raw) << c.why;
    EXPECT_EQ(capture.Lines().size(), c.logLines) << c.why;
  }
  AIParamBool flag;
  flag.Source = AIParamSource::Blackboard;
  // The entry holds 9 and the default is true, so false shows that the read neither converts nor
  // falls back.
  flag.Key = "int";
  flag.DefaultValue = true;
  AIContext context;
  EXPECT_FALSE(AIParamExtensions::Resolve(bot.F(), flag, bot.Agent(), &bot.Blackboard(), nullptr, context))
      << "a boolean read of an integer entry is false";
}

TEST(AIFunctionLogic, AndAndOrStopAtTheDecidingOperand) {
  BotFixture bot;
  // "noisy" reads an undeclared key when it runs, which logs.
  bot.Add({{"kind", "AIFunction"},
           {"name", "noisy"},
           {"Variant", "AIFunctionNOT"},
           {"AIFunctionNOT", {{"Value", {{"Source", "Blackboard"}, {"Key", "undeclared"}}}}}});
  // The first operand is a constant and the second is 'noisy', so the log count tells whether the
  // second one ran.
  auto logical = [&](const std::string& name, const char* variant, bool first) {
    bot.Add({{"kind", "AIFunction"},
             {"name", name},
             {"Variant", variant},
             {variant, {{"ValueA", {{"DefaultValue", first}}}, {"ValueB", {{"Source", "Function"}, {"FunctionRef", "noisy"}}}}}});
  };
  logical("andFalse", "AIFunctionAND", false);
  logical("andTrue", "AIFunctionAND", true);
  logical("orTrue", "AIFunctionOR", true);
  logical("orFalse", "AIFunctionOR", false);
  bot.Start("");
  struct Case {
    const char* name;
    bool value;
    std::size_t logLines;
  };
  // The undeclared key reads as false and NOT makes it true. So andTrue is true AND true and
  // orFalse is false OR true, with one log line each; the other two are settled by the first
  // operand.
  for (const Case& c : {Case{"andFalse", false, 0}, Case{"andTrue", true, 1}, Case{"orTrue", true, 0}, Case{"orFalse", true, 1}}) {
    AIContext context;
    lockstep::LogCapture capture;
    EXPECT_EQ(AIFunctionExtensions::ExecuteBool(bot.F(), *bot.Get<AIFunction>(c.name), bot.Agent(), context), c.value)
        << c.name;
    EXPECT_EQ(capture.Lines().size(), c.logLines) << c.name;
  }
}

TEST(AIConfig, GetFindsTheFirstPairOfAKey) {
  AIConfig config;
  config.KeyValuePairs.resize(3);
  config.KeyValuePairs[0].Key = "a";
  config.KeyValuePairs[1].Key = "b";
  config.KeyValuePairs[2].Key = "b";
  // Get returns a pointer into the vector, so the pairs must not be resized while it is in use.
  // Keys are compared with case, and no match gives null.
  EXPECT_EQ(AIConfigExtensions::Get(config, "b"), &config.KeyValuePairs[1]);
  EXPECT_EQ(AIConfigExtensions::Get(config, "B"), nullptr);
}

}  // namespace
}  // namespace sim::bottest
