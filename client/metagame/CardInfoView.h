/*
 * Declares the component behind the card detail screen, gathering its scene references, tuning
 * values, current selection and routine handles in one object. Configure supplies the level-up
 * parent and the snapshot image with its canvas group, and OpenCardView and CloseCardView bracket
 * one viewing of a card. While a card is shown, the selected card, its enlarged counterpart, the
 * current skill icon and the simulated level are shared state that the button handlers and the
 * Configure methods work on. The inline accessors only read or store that state, and destruction
 * ends in Deinitialize.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/cards/MetagameCard.h"
#include "client/metagame/CardStatIcon.h"
#include "client/metagame/CardView.h"
#include "client/metagame/CardsLevelUpScreenView.h"
#include "client/metagame/PerkIcon.h"
#include "client/ui/Buttons.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Material.h"
#include "platform/engine/Object.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// The full-screen detail of a tapped card over a snapshot of the menu: the enlarged card and
// portrait, name and rarity, the statistics and skill pages at a simulated tower level, perks and
// the usage buttons.
class CardInfoView : public engine::Component {
 public:
  // Open is the zero value, so a value-initialised State reads as Open; the _State member
  // therefore needs its explicit Closed initialiser for a new view to report that it is closed.
  enum class State : std::int32_t { Open = 0, Closed = 1 };
  enum class LockedState : std::int32_t { Unlocked = 0, Locked = 1 };
  // The in-match tower levels a tower card's pages can show.
  static constexpr std::int32_t SimulatedLevels = 3;

  engine::Ref<engine::Animator> animator;
  std::string enterParameter = "Enter";
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::CanvasGroup> skillsTabCanvasGroup;
  engine::Ref<engine::CanvasGroup> containerCanvasGroup;
  engine::Ref<engine::CanvasGroup> buttonsCanvasGroup;

  engine::Ref<CustomButton> _useButton;
  engine::Ref<CustomButton> _upgradeButton;
  // The unaffordable upgrade is a separate button with its own press handler and its own cost
  // text, so a change to how the upgrade is presented has to cover both variants.
  engine::Ref<CustomButton> _upgradeButtonNotEnoughMoney;
  engine::Ref<CustomButton> _unequipButton;
  engine::Ref<engine::Button> simulateTowerLevelButton;
  engine::Ref<engine::Button> _closeButton;
  engine::Ref<engine::Button> _outBoundsCloseButton;
  engine::Ref<engine::Image> useButtonDisabledImage;

  engine::Ref<engine::SceneObject> _skillIconsParent;
  // The first is the statistics page; each one's index is its position.
  std::vector<engine::Ref<SkillIcon>> _skillIcons;
  std::vector<engine::Ref<PerkIcon>> perkIcons;
  // The first is the rank row.
  std::vector<engine::Ref<StatInfoIcon>> _statIcons;
  engine::Ref<StatTypeIcon> _statTypeIcon;
  engine::Ref<engine::ScrollRect> statsScroll;
  float delayBetweenStatRender = 0.05f;
  engine::Ref<engine::SceneObject> simulateLevelObject;
  engine::Ref<engine::Text> simulateLevelText;

  engine::Ref<CardView> heroCard, towerCard, powerCard;
  engine::Ref<engine::Image> portrait;
  engine::Ref<engine::CanvasGroup> portraitCanvasGroup;
  engine::Ref<engine::Text> rarityText;
  engine::Ref<DropShadowText> commonNameText, rareNameText, epicNameText, legendaryNameText;
  engine::Ref<engine::Text> skillNameText;
  engine::Ref<engine::Text> skillDescriptionText;
  engine::Ref<engine::Text> costText, costTextNotEnoughMoney;
  // All four default to opaque white, so the rarities share one colour until distinct values are
  // assigned.
  engine::Color commonColor{1, 1, 1, 1}, rareColor{1, 1, 1, 1}, epicColor{1, 1, 1, 1}, legendaryColor{1, 1, 1, 1};
  engine::Ref<engine::ParticleSystem> commonParticles, rareParticles, epicParticles, legendaryParticles;
  engine::Ref<engine::Image> backgroundSphere;
  engine::Ref<engine::SceneObject> backgroundRect;
  engine::Ref<engine::SceneObject> defaultLayout;
  engine::Ref<engine::SceneObject> noPerksLayout;

  float timeToOpenCardInfo = 0.25f;
  // With the defaults this is below the final scale of 1 held in cardInfoScale; if SetFinalScale
  // lowers that scale, this value needs checking against it.
  float openCardInfoStartScale = 0.8f;
  engine::Ref<engine::SceneObject> cardInfoScaler;
  engine::Vector3 cardInfoScale{1, 1, 1};

  // The menu canvas and the camera that draws it into the snapshot (given by Configure).
  engine::Ref<engine::Canvas> menuCanvas;
  engine::Ref<engine::Camera> auxiliaryCamera;

  // The level-up screen's template, instantiated once under the level-up parent; or the screen
  // itself when it is already placed.
  engine::Ref<engine::SceneObject> _cardsLevelUpScreenTemplate;
  engine::Ref<CardsLevelUpScreenView> _cardsLevelUpScreen;

  // Called once by the controller.
  void Configure(engine::SceneObject* levelUpParent, engine::RawImage* renderTextureImage, engine::CanvasGroup* renderTextureCanvasGroup,
                 engine::Canvas* canvas = nullptr, engine::Camera* camera = nullptr);
  // Once: a texture a third of the screen's width and height.
  void GenerateRenderTexture();
  void Initialize();
  void OpenCardView(CardView* cardView, bool disableUsageButtons);
  void CloseCardView();
  void Deinitialize();

  // Button handlers.
  void OnUsePressed();
  void OnUnequipPressed();
  void OnUpgradePressed();
  void OnUpgradeNotEnoughMoneyPressed();
  void OnSimulateLevelPressed();
  void AssignSelectedIcon(SkillIcon* icon);

  void ConfigureInfo(CardView* cardView);
  void SetState(State state);
  void SetLockedState(LockedState state);
  void SetRarity(MetagameCard::CardRarity rarity);
  void ConfigureSkillIcons(CardView* cardView);
  // Pages count as the icons do: 0 is the statistics page and skills start at 1, so page 2 is the
  // second skill.
  void ConfigureSkillStats(std::int32_t page);
  void RestartStatScroll();

  // This and the other pointer getters lend the object without passing ownership, and return null
  // when the reference is empty.
  [[nodiscard]] CardView* SelectedCard() const { return _selectedCard.Get(); }
  [[nodiscard]] CardView* EnlargedCard() const { return _cardInfoCard.Get(); }
  [[nodiscard]] engine::SceneObject* GetLevelUpParent() const { return levelUpParent_.Get(); }
  [[nodiscard]] CardsLevelUpScreenView* GetLevelUpScreen() const { return _cardsLevelUpScreen.Get(); }
  // Stores the scale and leaves cardInfoScaler untouched, so the call by itself resizes nothing:
  // SetFinalScale(2, 2, 1) only makes cardInfoScale {2, 2, 1}.
  void SetFinalScale(float x, float y, float z) { cardInfoScale = {x, y, z}; }
  // Static, so the text can be fetched without a view at hand.
  [[nodiscard]] static std::string GetCardLockedText();
  void EnableSkills(bool on);
  // Resets the number alone. The level label and the statistic rows are not redrawn here, so a
  // caller with a page on show must configure it again.
  void ResetLevelSimulation() { _currentSimulatedLevel = 0; }
  [[nodiscard]] State GetState() const { return _State; }
  [[nodiscard]] LockedState GetLockedState() const { return _lockedState; }
  [[nodiscard]] std::int32_t SimulatedLevel() const { return _currentSimulatedLevel; }
  [[nodiscard]] SkillIcon* CurrentSkillIcon() const { return _currentSelectedSkillIcon.Get(); }
  // Refers to the view's own pointer, which is null until a texture is created. Copy the
  // shared_ptr to keep the texture beyond the view's hold on it.
  [[nodiscard]] const std::shared_ptr<engine::RenderTexture>& RenderTexture() const { return _fakeBackgroundRT; }
  // Looks at opening_ alone, so it can be false while the scaling, portrait or blit routine is
  // still running.
  [[nodiscard]] bool IsOpening() const { return opening_.IsRunning(); }
  // An empty string means that the portrait has no private material copy, so test for that before
  // looking the name up.
  [[nodiscard]] const std::string& PortraitMaterial() const { return portraitMaterial_; }
  [[nodiscard]] const std::string& EmissionMask() const { return emissionMask_; }

 protected:
  // Deinitialize is also public, so an explicit call can be followed by this one; whatever is
  // added to it has to tolerate a second run.
  void OnDestroy() override { Deinitialize(); }

 private:
  // The card reference is taken by value, giving the routine its own handle instead of a reference
  // to a caller's variable that may be gone when it resumes.
  engine::Routine OpenRoutine(engine::Ref<CardView> cardView);
  engine::Routine OpeningScale();
  void BlitImageToRenderTexture();
  void ConfigurePage();
  void SetPortraitGlow(float amount);
  void OnPortrait(const MetagameCardPortrait* data);
  // The row is unsigned, so subtracting below 0 wraps to a huge index instead of going negative.
  void ShowRow(std::size_t row, const sim::ConfigurationValue& value, float delay);
  [[nodiscard]] CardView* EnlargedFor(MetagameCard::CardType type) const;

  engine::Ref<engine::SceneObject> levelUpParent_;
  engine::Ref<engine::RawImage> renderTextureImage_;
  engine::Ref<engine::CanvasGroup> renderTextureCanvasGroup_;
  std::shared_ptr<engine::RenderTexture> _fakeBackgroundRT;
  // The portrait's private copy of its material, by name; empty for none.
  std::string portraitMaterial_;
  std::string emissionMask_;
  EmissionConfiguration emissionConfiguration_;
  engine::Ref<CardView> _cardInfoCard;
  engine::Ref<CardView> _selectedCard;
  engine::Ref<SkillIcon> _currentSelectedSkillIcon;
  engine::Ref<DropShadowText> currentNameText_;
  engine::Ref<engine::ParticleSystem> currentParticles_;
  State _State = State::Closed;
  LockedState _lockedState = LockedState::Unlocked;
  // Starts at 0, the value ResetLevelSimulation restores. SimulatedLevels is a count, so levels
  // numbered from 0 end at 2, not 3.
  std::int32_t _currentSimulatedLevel = 0;
  bool _isTower = false;
  bool _showingTowerSimulation = false;
  int emissionId_ = 0, effectAmountId_ = 0;
  std::string towerStats_, heroStats_, spellStats_;
  std::vector<int> buttonListeners_;
  // Each routine has its own handle, so one can be queried or stopped without disturbing the rest;
  // a new routine needs a handle here too if it must be stopped separately.
  engine::RoutineHandle opening_, scaling_, portraitLoad_, blit_;
  bool initialized_ = false;
};

}  // namespace client::metagame
