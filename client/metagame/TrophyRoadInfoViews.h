#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"
#include "client/cards/MetagameCard.h"
#include "client/cards/MetagameEntities.h"
#include "client/metagame/CardStatIcon.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/TabIcon.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

class TrophyRoadArenaContainer;

// The entity the hub's icon events carry: an icon's own copy of a catalogue entry.
class MetagameGenericEntityData : public client::MetagameGenericEntityData {
 public:
  MetagameGenericEntityData() = default;
  explicit MetagameGenericEntityData(const client::MetagameGenericEntityData& entry) : client::MetagameGenericEntityData(entry) {}
};
using CatalogueEntity = client::MetagameGenericEntityData;

// What the information views read of an arena block.
struct TrophyRoadArenaInfo {
  // The block's road entry; its Arena carries the stage, creep and booster ids.
  const backend::ArenaTrophyRoadData* arena = nullptr;
  std::string name, displayNumber;
  std::optional<std::string> description;
  // The ids new in this arena against the previous one.
  std::vector<std::string> creepsToUnlock, modifiersToUnlock;
  bool isArenaUnlocked = false;
};

// A creep, boss or modifier icon. It shows its own copy of the entity, so the locked look of one
// icon never changes the catalogue entry or another icon.
class TrophyRoadInfoIcon : public engine::Component {
 public:
  engine::Ref<engine::Image> unitImage;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::Button> iconButton;
  bool openStandalone = false;
  // The menu's grey material, by name.
  std::string grayScaleMaterial = "GrayScale";

  void Initialize();
  virtual void Configure(const CatalogueEntity& data);
  virtual void OnIconPressed();
  virtual void SetLocked();
  virtual void SetUnlocked();
  void ShowIcon();
  void HideIcon();
  [[nodiscard]] MetagameGenericEntityData& GetIconData() { return iconData; }
  [[nodiscard]] const std::string& GetLockedMaterial() const { return grayScaleMaterial; }

 protected:
  MetagameGenericEntityData iconData;

 private:
  int click_ = 0;
};

class TrophyRoadInfoCreepIcon : public TrophyRoadInfoIcon {
 public:
  engine::Ref<engine::Image> backgroundImage, shadowImage;
  std::string forestBackground, mountainBackground, banditsBackground;

  void Configure(const CatalogueEntity& data) override;
  void SetLocked() override;
  void SetUnlocked() override;
};

// A stage entry: picture and name; presses do nothing.
class TrophyStage : public TrophyRoadInfoIcon {
 public:
  engine::Ref<engine::Image> _arenaImage;
  engine::Ref<DropShadowText> _arenaName;

  void OnIconPressed() override {}
  void SetSprite(const std::string& sprite);
  void SetName(const std::string& text);
};

// One tab of the information view: its button and its content.
class TrophyRoadInfoTab : public engine::Component {
 public:
  enum class State : int { Off = 0, On = 1 };

  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::Ref<TabIcon> _tab;
  engine::Ref<engine::ScrollRect> scroll;

  virtual void Initialize(std::function<void()> action);
  virtual void OnInitialize() {}
  virtual void Show(const TrophyRoadArenaInfo& info, const std::vector<std::string>* unlockedIDs, bool arenaUnlocked);
  virtual void Hide();
  void ShowTab(bool active);
  void HideTab();
  void SetTabEnable(bool enable);
  void LerpScrollValue(float start, float end);
  [[nodiscard]] State GetState() const { return state; }
  [[nodiscard]] bool IsTabShown() const;

 protected:
  State state = State::Off;

 private:
  engine::Routine ScrollRoutine(float start, float end);
  engine::RoutineHandle scroll_;
  int click_ = 0;
};

class TrophyRoadInfoStages : public TrophyRoadInfoTab {
 public:
  std::vector<engine::Ref<TrophyStage>> _trophyStages;

  void Initialize(std::function<void()> action) override;
  void Show(const TrophyRoadArenaInfo& info, const std::vector<std::string>* unlockedIDs, bool arenaUnlocked) override;
  void Hide() override;
  [[nodiscard]] const std::vector<client::MetagameStageData*>& GetStages() const { return stagesInArena; }

 private:
  std::vector<client::MetagameStageData*> stagesInArena;
};

// The creeps tab; the modifiers tab is the same over the arena's boosters.
class TrophyRoadInfoCreeps : public TrophyRoadInfoTab {
 public:
  std::vector<engine::Ref<TrophyRoadInfoCreepIcon>> icons;

  void OnInitialize() override;
  void Show(const TrophyRoadArenaInfo& info, const std::vector<std::string>* unlockedIDs, bool arenaUnlocked) override;
  void OnCreepIconPressed(const CatalogueEntity&) {}
};

class TrophyRoadInfoModifiers : public TrophyRoadInfoTab {
 public:
  std::vector<engine::Ref<TrophyRoadInfoIcon>> modifierIcons;

  void OnInitialize() override;
  void Show(const TrophyRoadArenaInfo& info, const std::vector<std::string>* unlockedIDs, bool arenaUnlocked) override;
};

