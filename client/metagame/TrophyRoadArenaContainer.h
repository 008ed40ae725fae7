#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"
#include "client/cards/MetagameEntities.h"
#include "client/metagame/CheckPositionOptimizationObject.h"
#include "client/metagame/RoadProgressBarView.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace engine {
class ComponentRegistry;
}

namespace client {
class GridLayoutCenter;
class MetagameCard;
class SwfAnimatorUI;
}  // namespace client

namespace client::metagame {

class CardView;
class TrophyRoadAssetsProvider;
class TrophyRoadInfoIcon;
class TrophyRoadPrizeSlot;
class TrophyRoadView;
class UnlockedArenaTrophyRoadAnimation;

// A stage's banner on an arena block: picture, title and an optional press.
class Banner : public engine::Component {
 public:
  engine::Ref<engine::Image> image;
  engine::Ref<DropShadowText> title;
  engine::Ref<engine::Button> button;

  void Configure(const MetagameStageData& stage, std::function<void()> onPressed);
  // A given picture and the localised text of a key.
  void Configure(const std::string& sprite, const std::string& localisationKey, std::function<void()> onPressed);
  // The shared grey material on the picture; SetUnlocked removes it.
  void SetLocked();
  void SetUnlocked();

 private:
  void Show(const std::string& sprite, const std::string& text, std::function<void()> onPressed);
  int click_ = 0;
  bool listening_ = false;
};

// The road's id lists (none for an unset list), a look-up in one, and the player's trophies (0
// without user data).
[[nodiscard]] const std::vector<std::string>& RoadIds(const backend::List<std::string>& list);
[[nodiscard]] bool RoadHasId(const std::vector<std::string>& ids, const std::string& id);
[[nodiscard]] std::int32_t RoadPlayerTrophies();

// What the menu knows of an arena beyond the road (the client arena list lives above this layer;
// the app installs the look-up).
struct RoadClientArena {
  enum class Type : std::int32_t { FOREST = 0, MOUNTAIN = 1, BANDITSLAIR = 2, COLISEUM = 3 };
  std::string name;  // localised
  Type type = Type::FOREST;
  bool isTraining = false;
  std::string clipAsset;
  bool skipUnlockAnimation = false;
  bool isLast = false;  // the last client arena
};

// One road step of a block that holds a reward.
struct TrophyRoadPrize {
  enum class State : std::int32_t { Locked = 0, ReadyToClaim = 1, Claimed = 2 };
  const backend::TrophyRoadData* step = nullptr;
  std::int32_t requiredTrophies = 0;
  std::string rewardId;  // the step's first reward
  State state = State::Locked;
  TrophyRoadPrizeSlot* slot = nullptr;  // the slot widget drawing it, when one was made; its state then rules
};


// One arena's block on the trophy road: what it adds, its prizes and its trophy bounds.
class TrophyRoadArenaContainer : public engine::Component, public IRoadProgressBarStepsProvider {
 public:
  // The client arena of a backend arena id; unset or none: the block keeps the road's arena name.
  static std::function<std::optional<RoadClientArena>(const std::string& arenaId)>& ClientArenas();

  // Authored parts (the TrophyRoadArena prefab).
  engine::Ref<engine::SceneObject> slotTemplate, prizesParent;
  engine::Ref<SwfAnimatorUI> arenaAnimation;
  engine::Ref<engine::VectorAnimationPlayer> clip;
  engine::Ref<engine::SceneObject> portalParticle;
  engine::Ref<engine::SceneObject> islandTransform, unlockedPosition;
  engine::Ref<engine::SceneObject> cardsContainer, creeps_modifierContainer, banner_container, bannerSpecialButtonContainer;
  engine::Ref<engine::SceneObject> arenaTopLimitProgressImage, topDivider;
  engine::Ref<DropShadowText> arenaName, arenaAmount, neededTrophies;
  engine::Ref<UnlockedArenaTrophyRoadAnimation> arenaUnlockAnimation;
  engine::Ref<engine::SceneObject> heroCardTemplate, powerCardTemplate, towerCardTemplate;
  engine::Ref<engine::SceneObject> creepIconTemplate, modifierIconTemplate, bannerTemplate;
  engine::Ref<engine::Button> infoButton;
  std::vector<engine::Ref<engine::Component>> contentSizeFittersArena, layoutGroupsArena;
  std::vector<engine::Ref<engine::Component>> contentSizeFittersArenaChildren, layoutGroupsArenaChildren;
  std::vector<engine::Ref<GridLayoutCenter>> gridLayoutCenters;
  engine::Ref<engine::SceneObject> cardsTop, cardsBottom;
  engine::Ref<CheckPositionOptimizationObject> arenaPreviewObject, ribbonOptimizationObject, arenaNameOptimizationObject,
      cardsContainerOptimizationObject, dividerOptimizationObject;
  engine::Ref<engine::SceneObject> topSeparator, bottomSeparator;
  // The prize-slot backgrounds per arena type.
  engine::Ref<TrophyRoadAssetsProvider> assetsProvider;
  // Logs the off-screen test values.
  bool SHOULD_DEBUG = false;

