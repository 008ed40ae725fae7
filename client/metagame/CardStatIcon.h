#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/cards/MetagameCard.h"
#include "client/cards/MetagameEntities.h"
#include "client/metagame/CardStatFormat.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Material.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"
#include "simulation/units/ConfigurationValue.h"

namespace client::metagame {

// The authored look of one rank or card category: sprites, the gradient material, the title's
// text colour.
struct CustomRankBox {
  std::string coloredBackground;
  std::string icon;
  std::string rankColorGradientMaterial;
  engine::Color textColor{1, 1, 1, 1};
};

// One statistic row of the card screens: icon, title, value and (optional) change at the next
// level, shown with a scale-in. A row takes its statistic from a per-level configuration node
// whose Key names a card statistic.
class StatInfoIcon : public engine::Component {
 public:
  engine::Ref<engine::Image> _iconImage;
  engine::Ref<engine::Image> _backgroundImage;
  std::string _backgroundDefault;
  std::string _backgroundLevelUp;
  engine::Ref<engine::Text> _title;
  engine::Ref<engine::Text> _statParameter;
  engine::Ref<engine::Text> _LvlUpText;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::LayoutElement> _layoutElement;
  engine::Ref<engine::Animator> _animator;
  std::string _canLevelUpParameter;
  std::string _showParameter;
  std::string _showInstantParameter;
  bool animateLevelUp = false;
  std::string grayScaleMaterial;
  float startScale = 0;
  float timeToShowIcon = 0.3f;
  engine::Ref<engine::SceneObject> scaleParent;
  bool _playEnterAnimation = false;
  std::string spawn;

  virtual void Initialize();
  // The row's current value at the card's level; a key that names no statistic is logged and the
  // row stays as it was.
  virtual void ConfigureLevelUp(MetagameCard& card, const sim::ConfigurationValue& value);
  virtual void Configure(MetagameCard& card, const sim::ConfigurationValue& value);
  // Current value and the change at the next level; gives back the key the icon is chosen by.
  virtual std::string SetParameterLevelUp(MetagameCard& card, const sim::ConfigurationValue& value);
  void ConfigureTrophyIcon(CreepStat& creepStat);

  void ShowIcon(float delay, bool skip);
  void HideIcon();
  void SetLocked();
  void SetUnLocked();
  void PlaySpawnSFX();
  void SetIconSprite(const std::string& sprite);
  void SetTitle(const std::string& title);
  [[nodiscard]] std::string GetLevelUpText() const;
  void Deinitialize();

  // The plain current text (without the colour tag); empty without configuration settings.
  std::string SetParameter(MetagameCard& card, const sim::ConfigurationValue& value);

 protected:
  void ApplyLook(bool canLevelUp);
  void SetIconAndTitle(const std::string& key);

 private:
  engine::Routine ShowRoutine(float delay);
  engine::RoutineHandle showRoutine_;
};

// The rank row: the rank letter styled by its rank, "+" raised as a superscript.
class StatRankIcon : public StatInfoIcon {
 public:
  std::string defaultMaterial;
  engine::Color greenColor{0, 1, 0, 1};
  CustomRankBox dRank, cRank, bRank, aRank, sRank, eXRank, maxRank;
  engine::Ref<engine::Text> iconText;
  // The value text's shadow copies, on only for an upgraded row with an icon text.
  std::vector<engine::Ref<engine::SceneObject>> valueShadows;

  void Initialize() override;
  void ConfigureLevelUp(MetagameCard& card, const sim::ConfigurationValue& value) override;
  void Configure(MetagameCard& card, const sim::ConfigurationValue& value) override;
  std::string SetParameterLevelUp(MetagameCard& card, const sim::ConfigurationValue& value) override;
  void ConfigureRankStyle(const std::string& rank);
  [[nodiscard]] std::string AddSuperindex(const std::string& text, bool indent) const;

  [[nodiscard]] const CustomRankBox& StyleOf(CardStatFormat::RankStyle style) const;
  [[nodiscard]] bool HasIconText() const { return _hasIconText; }
  [[nodiscard]] bool IsUpgraded() const { return _upgradedStat; }
  // The gradient material the value text took last; empty when it took the default one. The
  // text element has no material of its own, so the row keeps it for whoever draws it.
  [[nodiscard]] const std::string& ValueMaterial() const { return valueMaterial_; }

 private:
  bool _hasIconText = false;
  bool _upgradedStat = false;
  std::string valueMaterial_;
};

// The card-category row.
class StatTypeIcon : public StatInfoIcon {
 public:
  CustomRankBox Range, Magic, Barrack, Artillery, Melee, Support, Tank, Flying, Damage, Summon, Utility;

  using StatInfoIcon::Configure;
  void Configure(MetagameCard& card);
  void SetIconByType(MetagameCard::CardCategory category);
};

// A page button of the card screens: index 0 the statistics page, 1 to 3 the skills, 4 the
// legendary skill.
class SkillIcon : public engine::Component {
 public:
  enum class State : std::int32_t { Unselected = 0, Selected = 1 };

  engine::Ref<engine::Image> _selectedImage;
  engine::Ref<engine::Image> _icon;
  std::string baseIconSprite;
  engine::Ref<engine::Button> _selectionButton;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::Ref<engine::LayoutElement> layoutElement;
  std::string grayScaleMaterial;
  std::int32_t _skillIndex = 0;

  void Initialize(std::function<void(SkillIcon*)> onSelected);
  void SetState(State state);
  void SetIcon(const MetagameCard& card, std::int32_t index);
  void ShowIcon();
  void HideIcon();
  void SetLocked();
  void SetUnLocked();
  void OnButtonUnselected() { SetState(State::Unselected); }
  [[nodiscard]] std::int32_t GetIndex() const { return _skillIndex; }
  [[nodiscard]] engine::SceneObject* GetRectTransform() const;
  [[nodiscard]] State GetState() const { return state_; }
  void Deinitialize();

 private:
  std::function<void(SkillIcon*)> onSelected_;
  State state_ = State::Unselected;
};

// The emission colours of a card portrait's material.
class EmissionConfiguration {
 public:
  struct EmissionConfigurationValues {
    engine::Color redChannelColor{1, 1, 1, 1};
    engine::Color greenChannelColor{1, 1, 1, 1};
    engine::Color blueChannelColor{1, 1, 1, 1};
    float stepValue = 0.5f;

    // Reads the members present ({"redChannelColor": [r, g, b, a], ..., "stepValue": 0.5}).
    [[nodiscard]] static EmissionConfigurationValues FromJson(const nlohmann::json& document);
  };

  void Initialize(engine::Material* material);
  void SetMaterialColors(const EmissionConfigurationValues& values);

 private:
  engine::Material* material_ = nullptr;
  int redId_ = 0, greenId_ = 0, blueId_ = 0, stepId_ = 0;
};

// An authored parallax layer of a card portrait.
struct CustomParallaxLayer {
  engine::Ref<engine::SceneObject> layer;
  float parallaxSpeed = 0;
};

}  // namespace client::metagame
