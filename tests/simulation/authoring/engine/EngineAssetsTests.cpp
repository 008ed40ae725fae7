/*
 * Checks the wrapper objects that stand around simulation assets: the texts and sprites they look
 * up, their float views of fixed-point values, and the defaults they create. Content documents are
 * loaded into an asset store, a database is built over that store, and typed look-ups lead from an
 * asset pointer to its wrapper, or to null when there is none of the requested class. A separate
 * function names the wrapper class for an asset, and for bot functions the answer depends on the
 * variant. The last test checks the authored prototype forms of the bot's components.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/lockstep/Log.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/engine/EngineAssets.h"

namespace sim::authoring {
namespace {

using lockstep::FixedPoint;

// Brackets every key so a test sees which one was asked for.
class BracketTexts final : public Localization {
 public:
  [[nodiscard]] std::string GetLocalizedString(const std::string& key) const override { return "[" + key + "]"; }
};

TEST(HudDataSettingsAsset, TextsAreLookedUpUnderKeysBuiltFromTheLocalizationKey) {
  HudDataSettingsAsset hud;
  BracketTexts texts;
  // The table is a local of the test and hud just points to it, so it has to live as long as hud
  // uses it.
  hud.Texts = &texts;
  hud.LocalizationKey = "ARCHER";
  // The texts are computed while this array is built, so clearing the key or the table further
  // down doesn't touch them. A skill key joins the localization key, SKILL, the index and a
  // suffix: ARCHER with index 10 gives ARCHER_SKILL_10_DESCRIPTION.
  struct Case {
    std::string text;
    const char* expected;
  } cases[] = {
      {hud.GetName(), "[ARCHER_NAME]"},
      {hud.GetDescription(), "[ARCHER_DESCRIPTION]"},
      {hud.GetShortDescription(), "[ARCHER_SHORT_DESC]"},
      {hud.GetSkillName(2), "[ARCHER_SKILL_2_NAME]"},
      {hud.GetSkillDescription(10), "[ARCHER_SKILL_10_DESCRIPTION]"},
      {hud.GetSkillShortDescription(0), "[ARCHER_SKILL_0_SHORT_DESC]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
  // An empty key gets no special treatment: the parts are joined as before, which leaves the
  // leading underscore.
  hud.LocalizationKey.clear();
  EXPECT_EQ(hud.GetSkillName(2), "[_SKILL_2_NAME]") << "an empty key";
  // The key is still empty here, so the built key is just _NAME, and with no table it comes back
  // without brackets.
  hud.Texts = nullptr;
  EXPECT_EQ(hud.GetName(), "_NAME") << "without a table a key is its own text";
}

TEST(HudDataSettingsAsset, ASkillSpriteOutsideTheListIsNoneWithAWarning) {
  HudDataSettingsAsset hud;
  hud.Name = "archer";
  hud.SkillSprites = {"skill-a", "skill-b"};
  EXPECT_EQ(hud.GetSkillSprite(1), "skill-b");
  // With two sprites the valid indexes are 0 and 1; 2 is the first one past the end and -1 lies
  // before the start.
  for (const std::int32_t index : {2, -1}) {
    // A new capture for each index, opened before the call, so the count of one line belongs to
    // that call alone.
    lockstep::LogCapture capture;
    EXPECT_EQ(hud.GetSkillSprite(index), std::nullopt) << index;
    ASSERT_EQ(capture.Lines().size(), 1u) << index;
    EXPECT_EQ(capture.Lines()[0].Severity, lockstep::LogSeverity::Warning);
  }
}

TEST(EngineAssets, PowerRangesAndCooldownsAreTheirRawValuesOver65536) {
  auto power = std::make_shared<PowerSettings>();
  // 163840 / 65536 is 2.5, which a float holds exactly, so the range can be compared with plain
  // equality. Raw 1 is the smallest step above zero and shows that it isn't lost as 0.
  power->Range = FixedPoint::FromRaw(163840);
  power->Cooldown = FixedPoint::FromRaw(1);
  PowerSettingsAsset wrapper;
  wrapper.Settings = power;
  EXPECT_EQ(wrapper.GetRange(), 2.5f);
  EXPECT_FLOAT_EQ(wrapper.GetCooldown(), 1.0f / 65536.0f);
}

TEST(EngineAssets, TheCreationStepFillsOnlyEmptyFieldsAndADerivedWrapperAlsoFillsItsBase) {
  PowerSettingsAsset power;
  EXPECT_EQ(power.AssetPropertyPath(), "Settings");
  power.OnCreate();
  const auto* first = power.TypedAsset();
  ASSERT_NE(first, nullptr);
  // Running the step again has to keep the same object; a new default would throw away whatever
  // had been set on the first.
  power.OnCreate();
  EXPECT_EQ(power.TypedAsset(), first) << "the first asset stays";

  // The derived wrapper reports a field of its own, Settings_TowerSettings, while the inherited
  // Settings field stays in use. One OnCreate call has to fill both, or code that sees the wrapper
  // as its base would find null. Asset() and TypedAsset() have to agree on one object.
  TowerSettingsAsset tower;
  EXPECT_EQ(tower.AssetPropertyPath(), "Settings_TowerSettings");
  tower.OnCreate();
  ASSERT_NE(tower.TypedAsset(), nullptr);
  EXPECT_NE(tower.Settings, nullptr) << "the base's UnitSettings is filled too";
  EXPECT_EQ(tower.Asset(), tower.TypedAsset());

  // The variant given to the constructor decides both the name of the field and the variant of the
  // function that OnCreate makes.
  AIFunctionVariantAsset input(EAIFunctionVariant::InputWaveTime);
  EXPECT_EQ(input.AssetPropertyPath(), "Settings_InputWaveTime");
  input.OnCreate();
  ASSERT_NE(input.TypedAsset(), nullptr);
  EXPECT_EQ(input.TypedAsset()->Variant, EAIFunctionVariant::InputWaveTime);
  const auto* kept = input.TypedAsset();
  input.OnCreate();
  EXPECT_EQ(input.TypedAsset(), kept);
}

TEST(EngineAssetDatabase, FindsTheWrapperOfEachLoadedAssetWhoseKindHasOne) {
  auto documents = *ReadContentDocuments(BATTLE_CONTENT_DIR);
  // Added in memory next to the sample documents, so the test can ask by name for a function whose
  // variant it knows.
  documents.emplace_back("bot/inputs.json", R"({"assets": [{"kind": "AIFunction", "name": "bot/wave-time", "Variant": "InputWaveTime"}]})");
  const auto content = LoadContentDocuments(documents);
  ASSERT_TRUE(content.Ok()) << content.Errors.front();
  // The look-ups go by the address of the loaded asset, as the copy further down shows. The
  // content therefore has to stay alive and in place while the database is used.
  const EngineAssetDatabase database(content.Assets);
  EXPECT_GT(database.Count(), 20u);

  const auto* tower = content.Assets.Get<TowerSettings>(AssetIdOfName("towers/archer"));
  ASSERT_NE(tower, nullptr);
  const auto* towerWrapper = TowerSettingsAssetExts::GetEngineAsset(tower, database);
  ASSERT_NE(towerWrapper, nullptr);
  EXPECT_EQ(towerWrapper->TypedAsset(), tower);
  EXPECT_EQ(UnitSettingsAssetExts::GetEngineAsset(tower, database), towerWrapper) << "a tower wrapper is a unit wrapper";
  // The tower has a wrapper, but of a class this look-up doesn't serve, so the answer is null
  // instead of a wrongly typed pointer.
  EXPECT_EQ(PowerSettingsAssetExts::GetEngineAsset(tower, database), nullptr) << "another wrapper class";
  // Null is an accepted argument and simply has no wrapper.
  EXPECT_EQ(PowerSettingsAssetExts::GetEngineAsset(nullptr, database), nullptr);

  const auto* power = content.Assets.Get<PowerSettings>(AssetIdOfName("powers/fireball"));
  ASSERT_NE(power, nullptr);
  const auto* powerWrapper = PowerSettingsAssetExts::GetEngineAsset(power, database);
  ASSERT_NE(powerWrapper, nullptr);
  EXPECT_EQ(powerWrapper->GetAssetId(), power->Id);
  // The wrapper's float has to be exactly what the asset's own conversion gives.
  EXPECT_EQ(powerWrapper->GetRange(), power->Range.ToFloat());

  // A copy the database never loaded has no wrapper, even under the same id.
  const PowerSettings copy = *power;
  EXPECT_EQ(PowerSettingsAssetExts::GetEngineAsset(&copy, database), nullptr);

  // AIFunction is one kind: the variant picks the wrapper.
  const auto* waveTime = content.Assets.Find(AssetIdOfName("bot/wave-time"));
  ASSERT_NE(waveTime, nullptr);
  EXPECT_EQ(WrapperClassOf(*waveTime), "InputWaveTimeAsset");
  // The look-up for the kind returns the general wrapper type; the cast proves that the object
  // behind it is the variant class, which knows its own field name.
  const auto* input = dynamic_cast<const AIFunctionVariantAsset*>(AIFunctionAssetExts::GetEngineAsset(waveTime, database));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->AssetPropertyPath(), "Settings_InputWaveTime");
  const auto* curve = content.Assets.Find(AssetIdOfName("bot/curve-buy-tower"));
  ASSERT_NE(curve, nullptr);
  // A function without a class of its own gets the plain wrapper name, as None and ResponseCurve
  // do in the table test below.
  EXPECT_EQ(WrapperClassOf(*curve), "AIFunctionAsset");
  // A kind without a wrapper gives an empty name, not an error.
  EXPECT_EQ(WrapperClassOf(*content.Assets.Find(AssetIdOfName("stages/sample/map"))), "") << "a map has no asset wrapper";
}

// The bot's function wrappers by variant: class name, the field holding the function, value type.
TEST(EngineAssets, EveryBotFunctionVariantHasItsWrapperClassFieldAndValueType) {
  using V = EAIFunctionVariant;
  using T = AIValueType;
  // Two field patterns appear here. Default functions, the three logic functions and InputWaveTime
  // use Settings_ followed by the variant's name, while the list variants share the plain field
  // name Settings. AND, OR and NOT yield a Bool. The value type can't be derived from the
  // variant's name by rule: AIFunctionIntegerList pairs with IntList.
  const struct Case {
    V variant;
    const char* wrapper;
    const char* field;
    T type;
  } cases[] = {
      {V::DefaultAIFunctionBool, "DefaultAIFunctionBoolAsset", "Settings_DefaultAIFunctionBool", T::Bool},
      {V::DefaultAIFunctionByte, "DefaultAIFunctionByteAsset", "Settings_DefaultAIFunctionByte", T::Byte},
      {V::DefaultAIFunctionInt, "DefaultAIFunctionIntAsset", "Settings_DefaultAIFunctionInt", T::Int},
      {V::DefaultAIFunctionFP, "DefaultAIFunctionFPAsset", "Settings_DefaultAIFunctionFP", T::FP},
      {V::DefaultAIFunctionFPVector2, "DefaultAIFunctionFPVector2Asset", "Settings_DefaultAIFunctionFPVector2", T::FPVector2},
      {V::DefaultAIFunctionFPVector3, "DefaultAIFunctionFPVector3Asset", "Settings_DefaultAIFunctionFPVector3", T::FPVector3},
      {V::DefaultAIFunctionEntityRef, "DefaultAIFunctionEntityRefAsset", "Settings_DefaultAIFunctionEntityRef", T::EntityRef},
      {V::DefaultAIFunctionAssetRef, "DefaultAIFunctionAssetRefAsset", "Settings_DefaultAIFunctionAssetRef", T::AssetRef},
      {V::DefaultAIFunctionString, "DefaultAIFunctionStringAsset", "Settings_DefaultAIFunctionString", T::String},
      {V::AIFunctionAND, "AIFunctionANDAsset", "Settings_AIFunctionAND", T::Bool},
      {V::AIFunctionOR, "AIFunctionORAsset", "Settings_AIFunctionOR", T::Bool},
      {V::AIFunctionNOT, "AIFunctionNOTAsset", "Settings_AIFunctionNOT", T::Bool},
      {V::AIFunctionAssetRefList, "AIFunctionAssetRefListAsset", "Settings", T::AssetRefList},
      {V::AIFunctionBoolList, "AIFunctionBoolListAsset", "Settings", T::BoolList},
      {V::AIFunctionByteList, "AIFunctionByteListAsset", "Settings", T::ByteList},
      {V::AIFunctionEntityRefList, "AIFunctionEntityRefListAsset", "Settings", T::EntityRefList},
      {V::AIFunctionFPList, "AIFunctionFPListAsset", "Settings", T::FPList},
      {V::AIFunctionFPVector2List, "AIFunctionFPVector2ListAsset", "Settings", T::FPVector2List},
      {V::AIFunctionFPVector3List, "AIFunctionFPVector3ListAsset", "Settings", T::FPVector3List},
      {V::AIFunctionIntegerList, "AIFunctionIntegerListAsset", "Settings", T::IntList},
      {V::InputWaveTime, "InputWaveTimeAsset", "Settings_InputWaveTime", T::FP},
  };
  for (const auto& c : cases) {
    // The class name is asked of a bare function asset, the field and value type of a wrapper
    // built from the variant. Both routes start from the same row, so they can't drift apart
    // unnoticed.
    AIFunction function;
    function.Variant = c.variant;
    EXPECT_EQ(WrapperClassOf(function), c.wrapper);
    AIFunctionVariantAsset wrapper(c.variant);
    EXPECT_EQ(wrapper.AssetPropertyPath(), c.field) << c.wrapper;
    EXPECT_EQ(wrapper.ValueType(), c.type) << c.wrapper;
    wrapper.OnCreate();
    ASSERT_NE(wrapper.TypedAsset(), nullptr) << c.wrapper;
    EXPECT_EQ(wrapper.TypedAsset()->Variant, c.variant) << c.wrapper << ": a default function of its own variant";
  }
  // These two variants have no class of their own and share the plain wrapper.
  for (const V plain : {V::None, V::ResponseCurve}) {
    AIFunction function;
    function.Variant = plain;
    EXPECT_EQ(WrapperClassOf(function), "AIFunctionAsset") << static_cast<int>(plain);
  }
}

TEST(EngineAssets, TheBotReasonerAndBlackboardWrappersCreateTheirDefaults) {
  // Held through the base pointer, so the class name has to come from the object's real type. The
  // AIFunction keeps its default variant, which leads to the plain wrapper.
  const struct Case {
    std::unique_ptr<lockstep::Asset> asset;
    const char* wrapper;
  } cases[] = {
      {std::make_unique<UTRoot>(), "UTRootAsset"},
      {std::make_unique<Consideration>(), "ConsiderationAsset"},
      {std::make_unique<AIBlackboard>(), "AIBlackboardAsset"},
      {std::make_unique<AIBlackboardInitializer>(), "AIBlackboardInitializerAsset"},
      {std::make_unique<AIConfig>(), "AIConfigAsset"},
      {std::make_unique<AIFunction>(), "AIFunctionAsset"},
      {std::make_unique<AIAction>(), "AIActionAsset"},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapperClassOf(*c.asset), c.wrapper);

  // A created default is more than zeroed memory: the flags checked here start as true, while the
  // lists start empty.
  ConsiderationAsset consideration;
  consideration.OnCreate();
  ASSERT_NE(consideration.TypedAsset(), nullptr);
  EXPECT_TRUE(consideration.TypedAsset()->CooldownCancelsMomentum) << "a new consideration's cooldown cancels momentum";
  EXPECT_TRUE(consideration.TypedAsset()->NextConsiderationsRefs.empty());
  AIBlackboardInitializerAsset initializer;
  initializer.OnCreate();
  ASSERT_NE(initializer.TypedAsset(), nullptr);
  EXPECT_TRUE(initializer.TypedAsset()->ReportMissingEntries);
  EXPECT_TRUE(initializer.TypedAsset()->InitialValues.empty());
  AIConfigAsset config;
  config.OnCreate();
  ASSERT_NE(config.TypedAsset(), nullptr);
  EXPECT_TRUE(config.TypedAsset()->KeyValuePairs.empty());
}

TEST(EngineAssetDatabase, TheSampleBotsAssetsAreFoundThroughTheirWrappersLookUps) {
  const auto content = LoadContentDocuments(*ReadContentDocuments(BATTLE_CONTENT_DIR));
  ASSERT_TRUE(content.Ok()) << content.Errors.front();
  const EngineAssetDatabase database(content.Assets);
  // The counters show that each kind was really met; without them the test would pass on content
  // that holds no bot at all.
  std::size_t roots = 0, considerations = 0, boards = 0, initializers = 0, configs = 0;
  content.Assets.ForEach([&](const lockstep::Asset& asset) {
    if (const auto* root = dynamic_cast<const UTRoot*>(&asset)) {
      ++roots;
      EXPECT_NE(UTRootAssetExts::GetEngineAsset(root, database), nullptr);
    } else if (const auto* consideration = dynamic_cast<const Consideration*>(&asset)) {
      ++considerations;
      // This ASSERT returns from the lambda only, so the visit continues with the next asset. The
      // check after it closes the circle from asset to wrapper and back to the same asset.
      const auto* wrapper = ConsiderationAssetExts::GetEngineAsset(consideration, database);
      ASSERT_NE(wrapper, nullptr);
      EXPECT_EQ(wrapper->TypedAsset(), consideration);
    } else if (const auto* board = dynamic_cast<const AIBlackboard*>(&asset)) {
      ++boards;
      EXPECT_NE(AIBlackboardAssetExts::GetEngineAsset(board, database), nullptr);
    } else if (const auto* initializer = dynamic_cast<const AIBlackboardInitializer*>(&asset)) {
      ++initializers;
      EXPECT_NE(AIBlackboardInitializerAssetExts::GetEngineAsset(initializer, database), nullptr);
    } else if (const auto* config = dynamic_cast<const AIConfig*>(&asset)) {
      ++configs;
      EXPECT_NE(AIConfigAssetExts::GetEngineAsset(config, database), nullptr);
      // The config does have a wrapper, found just above; asking through another class's look-up
      // still has to give null.
      EXPECT_EQ(ConsiderationAssetExts::GetEngineAsset(config, database), nullptr) << "another wrapper class";
    }
  });
  EXPECT_GT(roots, 0u);
  EXPECT_GT(considerations, 0u);
  EXPECT_GT(boards, 0u);
  EXPECT_GT(initializers, 0u);
  EXPECT_GT(configs, 0u);
}

// The authored forms of the bot's components, by their names; the dictionary entries are named
// after their key and value types.
TEST(BotPrototypes, TheAuthoredFormsCarryTheirNamesAndFields) {
  // Matched with the expected names by index, so a new entry belongs at the same place in both
  // arrays. Holding std::string makes the comparison go by text, not by pointer.
  const std::string names[] = {
      UTAgent_Prototype::PrototypeName,          UtilityReasoner_Prototype::PrototypeName,
      UTMomentumPack_Prototype::PrototypeName,   UTMomentumData_Prototype::PrototypeName,
      AIBlackboardComponent_Prototype::PrototypeName, BlackboardEntry_Prototype::PrototypeName,
      BlackboardValue_Prototype::PrototypeName,
  };
  const std::string expected[] = {
      "UTAgent_Prototype",     "UtilityReasoner_Prototype",       "UTMomentumPack_Prototype", "UTMomentumData_Prototype",
      "AIBlackboardComponent_Prototype", "BlackboardEntry_Prototype", "BlackboardValue_Prototype",
  };
  for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(names[i], expected[i]);

  // Much of this is checked by the compiler: the assignments and push_backs build only while the
  // fields exist and take these types.
  UTAgent_Prototype agent;
  agent.Config = AssetRefAIConfig{};
  // A reference into the agent, so the entries pushed below land in the agent's own nested
  // prototype.
  UtilityReasoner_Prototype& reasoner = agent.UtilityReasoner;
  reasoner.MomentumList.push_back(UTMomentumPack_Prototype{});
  reasoner.CooldownsDict.push_back(DictionaryEntry_AssetRefConsideration_FP_Prototype{});
  AIBlackboardComponent_Prototype board;
  board.Entries.push_back(DictionaryEntry_Int32_BlackboardEntry_Prototype{});
  // The lists that got no entry start out empty, and so does the nested list inside a default
  // dictionary entry.
  EXPECT_TRUE(reasoner.Considerations.empty() && reasoner.HighRankConsiderations.empty() && reasoner.PreviousExecution.empty());
  EXPECT_TRUE(board.Entries.front().Value.ReactiveDecorators.empty());
}

}  // namespace
}  // namespace sim::authoring