  void Initialize(TrophyRoadView* road);
  void SetCardsInArena(const std::vector<std::string>& ids);
  void SetCreepsInArena(const std::vector<std::string>& ids);
  void SetModifiersInArena(const std::vector<std::string>& ids);
  // One widget per card id (unknown ids are skipped and logged), by rarity, then heroes, then towers.
  void CreateCardsAfterSceneActivated();
  // Fills the block; `usedIds` is the road's shared list of creep, modifier and stage ids that an
  // earlier block already showed, and grows by what this one shows.
  void Refresh(const backend::ArenaTrophyRoadData& arena, std::vector<std::string>& usedIds, std::int32_t index);
  // Re-reads the prizes' states from the player's trophies and claims.
  void RefreshPrizeStates();
  // Picks the current prize: the first above the player's trophies, else the last.
  void SetIsCurrent(bool flag);

  [[nodiscard]] const TrophyRoadPrize* GetFirstPrizeToClaim() const;
  [[nodiscard]] const TrophyRoadPrize* GetNextNotClaimedPrize() const;
  [[nodiscard]] const TrophyRoadPrize* GetCurrentPrize() const;
  [[nodiscard]] const std::vector<TrophyRoadPrize>& GetPrizes() const { return _prizesInArena; }
  [[nodiscard]] const std::string& GetArenaID() const { return _arenaID; }
  [[nodiscard]] const backend::ArenaTrophyRoadData* GetArenaData() const { return _arena; }
  [[nodiscard]] bool GetArenaUnlocked() const { return _isArenaUnlocked; }
  [[nodiscard]] const std::vector<std::string>& GetCardsIDs() const { return _cardsToUnlockInArena; }
  [[nodiscard]] const std::vector<std::string>& GetUnlockedCreepsIDs() const { return _creepsToUnlockInArena; }
  [[nodiscard]] const std::vector<std::string>& GetUnlockedModifiersIDs() const { return _modifiersToUnlockInArena; }
  // The creep, modifier and stage ids this block shows (none an earlier block showed).
  [[nodiscard]] const std::vector<std::string>& GetShownCreeps() const { return _shownCreeps; }
  [[nodiscard]] const std::vector<std::string>& GetShownModifiers() const { return _shownModifiers; }
  [[nodiscard]] const std::vector<std::string>& GetShownStages() const { return _shownStages; }
  [[nodiscard]] const std::string& GetArenaName() const { return _arenaName; }
  [[nodiscard]] const std::string& GetArenaNumber() const { return _arenaNumber; }
  [[nodiscard]] const std::vector<CardView*>& GetCardViews() const { return _cardViewsInArena; }
  [[nodiscard]] const std::vector<TrophyRoadInfoIcon*>& GetInfoIcons() const { return _infoIconsInArena; }
  [[nodiscard]] const std::vector<Banner*>& GetBanners() const { return _banners; }
  // Raises the information event of the arena's type (the colosseum has its own).
  void OnInfoButtonPressed();
  void OnBannerPressed();