// The small pop-up of one creep or modifier: picture, name, descriptions and statistics.
class TrophyRoadIconInfoPopUp : public MainMenuPopUp {
 public:
  engine::Ref<engine::Image> modifierImage;
  engine::Ref<TrophyRoadInfoCreepIcon> creepImage;
  engine::Ref<DropShadowText> unitName, levelText;
  engine::Ref<engine::Text> unitDescription, tipText;
  std::vector<engine::Ref<StatInfoIcon>> statsToShow;
  engine::Ref<engine::ScrollRect> scroll;
  engine::Ref<engine::SceneObject> scrollContent;
  engine::Ref<engine::SceneObject> standaloneBackground, defaultBackground, defaultPosition, standalonePosition, backgroundRect;
  engine::Ref<engine::Button> closeButton, backgroundButton;
  engine::Ref<engine::CanvasGroup> popUpCanvasGroup;
  std::string grayScaleMaterial = "GrayScale";

  void Initialize();
  void Configure(float delay, const CatalogueEntity& data, bool standalone);
  void RebuildLayout();
  [[nodiscard]] bool IsStandalone() const { return _openStandalone; }

 protected:
  void OnClosedPopUp() override;

 private:
  engine::Routine RebuildRoutine();
  std::string _modifierTipText, _creepTipText, _levelText;
  bool _openStandalone = false;
  engine::RoutineHandle rebuild_;
  int backgroundClick_ = 0;
};

// The arena's name, number and description with its open and close animations.
class TrophyRoadBasicInfoView : public engine::Component {
 public:
  enum class State : int { Open = 0, Closed = 1 };
  // How the views read a block of the road; the road sets it.
  static std::function<std::optional<TrophyRoadArenaInfo>(TrophyRoadArenaContainer*)>& BlockInfo();

  engine::Ref<DropShadowText> _arenaName, _arenaValue, _arenaDescription;
  engine::Ref<engine::ParticleSystem> _backgroundPS;
  engine::Ref<engine::CanvasGroup> _canvasGroup, _panelCanvasGroup;
  engine::Ref<engine::Button> _closeButton, _outBoundsCloseButton;
  float timeToOpenInfo = 0.3f;
  float timeToClose = 0.15f;
  float openCardInfoStartScale = 0.8f;
  engine::Vector3 cardInfoScale{1, 1, 1};

  virtual void Initialize();
  virtual void SubscribeToEvents();
  virtual void Unsubscribe();
  virtual void SetState(State state);
  virtual void OpenInfo(TrophyRoadArenaContainer* block);
  static void EnableCanvasGroup(engine::CanvasGroup* group, bool value);
  virtual void ConfigureInfo();
  virtual void CloseCardView();
  // Opens on the block's data as read.
  void OpenInfoFor(const TrophyRoadArenaInfo& info);

  [[nodiscard]] State GetState() const { return _State; }
  [[nodiscard]] const TrophyRoadArenaInfo& GetInfo() const { return _arena; }
  void SetFinalScale(float x, float y, float z) { cardInfoScale = {x, y, z}; }
  [[nodiscard]] engine::SceneObject* GetCloseButton() const { return _closeButton.Get() ? _closeButton->Owner() : nullptr; }

 protected:
  void OnDestroy() override;
  virtual void OpenOn(const TrophyRoadArenaInfo& info);
  engine::Routine OpenRoutine();
  engine::Routine CloseRoutine();
  void SetClosedCommon();

  TrophyRoadArenaInfo _arena;
  State _State = State::Closed;
  engine::RoutineHandle routine_;
  int closeClick_ = 0, outClick_ = 0;
};

// The arena information view over the road: the basic view and three tabs (stages, creeps,
// modifiers), with the icon pop-up.
class TrophyRoadInfoView : public TrophyRoadBasicInfoView {
 public:
  enum class TabState : int { Stages = 0, Creeps = 1, Modifiers = 2 };

  engine::Ref<TrophyRoadInfoStages> stagesTab;
  engine::Ref<TrophyRoadInfoTab> creepsTab, modifiersTab;
  engine::Ref<TrophyRoadIconInfoPopUp> infoPopUp;
  engine::Ref<TrophyRoadInfoCreeps> creepsView;
  engine::Ref<TrophyRoadInfoModifiers> modifiersView;

  void Initialize() override;
  void SubscribeToEvents() override;
  void Unsubscribe() override;
  void SetState(State state) override;
  void OpenInfo(TrophyRoadArenaContainer* block) override;
  void SetTabState(TabState tab);
  void OnStageTabPressed() { SetTabState(TabState::Stages); }
  void OnCreepsTabPressed() { SetTabState(TabState::Creeps); }
  void OnModifiersTabPressed() { SetTabState(TabState::Modifiers); }
  void InfoIconClicked(MetagameGenericEntityData* data, bool standalone);
  void IconInfoClosed(bool standalone);
  void Deinitialize();
  [[nodiscard]] TabState GetTabState() const { return _tabState; }

 protected:
  void OpenOn(const TrophyRoadArenaInfo& info) override;

 private:
  TabState _tabState = TabState::Stages;
};

// The prize-slot background of each arena type.
class TrophyRoadAssetsProvider : public engine::Component {
 public:
  struct TrophyRoadArenaTypeAssets {
    std::int32_t type = 0;
    std::string arenaPrizeSlotBackground;
  };
  std::vector<TrophyRoadArenaTypeAssets> arenaTypeAssets;
  // The first record's sprite for that type; none when there is none.
  [[nodiscard]] std::optional<std::string> GetArenaPrizeSlotBg(std::int32_t arenaType) const;
};

}  // namespace client::metagame
