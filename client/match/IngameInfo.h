#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/match/HudElements.h"
#include "client/match/QuickMenuActionState.h"
#include "client/match/VeyBehaviour.h"
#include "client/shell/Singleton.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/SwfPlayers.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FrameHeap.h"
#include "simulation/core/Frame.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/match/GeneratedRecords.h"

namespace sim::authoring {
class AnimationSettingsAsset;
class PowerSettingsAsset;
}  // namespace sim::authoring

namespace client {

class ClientEvents;
class QuickMenu;
class QuickMenuAction;

enum class IngameInfoType : std::int32_t { Unit = 0, Tower = 1, TowerSkill = 2, TowerSell = 3, Spell = 4, Hero = 5 };

// The damage type a stat line shows: the simulation's three and their mixes.
enum class IngameInfoDamageType : std::int32_t { Physical = 0, Magic = 1, True = 2, Artillery = 3, ArtilleryMagic = 4, None = 5 };

struct HealthBarData {
  bool enabled = false;
  float currentHealth = 0;
  float maxHealth = 0;
  void Clear() { *this = HealthBarData{}; }
  void Set(float current, float max) {
    enabled = true;
    currentHealth = current;
    maxHealth = max;
  }
};

struct IngameInfoStatData {
  StatType type = StatType::Health;
  std::string value;
  std::int32_t sortingOrder = 0;
};

// What the panel shows; one instance, rebuilt in place.
struct IngameInfoData {
  std::string name;
  std::string description;
  // Shown when above 0.
  std::int32_t level = -1;
  IngameInfoType type = IngameInfoType::Unit;
  // Empty: no sprite.
  std::string sprite;
  // A live portrait, used when there is no sprite; empty: none.
  std::string swfClip;
  const sim::authoring::AnimationSettingsAsset* animationSettingsAsset = nullptr;
  HealthBarData healthBar;
  std::vector<IngameInfoStatData> stats;
};

// One stat line: its icon and either a number or, for the damage type, a name.
class IngameInfoStatView : public engine::Component {
 public:
  // None reads the application's table.
  const StatIconsConfiguration* statIcons = nullptr;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> value;
  engine::Ref<engine::Text> text;

  void Show(const IngameInfoStatData& stat);
  // The number only: a damage-type line keeps its name.
  void Refresh(const IngameInfoStatData& stat);
  void Hide();

 private:
  [[nodiscard]] const StatIconsConfiguration& Icons() const { return statIcons != nullptr ? *statIcons : StatIconsConfiguration::Global(); }
};

// The info panel: title, description, level, portrait (a sprite or a live clip), a health bar and
// the stat lines. Its content object is shown while the animator's "Show" is set; the engine's
// animator drives no objects, so the view sets the content's active state with it.
class IngameInfoView : public engine::Component {
 public:
  static constexpr const char* ShowParameter = "Show";
  static constexpr const char* HiddenState = "Hidden";

  engine::Ref<engine::SceneObject> content;
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> description;
  engine::Ref<DropShadowText> level;
  engine::Ref<engine::Image> image;
  engine::Ref<SwfUIAnimation> swfUIAnimation;
  std::vector<engine::Ref<IngameInfoStatView>> stats;
  engine::Ref<engine::SceneObject> levelContainer;
  engine::Ref<engine::SceneObject> portraitContainer;
  engine::Ref<engine::SceneObject> statsContainer;
  engine::Ref<engine::HorizontalOrVerticalLayoutGroup> statsLayout;
  engine::Ref<engine::Image> unitsBackground;
  engine::Ref<engine::Image> spellsBackground;
  engine::Ref<HealthBarHudView> healthBar;
  engine::Ref<engine::Animator> animator;

  void Initialize();
  [[nodiscard]] bool IsVisible() const;
  void Show(const IngameInfoData& data);
  void RefreshInfo(const IngameInfoData* data);
  void RefreshHealth();
  void Hide();
  [[nodiscard]] static bool StatsComparison(const IngameInfoStatData& a, const IngameInfoStatData& b) {
    return a.sortingOrder < b.sortingOrder;
  }
  [[nodiscard]] const IngameInfoData* Data() const { return _data; }
  // The lines in the order shown.
  [[nodiscard]] const std::vector<IngameInfoStatData>& ShownStats() const { return sorted_; }

 protected:
  void LateUpdate() override;

 private:
  void SetTexts(const IngameInfoData& data);
  void SortStats(const IngameInfoData& data);
  void ShowPortrait(const IngameInfoData& data);
  void SetContentShown(bool shown);

  const IngameInfoData* _data = nullptr;
  std::vector<IngameInfoStatData> sorted_;
  bool rebuildLayout_ = false;
};

// Decides what the info panel describes: the selected unit, hero or tower, the tower a quick-menu
// offer would build, the upgrade it would buy, a sale's refund, a tower skill or the held spell
// card. Reads the predicted frame through const look-ups and the engine-side assets; sends
// nothing. One per match scene, found, never created.
class IngameInfoSystem : public SingletonSimulationBehaviour<IngameInfoSystem> {
 public:
  ~IngameInfoSystem() override;

  void Enable() { _disabled = false; }
  void Disable();
  [[nodiscard]] bool IsDisabled() const { return _disabled; }

  void OnEntitySelect(lockstep::EntityHandle entity);
  void OnEntityUnselect(lockstep::EntityHandle entity);
  void OnUnselectAll();
  void OnQuickMenuActionSelect(QuickMenu* quickMenu, QuickMenuAction* action);
  void OnSpellSelect(const sim::authoring::PowerSettingsAsset* settings);
  void OnSpellUnselect(const sim::authoring::PowerSettingsAsset* settings);
  void HideInfo();
  void OnBuffAddedOrRemoved(const sim::EventOnBuffAddedOrRemoved& event);

  // The content builders; each is false, with the data left partly filled, when a component,
  // settings, asset or HUD data is missing.
  bool SetData(const sim::Frame& frame, lockstep::EntityHandle entity);
  // False for an index outside the local player's tower cards.
  bool SetBuildData(const sim::Frame& frame, std::int32_t towerIndex);
  bool SetUpgradeData(const sim::Frame& frame, lockstep::EntityHandle entity);
  bool SetSellData(const sim::Frame& frame, lockstep::EntityHandle entity);
  bool SetTowerSkillData(const sim::Frame& frame, lockstep::EntityHandle entity, std::int32_t skillIndex);
  bool SetSpellData(const sim::Frame& frame, const sim::authoring::PowerSettingsAsset& settings);

  [[nodiscard]] const IngameInfoData& Data() const { return _data; }
  [[nodiscard]] IngameInfoView* View() const { return _view.Get(); }
  [[nodiscard]] lockstep::EntityHandle FollowedEntity() const { return _entity; }
  [[nodiscard]] lockstep::EntityHandle SelectedEntity() const { return _selectedEntity; }

  // "{name} I" below upgrade level 2, " II" at 2, " III" above.
  [[nodiscard]] static std::string GetTowerName(const std::string& name, std::int32_t upgradeLevel);
  // The localised name of a damage type; empty for None or any other value.
  [[nodiscard]] static std::string GetDamageTypeStr(IngameInfoDamageType type);
  [[nodiscard]] static IngameInfoDamageType MergeDamageType(IngameInfoDamageType current, sim::EDamageType effectType);
  // Empty when the maximum is not positive; else the tenfold rounded "min-max", or the maximum
  // alone when the minimum is not below it.
  [[nodiscard]] static std::string GetDamageStr(lockstep::FixedPoint min, lockstep::FixedPoint max);
  // The damage a live source deals with these target effects, with its damage stat and, for a
  // bot's hero or tower, the bot's per-wave damage multiplier taken out.
  [[nodiscard]] static std::string GetDamageStr(const sim::Frame& frame, lockstep::EntityHandle source,
                                                const lockstep::FrameListView<sim::TargetEffect>& effects,
                                                IngameInfoDamageType& damageType);

  // The basic attack among prototypes, searched from the last: a named ranged basic attack
  // (ranged), else a named basic attack (not ranged); none.
  [[nodiscard]] static const sim::UnitBehavior_Ability_Prototype* GetBasicAttackPrototype(
      const std::vector<sim::UnitBehavior_Ability_Prototype>& abilities, bool& isRanged);
  // The last behaviour whose store-projectiles (ray-follow) part is named; ranged when found.
  [[nodiscard]] static const sim::UnitBehavior_Prototype* GetBasicStoreProjectilesAttackPrototype(
      const std::vector<sim::UnitBehavior_Prototype>& behaviors, bool& isRanged);
  [[nodiscard]] static const sim::UnitBehavior_Prototype* GetBasicRayFollowAttackPrototype(
      const std::vector<sim::UnitBehavior_Prototype>& behaviors, bool& isRanged);

  // Stats of a tower not built yet, from its settings at that upgrade level.
  void SetTowerStats(const sim::Frame& frame, const sim::TowerSettings& settings, std::int32_t upgradeLevel);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void Subscribe();
  void Unsubscribe();
  IngameInfoView* FindView();
  void ShowOrHide(bool built);
  // Starts new content: no clip, health bar or stats.
  void Begin(IngameInfoType type, std::string name, std::string description, std::string sprite, std::int32_t level);
  void AddStat(StatType type, std::string value, std::int32_t sortingOrder);
  void AddLiveAttack(const sim::Frame& frame, lockstep::EntityHandle source, const sim::Unit& unit, bool isTower);

  engine::Ref<IngameInfoView> _view;
  IngameInfoData _data;
  lockstep::EntityHandle _entity = lockstep::EntityHandle::None;
  lockstep::EntityHandle _selectedEntity = lockstep::EntityHandle::None;
  bool _disabled = false;
  bool subscribed_ = false;
  bool listening_ = false;
  engine::Ref<ClientEvents> events_;
};

}  // namespace client