  // The client arena of this block (none when the look-up has none) and the look-up itself,
  // which logs a miss.
  [[nodiscard]] const std::optional<RoadClientArena>& GetMetagameArena() const { return _clientArena; }
  [[nodiscard]] static std::optional<RoadClientArena> GetArenaByID(const std::string& id);
  [[nodiscard]] bool IsLastArena() const { return _clientArena && _clientArena->isLast; }
  [[nodiscard]] engine::SceneObject* GetIslandRectTransform() const { return islandTransform.Get(); }
  void SetArenaName(const std::string& text);
  void SetArenaNumber(const std::string& text);
  void SetArenaAnimation(const std::string& clipAsset);
  void SetNeededTrophies(std::int32_t trophies);
  // Hides the stage banners for one banner of that picture and title under the special parent.
  void CreateSpecialButtonBanner(const std::string& sprite, const std::string& localisationKey);

  // Called by the road as it opens, closes, hides, shows, lays out and unlocks.
  void SetLimitsPositions(engine::SceneObject* top, engine::SceneObject* bottom);
  void OnOpen();
  void OnClose();
  void SetIsOpen(bool open) { isOpen = open; }
  void SetArenaLockedState(std::int32_t currentArenaIndex);
  void OnTrophyRoadHidden();
  void OnTrophyRoadShown();
  void EnableScrollLayoutsAndFittersArena(bool on);
  void EnableScrollLayoutsAndFittersArenaChildren(bool on);
  void CheckUnlockedCards();
  void EnablePortalParitcle(bool on);
  void SetLockedGrayScale();
  void PlayUnlockArenaEffect();
  // Where the road scrolls to for this arena's unlock; the block itself without a marker.
  [[nodiscard]] engine::SceneObject* GetUnlockedPosition() const;
  [[nodiscard]] bool IsTrainingArena() const;
  std::vector<RoadProgressBarStep> GetRoadProgressBarSteps() override;
  [[nodiscard]] bool GetSkipUnlockAnimation() const { return _skipUnlockAnimation; }
  [[nodiscard]] bool LayoutChildrenEnabled() const { return _fittersAndLayersEnabled; }

  bool isOpen = false;

  std::int32_t arenaIndex = 0;
  std::int32_t arenaNeededTrophies = 0;
  std::int32_t arenaMaxTrophies = 0;

 protected:
  // The off-screen checks while open.
  void Update() override;
  void OnDestroy() override;

 private:
  void InstantiatePrizes(std::size_t count);
  void CreateCreepIcons(const std::vector<std::string>& ids, std::vector<std::string>& usedIds);
  void CreateModifierIcons(const std::vector<std::string>& ids, std::vector<std::string>& usedIds);
  void CreateStageBanners(const std::vector<std::string>& ids, std::vector<std::string>& usedIds);
  CardView* CreateCardView(client::MetagameCard& card);
  void CheckArenaPosition(float topY, float bottomY);
  void SetClipAlpha(float alpha);
  engine::Routine IslandFadeIn();
  [[nodiscard]] engine::SceneObject* ProgressBarObject() const;

  TrophyRoadView* _trophyRoadView = nullptr;
  const backend::ArenaTrophyRoadData* _arena = nullptr;
  std::string _arenaID, _arenaName, _arenaNumber;
  bool _isSubArena = false;
  bool _isArenaUnlocked = false;
  std::vector<std::string> _cardsToUnlockInArena, _creepsToUnlockInArena, _modifiersToUnlockInArena;
  std::vector<std::string> _shownCreeps, _shownModifiers, _shownStages;
  std::vector<TrophyRoadPrize> _prizesInArena;
  std::int32_t _currentPrize = -1;
  std::optional<RoadClientArena> _clientArena;
  std::vector<CardView*> _cardViewsInArena;
  std::vector<TrophyRoadInfoIcon*> _infoIconsInArena;
  std::vector<Banner*> _banners;
  std::vector<RoadProgressBarStep> _roadProgressBarSteps;
  engine::Ref<engine::SceneObject> _topPos, _bottomPos;
  bool _skipUnlockAnimation = false;
  bool _fittersAndLayersEnabled = false;
  bool _initialized = false;
  int infoClick_ = 0;
  engine::RoutineHandle fade_, unlock_;
};

// The block's authored fields and the stage banner.
void RegisterTrophyRoadArenaComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame
