#include <gtest/gtest.h>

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
  hud.Texts = &texts;
  hud.LocalizationKey = "ARCHER";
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
  hud.LocalizationKey.clear();
  EXPECT_EQ(hud.GetSkillName(2), "[_SKILL_2_NAME]") << "an empty key";
  hud.Texts = nullptr;
  EXPECT_EQ(hud.GetName(), "_NAME") << "without a table a key is its own text";
}

TEST(HudDataSettingsAsset, ASkillSpriteOutsideTheListIsNoneWithAWarning) {
  HudDataSettingsAsset hud;
  hud.Name = "archer";
  hud.SkillSprites = {"skill-a", "skill-b"};
  EXPECT_EQ(hud.GetSkillSprite(1), "skill-b");
  for (const std::int32_t index : {2, -1}) {
    lockstep::LogCapture capture;
    EXPECT_EQ(hud.GetSkillSprite(index), std::nullopt) << index;
    ASSERT_EQ(capture.Lines().size(), 1u) << index;
    EXPECT_EQ(capture.Lines()[0].Severity, lockstep::LogSeverity::Warning);
  }
}

TEST(EngineAssets, PowerRangesAndCooldownsAreTheirRawValuesOver65536) {
  auto power = std::make_shared<PowerSettings>();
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
  power.OnCreate();
  EXPECT_EQ(power.TypedAsset(), first) << "the first asset stays";

  TowerSettingsAsset tower;
  EXPECT_EQ(tower.AssetPropertyPath(), "Settings_TowerSettings");
  tower.OnCreate();
  ASSERT_NE(tower.TypedAsset(), nullptr);
  EXPECT_NE(tower.Settings, nullptr) << "the base's UnitSettings is filled too";
  EXPECT_EQ(tower.Asset(), tower.TypedAsset());

  AIInputFunctionAsset input(EAIFunctionVariant::InputWaveTime);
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
  documents.emplace_back("bot/inputs.json", R"({"assets": [{"kind": "AIFunction", "name": "bot/wave-time", "Variant": "InputWaveTime"}]})");
  const auto content = LoadContentDocuments(documents);
  ASSERT_TRUE(content.Ok()) << content.Errors.front();
  const EngineAssetDatabase database(content.Assets);
  EXPECT_GT(database.Count(), 20u);

  const auto* tower = content.Assets.Get<TowerSettings>(AssetIdOfName("towers/archer"));
  ASSERT_NE(tower, nullptr);
  const auto* towerWrapper = TowerSettingsAssetExts::GetEngineAsset(tower, database);
  ASSERT_NE(towerWrapper, nullptr);
  EXPECT_EQ(towerWrapper->TypedAsset(), tower);
  EXPECT_EQ(UnitSettingsAssetExts::GetEngineAsset(tower, database), towerWrapper) << "a tower wrapper is a unit wrapper";
  EXPECT_EQ(PowerSettingsAssetExts::GetEngineAsset(tower, database), nullptr) << "another wrapper class";
  EXPECT_EQ(PowerSettingsAssetExts::GetEngineAsset(nullptr, database), nullptr);

  const auto* power = content.Assets.Get<PowerSettings>(AssetIdOfName("powers/fireball"));
  ASSERT_NE(power, nullptr);
  const auto* powerWrapper = PowerSettingsAssetExts::GetEngineAsset(power, database);
  ASSERT_NE(powerWrapper, nullptr);
  EXPECT_EQ(powerWrapper->GetAssetId(), power->Id);
  EXPECT_EQ(powerWrapper->GetRange(), power->Range.ToFloat());

  // A copy the database never loaded has no wrapper, even under the same id.
  const PowerSettings copy = *power;
  EXPECT_EQ(PowerSettingsAssetExts::GetEngineAsset(&copy, database), nullptr);

  // AIFunction is one kind: the variant picks the wrapper.
  const auto* waveTime = content.Assets.Find(AssetIdOfName("bot/wave-time"));
  ASSERT_NE(waveTime, nullptr);
  EXPECT_EQ(WrapperClassOf(*waveTime), "InputWaveTimeAsset");
  const auto* input = dynamic_cast<const AIInputFunctionAsset*>(AIFunctionAssetExts::GetEngineAsset(waveTime, database));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->AssetPropertyPath(), "Settings_InputWaveTime");
  const auto* curve = content.Assets.Find(AssetIdOfName("bot/curve-buy-tower"));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(WrapperClassOf(*curve), "AIFunctionAsset");
  EXPECT_EQ(WrapperClassOf(*content.Assets.Find(AssetIdOfName("stages/sample/map"))), "") << "a map has no asset wrapper";
}

}  // namespace
}  // namespace sim::authoring
