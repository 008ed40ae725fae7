/*
 * Runs the card detail panel, from opening it on a card to the buttons that close it or lead on to
 * an upgrade. Opening captures the menu into a texture, fills an enlarged card, the buttons and
 * the portrait, and then switches to the open state, which selects the first page. The selected
 * card, selected page icon and simulated level are shared state: changing the page or level
 * refills the statistic rows from them. Initialize must run first, and Deinitialize undoes its
 * listeners, coroutines and portrait material.
 */
#include "client/metagame/CardInfoView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "client/cards/MetagameCardsDataProvider.h"
#include "client/localization/Localization.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/NotEnoughCurrencyPopUp.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Presenter.h"

namespace client::metagame {

namespace {

// Marks the value that belongs in a StatRankIcon row; the other values go to ordinary rows.
constexpr const char* RankKey = "CARD_RANK";
constexpr float PortraitFadeTime = 0.16f;

// Input follows visibility, so a transparent group does not catch presses meant for what lies
// behind it.
void SetGroup(engine::CanvasGroup* group, bool on) {
  if (group == nullptr) return;
  group->alpha = on ? 1.0f : 0.0f;
  group->interactable = on;
  group->blocksRaycasts = on;
}

void ShowButton(CustomButton* button, bool shown) {
  if (button == nullptr) return;
  button->ShouldEnable(shown);
  button->Owner()->SetActive(shown);
}

int Listen(engine::Button* button, std::function<void()> call) {
  // A missing button yields -1, which still takes a place in the listener list and keeps its
  // indices aligned.
  return button != nullptr ? button->onClick.AddListener(std::move(call)) : -1;
}

// The element at the simulated level of a per-level list, or none (logged) past its end.
const sim::ConfigurationValue* EntryAt(const std::vector<sim::ConfigurationValue>& list, std::int32_t index, const char* name) {
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return &list[static_cast<std::size_t>(index)];
  engine::Logger::LogWarning(std::string("Card info: ") + name + " has no entry " + std::to_string(index));
  return nullptr;
}

}  // namespace

// Call before Initialize, which builds the level-up screen only when its parent is known. A null
// canvas or camera keeps the current one, while the first three arguments are stored even when
// null.
void CardInfoView::Configure(engine::SceneObject* levelUpParent, engine::RawImage* renderTextureImage,
                             engine::CanvasGroup* renderTextureCanvasGroup, engine::Canvas* canvas, engine::Camera* camera) {
  levelUpParent_ = levelUpParent;
  renderTextureImage_ = renderTextureImage;
  renderTextureCanvasGroup_ = renderTextureCanvasGroup;
  if (canvas != nullptr) menuCanvas = canvas;
  if (camera != nullptr) auxiliaryCamera = camera;
}

void CardInfoView::GenerateRenderTexture() {
  // The texture is made once and reused, so its size comes from the screen at the first opening.
  if (_fakeBackgroundRT != nullptr) return;
  const engine::Device& device = engine::Engine::Get().GetDevice();
  _fakeBackgroundRT = std::make_shared<engine::RenderTexture>(engine::Presenter::SnapshotSide(device.screenWidth),
                                                              engine::Presenter::SnapshotSide(device.screenHeight));
}

void CardInfoView::Initialize() {
  // A repeated call first undoes the earlier one; otherwise each press would run its handler
  // twice.
  if (initialized_) Deinitialize();
  initialized_ = true;
  auto life = engine::Ref<CardInfoView>(this);
  const auto hook = [&](engine::Button* button, void (CardInfoView::*handler)()) {
    // Adds one entry per button in call order. Deinitialize pairs entries with its own button
    // array by index, so a button added or moved here must be added or moved there too.
    buttonListeners_.push_back(Listen(button, [life, handler] {
      if (CardInfoView* self = life.Get()) (self->*handler)();
    }));
  };
  const auto buttonOf = [](CustomButton* b) { return b != nullptr ? b->GetButton() : nullptr; };
  hook(_closeButton.Get(), &CardInfoView::CloseCardView);
  hook(_outBoundsCloseButton.Get(), &CardInfoView::CloseCardView);
  hook(buttonOf(_useButton.Get()), &CardInfoView::OnUsePressed);
  hook(buttonOf(_upgradeButton.Get()), &CardInfoView::OnUpgradePressed);
  hook(buttonOf(_upgradeButtonNotEnoughMoney.Get()), &CardInfoView::OnUpgradeNotEnoughMoneyPressed);
  hook(buttonOf(_unequipButton.Get()), &CardInfoView::OnUnequipPressed);
  hook(simulateTowerLevelButton.Get(), &CardInfoView::OnSimulateLevelPressed);
  for (auto& icon : _skillIcons) {
    if (SkillIcon* s = icon.Get()) s->Initialize([life](SkillIcon* selected) {
        if (CardInfoView* self = life.Get()) self->AssignSelectedIcon(selected);
      });
  }
  for (auto& row : _statIcons) {
    if (StatInfoIcon* s = row.Get()) s->Initialize();
  }
  if (StatTypeIcon* t = _statTypeIcon.Get()) t->Initialize();
  // The screen is built from the template once; a later Initialize finds the reference set and
  // reuses it.
  if (_cardsLevelUpScreen.Get() == nullptr && _cardsLevelUpScreenTemplate.Get() != nullptr && levelUpParent_.Get() != nullptr) {
    engine::SceneObject* screen = engine::Engine::Get().Instantiate(*_cardsLevelUpScreenTemplate.Get(), levelUpParent_.Get());
    screen->SetActive(true);
    _cardsLevelUpScreen = screen->GetComponentInChildren<CardsLevelUpScreenView>(true);
  }
  for (std::size_t i = 0; i < perkIcons.size(); ++i) {
    if (PerkIcon* p = perkIcons[i].Get()) p->Initialize(static_cast<std::int32_t>(i));
  }
  if (CardsLevelUpScreenView* screen = _cardsLevelUpScreen.Get()) screen->Initialize();
  if (engine::Image* image = portrait.Get(); image != nullptr && !image->material.empty()) {
    // The portrait gets its own copy of the material, so glow and emission changes do not spread
    // to other users of the original. Deinitialize removes the copy.
    portraitMaterial_ = engine::MaterialLibrary::Global().Clone(image->material);
    if (!portraitMaterial_.empty()) image->material = portraitMaterial_;
  }
  // Looks the material up by the copy's name, so it has to follow the cloning.
  emissionConfiguration_.Initialize(engine::MaterialLibrary::Global().Find(portraitMaterial_));
  emissionId_ = engine::Material::PropertyToID("_Emission");
  effectAmountId_ = engine::Material::PropertyToID("_EffectAmount");
  // The headings are resolved once here, so a change of language reaches them at the next
  // Initialize.
  towerStats_ = Localization::GetLocalizedString("TOWER_STATS");
  heroStats_ = Localization::GetLocalizedString("HERO_STATS");
  spellStats_ = Localization::GetLocalizedString("SPELL_STATS");
  // Goes through the normal closing path, so EventTurnOffPP is emitted during setup as well.
  SetState(State::Closed);
}

void CardInfoView::Deinitialize() {
  if (!initialized_) return;
  initialized_ = false;
  // Ends the opening, scaling, portrait and snapshot coroutines together, as all were started with
  // this view as owner.
  engine::Engine::Get().Routines().StopAll(this);
  opening_ = scaling_ = portraitLoad_ = blit_ = {};
  // Same order as the hook calls in Initialize, because listener ids are matched by position.
  engine::Button* buttons[] = {_closeButton.Get(), _outBoundsCloseButton.Get(),
                               _useButton.Get() != nullptr ? _useButton->GetButton() : nullptr,
                               _upgradeButton.Get() != nullptr ? _upgradeButton->GetButton() : nullptr,
                               _upgradeButtonNotEnoughMoney.Get() != nullptr ? _upgradeButtonNotEnoughMoney->GetButton() : nullptr,
                               _unequipButton.Get() != nullptr ? _unequipButton->GetButton() : nullptr, simulateTowerLevelButton.Get()};
  for (std::size_t i = 0; i < buttonListeners_.size() && i < std::size(buttons); ++i) {
    if (buttons[i] != nullptr && buttonListeners_[i] >= 0) buttons[i]->onClick.RemoveListener(buttonListeners_[i]);
  }
  buttonListeners_.clear();
  for (auto& icon : _skillIcons) {
    if (SkillIcon* s = icon.Get()) s->Deinitialize();
  }
  for (auto& row : _statIcons) {
    if (StatInfoIcon* s = row.Get()) s->Deinitialize();
  }
  if (StatTypeIcon* t = _statTypeIcon.Get()) t->Deinitialize();
  for (auto& perk : perkIcons) {
    if (PerkIcon* p = perk.Get()) p->Deinitialize();
  }
  if (!portraitMaterial_.empty()) {
    engine::MaterialLibrary::Global().Remove(portraitMaterial_);
    portraitMaterial_.clear();
  }
  // Detaches the emission configuration from the material that was just removed.
  emissionConfiguration_.Initialize(nullptr);
}

void CardInfoView::OpenCardView(CardView* cardView, bool disableUsageButtons) {
  if (cardView == nullptr) return;
  // Hides or shows the whole button group; ConfigureInfo still decides about each button inside
  // it.
  if (engine::CanvasGroup* g = buttonsCanvasGroup.Get()) SetGroup(g, !disableUsageButtons);
  engine::RoutineScheduler::Stop(opening_);
  opening_ = engine::Engine::Get().Routines().Start(this, OpenRoutine(cardView));
}

engine::Routine CardInfoView::OpenRoutine(engine::Ref<CardView> cardView) {
  if (!_skillIcons.empty()) _currentSelectedSkillIcon = _skillIcons.front();
  BlitImageToRenderTexture();
  // The card is held weakly and may be gone by the time the coroutine runs, in which case the
  // panel stays as it was.
  CardView* card = cardView.Get();
  if (card == nullptr) co_return;
  // Must come before SetState: the open state selects the first page icon, and that fills the page
  // only if a card is already selected.
  ConfigureInfo(card);
  // Turns the glow back on after OnUpgradeNotEnoughMoneyPressed may have switched it off.
  SetPortraitGlow(1);
  SetState(State::Open);
  MetagameEvents::Instance()->EventOnXpCardInfoOpen.Emit(card->GetRectTransform());
}

void CardInfoView::BlitImageToRenderTexture() {
  GenerateRenderTexture();
  // The previous snapshot is taken away at once, so it cannot show while the new one is pending.
  if (engine::RawImage* raw = renderTextureImage_.Get()) raw->texture = nullptr;
  if (engine::CanvasGroup* g = renderTextureCanvasGroup_.Get()) g->alpha = 0;
  engine::RoutineScheduler::Stop(blit_);
  // The lambda captures nothing and takes the weak reference as a parameter. Parameters are copied
  // into the coroutine frame, whereas captures would live in this temporary closure and dangle
  // after the first wait.
  blit_ = engine::Engine::Get().Routines().Start(this, [](engine::Ref<CardInfoView> life) -> engine::Routine {
    // The menu as it stands at the end of this frame, drawn into the texture through the camera.
    co_await engine::NextFrame{};
    CardInfoView* self = life.Get();
    if (self == nullptr) co_return;
    engine::Engine& engine = engine::Engine::Get();
    const engine::Canvas* canvas = self->menuCanvas.Get();
    const engine::Camera* camera = self->auxiliaryCamera.Get();
    // Without a presenter, canvas or camera nothing is drawn, but the texture is still assigned
    // and the event still follows.
    if (engine::Presenter* presenter = engine.GetPresenter(); presenter != nullptr && canvas != nullptr && camera != nullptr) {
      presenter->RenderCanvas(engine, *canvas, *camera, *self->_fakeBackgroundRT);
    }
    if (engine::RawImage* raw = self->renderTextureImage_.Get()) raw->texture = self->_fakeBackgroundRT;
    if (engine::CanvasGroup* g = self->renderTextureCanvasGroup_.Get()) g->alpha = 1;
    // One more frame passes before listeners are told, so the image has already been assigned by
    // then.
    co_await engine::NextFrame{};
    if (life.Get() != nullptr) MetagameEvents::Instance()->EventCardInfoRenderTextureBlitted.Emit();
  }(this));
}

CardView* CardInfoView::EnlargedFor(MetagameCard::CardType type) const {
  switch (type) {
    case MetagameCard::CardType::Hero: return heroCard.Get();
    case MetagameCard::CardType::Tower: return towerCard.Get();
    case MetagameCard::CardType::Power: return powerCard.Get();
    default: return nullptr;
  }
}

// Fills the panel for one card: enlarged view, portrait, buttons, skill and perk icons, prices and
// finally the page. Much of it tolerates a view without a metagame card, which leaves prices and
// statistics unfilled.
void CardInfoView::ConfigureInfo(CardView* cardView) {
  // Each card starts at its first simulated level, whatever was chosen for the previous one.
  _currentSimulatedLevel = 0;
  if (CardView* previous = _cardInfoCard.Get()) previous->HideCard();
  // Set early because SetLockedState and ConfigurePage below read the card from here rather than
  // from an argument.
  _selectedCard = cardView;
  for (CardView* enlarged : {heroCard.Get(), towerCard.Get(), powerCard.Get()}) {
    if (enlarged != nullptr) enlarged->HideCard();
  }
  MetagameCard* card = cardView->GetMetagameCard();
  const MetagameCard::CardType type = card != nullptr ? card->cardType() : cardView->CardType();
  _isTower = type == MetagameCard::CardType::Tower;
  // For a type without an enlarged view this is null, and the blocks that use it are skipped.
  _cardInfoCard = EnlargedFor(type);
  if (CardView* enlarged = _cardInfoCard.Get()) {
    if (_isTower && cardView->rarityBackground.Get() != nullptr) enlarged->SetTowerRarityBackground(cardView->rarityBackground->sprite);
    enlarged->Configure(card);
    enlarged->SetRarity(cardView->Rarity());
    if (card != nullptr) enlarged->SetLevel(card->GetMinLevel(card->_cardsSave.Level));
    if (cardView->Icon.Get() != nullptr) enlarged->SetIcon(cardView->Icon->sprite);
  }

  // Portrait.
  if (engine::CanvasGroup* g = portraitCanvasGroup.Get()) g->alpha = 0;
  // This handle carries the load and then the fade, so stopping it ends whichever the previous
  // card was in.
  engine::RoutineScheduler::Stop(portraitLoad_);
  portraitLoad_ = {};
  if (card != nullptr) {
    auto life = engine::Ref<CardInfoView>(this);
    portraitLoad_ = engine::Engine::Get().Routines().Start(this, card->LoadPortraitDataRoutine([life](const MetagameCardPortrait* data) {
      if (CardInfoView* self = life.Get()) self->OnPortrait(data);
    }));
  }

  // Usage buttons.
  const bool trophyRoad = cardView->GetIsTrophyRoadCard();
  const bool locked = cardView->GetMetagameCardIsLocked();
  const std::int32_t level = card != nullptr ? card->_cardsSave.Level : 0;
  const bool belowMax = level < MetagameUI::MaxLevelCard();
  // Trophy road cards get none of the four buttons. Unequip belongs to the build view and use to
  // the other views, where the card must also exist and be unlocked.
  ShowButton(_unequipButton.Get(), !trophyRoad && cardView->isBuildView);
  ShowButton(_useButton.Get(), !trophyRoad && !cardView->isBuildView && card != nullptr && !locked);
  ShowButton(_upgradeButton.Get(), !trophyRoad && belowMax && cardView->CanUpgradeCard());
  // Offered when gold is the only thing lacking: pieces suffice and the level is below the
  // maximum. The press leads to the currency pop-up instead of an upgrade.
  ShowButton(_upgradeButtonNotEnoughMoney.Get(),
             !trophyRoad && !cardView->HasEnoughGoldToUpgrade() && belowMax && cardView->HasEnoughCardPiecesToUpgrade());

  SetLockedState(locked ? LockedState::Locked : LockedState::Unlocked);
  ConfigureSkillIcons(cardView);
  if (CardView* enlarged = _cardInfoCard.Get(); enlarged != nullptr && card != nullptr) {
    if (CardExperienceBar* bar = enlarged->GetExperienceBar()) {
      bar->Configure(card->_cardsSave.Experience, card->_cardsSave.requiredUpgradeExperience, false);
      if (DropShadowText* text = bar->lockedText.Get()) text->SetText(Localization::GetLocalizedString("BUTTON_LOCKED"));
    }
    if (locked) {
      enlarged->SetLocked(false);
    } else {
      enlarged->SetUnlocked();
    }
  }
  if (card != nullptr) {
    const std::string gold = std::to_string(card->_cardsSave.requiredUpgradeGold);
    if (engine::Text* t = costText.Get()) t->SetText(gold);
    if (engine::Text* t = costTextNotEnoughMoney.Get()) t->SetText(gold);
  }
  ConfigurePage();
}

// Receives the loaded portrait data. With none, the portrait stays transparent, as ConfigureInfo
// left it.
void CardInfoView::OnPortrait(const MetagameCardPortrait* data) {
  portraitLoad_ = {};
  if (data == nullptr) return;
  if (engine::Image* image = portrait.Get()) {
    image->sprite = data->cardPortrait;
    image->color = data->tint;
  }
  // The mask and colours belong to the loaded portrait, so they are replaced together with its
  // sprite and tint.
  emissionMask_ = data->emissionMaskPortrait;
  emissionConfiguration_.SetMaterialColors(EmissionConfiguration::EmissionConfigurationValues::FromJson(data->emissionConfigurationValues));
  portraitLoad_ = engine::Engine::Get().Routines().Start(this, [](engine::Ref<engine::CanvasGroup> group) -> engine::Routine {
    // The group is checked through its weak reference each frame, so the fade ends quietly if the
    // group is destroyed.
    for (float t = 0; group.Get() != nullptr;) {
      t += engine::Engine::Get().GetTime().DeltaTime();
      // Halfway, at 0.08 s, x is 0.5 and alpha is already 0.5 * 1.5 = 0.75. The cap at 1 makes a
      // long frame finish at exactly full alpha.
      const float x = std::min(1.0f, t / PortraitFadeTime);
      group->alpha = x * (2 - x);  // ease-out quad
      if (x >= 1) break;
      co_await engine::NextFrame{};
    }
  }(portraitCanvasGroup));
}

// Redraws the current page after a change of card, page or simulated level. The objects hidden
// first are turned on again by ConfigureSkillStats where the page needs them.
void CardInfoView::ConfigurePage() {
  if (engine::SceneObject* o = simulateLevelObject.Get()) o->SetActive(false);
  if (engine::Text* t = skillDescriptionText.Get()) t->Owner()->SetActive(false);
  if (CardView* enlarged = _cardInfoCard.Get()) enlarged->ShowCard(true);
  RestartStatScroll();
  SkillIcon* icon = _currentSelectedSkillIcon.Get();
  // With no icon selected yet, page 0, the general statistics, is shown.
  ConfigureSkillStats(icon != nullptr ? icon->GetIndex() : 0);
  if (engine::CanvasGroup* g = skillsTabCanvasGroup.Get()) SetGroup(g, true);
}

void CardInfoView::SetLockedState(LockedState state) {
  if (state != LockedState::Unlocked && state != LockedState::Locked) return;
  _lockedState = state;
  if (engine::Image* i = useButtonDisabledImage.Get()) i->Owner()->SetActive(state == LockedState::Locked);
  CardView* view = _selectedCard.Get();
  MetagameCard* card = view != nullptr ? view->GetMetagameCard() : nullptr;
  if (card == nullptr) return;
  if (engine::Text* t = rarityText.Get()) t->SetText(card->GetRarityText());
  if (engine::Image* sphere = backgroundSphere.Get()) {
    sphere->color = MetagameCardsDataProvider::Instance()->GetMetagameCardsData().GetRarityColor(card->cardRarity());
  }
  // Must run before the name is written, because it chooses which of the rarity labels is the
  // current one.
  SetRarity(card->cardRarity());
  if (DropShadowText* name = currentNameText_.Get()) name->SetText(card->GetName());
}

// Switches to the label, particles and text colour of one rarity. A rarity outside the table keeps
// the previous label and particles, and the label hidden at the start is shown again.
void CardInfoView::SetRarity(MetagameCard::CardRarity rarity) {
  if (DropShadowText* previous = currentNameText_.Get()) previous->Owner()->SetActive(false);
  const struct {
    MetagameCard::CardRarity rarity;
    engine::ParticleSystem* particles;
    DropShadowText* name;
    engine::Color color;
  } picks[] = {{MetagameCard::CardRarity::COMMON, commonParticles.Get(), commonNameText.Get(), commonColor},
               {MetagameCard::CardRarity::RARE, rareParticles.Get(), rareNameText.Get(), rareColor},
               {MetagameCard::CardRarity::EPIC, epicParticles.Get(), epicNameText.Get(), epicColor},
               {MetagameCard::CardRarity::LEGENDARY, legendaryParticles.Get(), legendaryNameText.Get(), legendaryColor}};
  for (const auto& pick : picks) {
    if (pick.rarity != rarity) continue;
    currentParticles_ = pick.particles;
    currentNameText_ = pick.name;
    if (engine::Text* t = rarityText.Get()) t->color = pick.color;
  }
  if (DropShadowText* name = currentNameText_.Get()) {
    name->SetHelperColors();
    name->Owner()->SetActive(true);
  }
  if (engine::ParticleSystem* p = currentParticles_.Get()) p->Play();
}

// Sets up the perk icons, sizes the background to match and then fills the page icons. Perks are
// handled first because a card without skills returns before the page icons.
void CardInfoView::ConfigureSkillIcons(CardView* cardView) {
  MetagameCard* card = cardView != nullptr ? cardView->GetMetagameCard() : nullptr;
  const bool hasSkills = card != nullptr && card->GetHasSkills();
  if (engine::SceneObject* parent = _skillIconsParent.Get()) parent->SetActive(hasSkills);

  for (auto& perk : perkIcons) {
    if (PerkIcon* p = perk.Get()) p->HideIcon();
  }
  const auto* perks = card != nullptr ? card->GetPerks() : nullptr;
  // Only the first perk list is shown, and the order of the tests keeps front() from being called
  // on an empty list.
  const bool hasPerks = perks != nullptr && !perks->empty() && !perks->front().empty();
  if (hasPerks) {
    const auto& values = perks->front();
    if (values.size() > perkIcons.size()) {
      engine::Logger::LogWarning("Card info: " + std::to_string(values.size()) + " perks for " + std::to_string(perkIcons.size()) + " perk icons");
    }
    for (std::size_t i = 0; i < values.size() && i < perkIcons.size(); ++i) {
      PerkIcon* icon = perkIcons[i].Get();
      if (icon == nullptr) continue;
      icon->ConfigureIcon(values[i], card->cardRarity());
      icon->ShowIcon();
    }
  }
  if (engine::SceneObject* rect = backgroundRect.Get()) {
    // The two layout objects serve as templates: the background copies size and position from the
    // one that fits.
    if (engine::SceneObject* layout = (hasPerks ? defaultLayout : noPerksLayout).Get()) {
      rect->rect.sizeDelta = layout->rect.sizeDelta;
      rect->localPosition = layout->localPosition;
    }
  }

  // The page icons keep their old content here, but their parent has been switched off above.
  if (!hasSkills) return;
  const std::size_t n = card->GetConfigurationSkills(_currentSimulatedLevel).size();
  if (n == 0) return;
  for (auto& icon : _skillIcons) {
    if (SkillIcon* s = icon.Get()) s->HideIcon();
  }
  // The statistics page and one page per skill.
  if (n + 1 > _skillIcons.size()) {
    engine::Logger::LogWarning("Card info: " + std::to_string(n) + " skills for " + std::to_string(_skillIcons.size()) + " page icons");
  }
  // Page 0 is the statistics page, so the loop includes n: 3 skills fill icons 0 to 3. Pages
  // beyond the available icons are left out after the warning.
  for (std::size_t i = 0; i <= n && i < _skillIcons.size(); ++i) {
    if (SkillIcon* s = _skillIcons[i].Get()) {
      s->SetIcon(*card, static_cast<std::int32_t>(i));
      s->ShowIcon();
    }
  }
}

void CardInfoView::AssignSelectedIcon(SkillIcon* icon) {
  // The old icon is unselected before the new one is selected, so choosing the same icon again
  // still ends as selected.
  if (SkillIcon* previous = _currentSelectedSkillIcon.Get()) previous->SetState(SkillIcon::State::Unselected);
  _currentSelectedSkillIcon = icon;
  if (icon != nullptr) icon->SetState(SkillIcon::State::Selected);
  if (_selectedCard.Get() != nullptr) ConfigurePage();
}

// Fills title, description and rows for one page. Page 0 reads the card's general statistics,
// pages 1 to 3 the numbered skills and later pages the legendary skill. The configuration entry
// found is then spread over the statistic rows.
void CardInfoView::ConfigureSkillStats(std::int32_t page) {
  CardView* view = _selectedCard.Get();
  MetagameCard* card = view != nullptr ? view->GetMetagameCard() : nullptr;
  if (engine::SceneObject* o = simulateLevelObject.Get()) o->SetActive(false);
  if (engine::Text* t = skillNameText.Get()) t->Owner()->SetActive(true);
  if (engine::Text* t = skillDescriptionText.Get()) t->Owner()->SetActive(true);
  if (card == nullptr) return;
  const sim::MetagameConfigurationSettings* settings = card->metagameConfigurationSettings;
  StatRankIcon* rankRow = nullptr;
  // Stops at the first rank row; if there is none, the last cast leaves rankRow null and setActive
  // ignores it.
  for (auto& row : _statIcons) {
    if ((rankRow = dynamic_cast<StatRankIcon*>(row.Get())) != nullptr) break;
  }
  const auto setActive = [](engine::Component* c, bool on) {
    if (c != nullptr) c->Owner()->SetActive(on);
  };
  const sim::ConfigurationValue* entry = nullptr;
  _showingTowerSimulation = false;
  if (page == 0) {
    if (settings != nullptr) entry = EntryAt(settings->statsPerLevel, _currentSimulatedLevel, "statsPerLevel");
    _showingTowerSimulation = _isTower;
    // Active state matters further down: ShowRow skips inactive rows, and the type icon is filled
    // only while active. Switching both off is what keeps them out of the skill pages.
    setActive(_statTypeIcon.Get(), true);
    setActive(rankRow, true);
    if (engine::Text* t = skillDescriptionText.Get()) t->SetText(card->GetDescription());
    const char* title = nullptr;
    switch (card->cardType()) {
      case MetagameCard::CardType::Tower: title = towerStats_.c_str(); break;
      case MetagameCard::CardType::Power: title = spellStats_.c_str(); break;
      case MetagameCard::CardType::Hero: title = heroStats_.c_str(); break;
      default: break;
    }
    if (engine::Text* t = skillNameText.Get(); t != nullptr && title != nullptr) t->SetText(title);
  } else {
    setActive(_statTypeIcon.Get(), false);
    setActive(rankRow, false);
    if (settings != nullptr) {
      switch (page) {
        case 1:
          entry = EntryAt(settings->skill1PerLevel, _currentSimulatedLevel, "skill1PerLevel");
          _showingTowerSimulation = _isTower;
          break;
        // Skills 2 and 3 read entry 0 at every simulated level, which is why the level control
        // stays hidden for them.
        case 2: entry = EntryAt(settings->skill2PerLevel, 0, "skill2PerLevel"); break;
        case 3: entry = EntryAt(settings->skill3PerLevel, 0, "skill3PerLevel"); break;
        default: {
          const auto& legendary = settings->LegendarySkillPerLevel;
          // A list with a single entry serves all levels: at simulated level 2 it reads entry 0,
          // while a longer list reads entry 2.
          entry = EntryAt(legendary, legendary.size() == 1 ? 0 : _currentSimulatedLevel, "LegendarySkillPerLevel");
          _showingTowerSimulation = _isTower;
          break;
        }
      }
    }
    // Skills count from 0 and pages from 1, since page 0 holds the statistics: page 1 asks for
    // skill 0.
    std::string name = card->GetSkillName(page - 1);
    // The unsigned char parameter is needed because toupper is undefined for the negative values a
    // plain char may hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (engine::Text* t = skillNameText.Get()) t->SetText(name);
    if (engine::Text* t = skillDescriptionText.Get()) t->SetText(card->GetSkillDescription(page - 1));
  }
  if (engine::SceneObject* o = simulateLevelObject.Get()) o->SetActive(_showingTowerSimulation);
  if (engine::Text* t = simulateLevelText.Get()) {
    // Levels count from 0 internally and from 1 on screen.
    t->SetText(Localization::GetLocalizedString("CARD_STAT_LEVEL_TEXT") + " " + std::to_string(_currentSimulatedLevel + 1));
  }

  // Rows are hidden first, so a page with fewer values leaves none of the previous page's rows
  // behind.
  for (auto& row : _statIcons) {
    if (StatInfoIcon* s = row.Get()) s->HideIcon();
  }
  if (StatTypeIcon* t = _statTypeIcon.Get()) t->HideIcon();
  if (entry != nullptr) {
    // A copy, because the partition below reorders it and the card's settings must keep their own
    // order.
    std::vector<sim::ConfigurationValue> values = entry->Dict.Values;
    // Brings the rank value to the front and leaves the rest in order: A, CARD_RANK, B becomes
    // CARD_RANK, A, B.
    std::stable_partition(values.begin(), values.end(), [](const sim::ConfigurationValue& v) { return v.Key == RankKey; });
    // Skill pages leave row 0 unused, so 4 values go to rows 1 to 4, and 8 rows have room for 7
    // values.
    const std::size_t offset = page == 0 ? 0 : 1;
    if (values.size() + offset > _statIcons.size()) {
      engine::Logger::LogWarning("Card info: " + std::to_string(values.size()) + " values for " +
                                 std::to_string(_statIcons.size() - std::min(offset, _statIcons.size())) + " statistic rows");
    }
    for (std::size_t i = 0; i < values.size() && i + offset < _statIcons.size(); ++i) {
      // Rows appear one after another: the first without delay, the third after twice
      // delayBetweenStatRender.
      ShowRow(i + offset, values[i], static_cast<float>(i) * delayBetweenStatRender);
    }
  }
  if (StatTypeIcon* t = _statTypeIcon.Get(); t != nullptr && t->Owner()->ActiveSelf()) {
    t->ShowIcon(delayBetweenStatRender, false);
    t->Configure(*card);
  }
}

void CardInfoView::ShowRow(std::size_t row, const sim::ConfigurationValue& value, float delay) {
  StatInfoIcon* icon = _statIcons[row].Get();
  CardView* view = _selectedCard.Get();
  // Relies on the caller: ConfigureSkillStats returns early without a selected card, so neither
  // pointer is tested here.
  MetagameCard* card = view->GetMetagameCard();
  if (icon == nullptr || !icon->Owner()->ActiveSelf()) return;
  icon->ShowIcon(delay, false);
  if (card->metagameConfigurationSettings == nullptr) return;
  // With enough pieces the row shows its level-up form. Otherwise a value is written only when
  // value and row agree on being about rank.
  if (!view->HasEnoughCardPiecesToUpgrade()) {
    const bool isRankRow = dynamic_cast<StatRankIcon*>(icon) != nullptr;
    if ((value.Key == RankKey) == isRankRow) icon->Configure(*card, value);
  } else {
    icon->ConfigureLevelUp(*card, value);
  }
}

void CardInfoView::RestartStatScroll() {
  if (engine::ScrollRect* scroll = statsScroll.Get()) scroll->SetNormalizedPosition({0, 1});
}

void CardInfoView::SetPortraitGlow(float amount) {
  if (engine::Material* m = engine::MaterialLibrary::Global().Find(portraitMaterial_)) m->SetFloat(effectAmountId_, amount);
}

// Applies the open or closed look. The open branch returns early, and any other state runs the
// closing steps below it.
void CardInfoView::SetState(State state) {
  _State = state;
  MetagameEvents* hub = MetagameEvents::Instance();
  engine::RoutineScheduler& routines = engine::Engine::Get().Routines();
  if (state == State::Open) {
    hub->EventTurnOnPP.Emit();
    for (auto& icon : _skillIcons) {
      if (SkillIcon* s = icon.Get()) s->SetState(SkillIcon::State::Unselected);
    }
    // Cleared so that the selection below starts fresh; assigning the first icon also fills the
    // page for the selected card.
    _currentSelectedSkillIcon = nullptr;
    if (!_skillIcons.empty()) AssignSelectedIcon(_skillIcons.front().Get());
    SetGroup(canvasGroup.Get(), true);
    SetGroup(containerCanvasGroup.Get(), true);
    if (engine::Button* b = _outBoundsCloseButton.Get()) {
      if (auto* image = b->Owner()->GetComponent<engine::Image>()) image->raycastTarget = true;
    }
    RestartStatScroll();
    // Reopening restarts the scale animation instead of letting two of them write the same scale.
    engine::RoutineScheduler::Stop(scaling_);
    scaling_ = routines.Start(this, OpeningScale());
    return;
  }
  if (engine::CanvasGroup* g = renderTextureCanvasGroup_.Get()) g->alpha = 0;
  for (auto& perk : perkIcons) {
    if (PerkIcon* p = perk.Get()) p->HideTooltip();
  }
  hub->EventTurnOffPP.Emit();
  if (engine::Button* b = _outBoundsCloseButton.Get()) {
    if (auto* image = b->Owner()->GetComponent<engine::Image>()) image->raycastTarget = false;
  }
  SetGroup(canvasGroup.Get(), false);
  SetGroup(containerCanvasGroup.Get(), false);
  // Clears particles already in the air as well, so none linger over the menu after closing.
  if (engine::ParticleSystem* p = currentParticles_.Get()) p->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
  if (engine::Animator* a = animator.Get()) a->SetBool(enterParameter, false);
}

// Scales the panel from its start size to cardInfoScale, then announces that it is open and starts
// the enter animation.
engine::Routine CardInfoView::OpeningScale() {
  engine::SceneObject* scaler = cardInfoScaler.Get();
  const engine::Vector3 from{openCardInfoStartScale, openCardInfoStartScale, openCardInfoStartScale};
  for (float t = 0; scaler != nullptr && t < timeToOpenCardInfo;) {
    // The factor k runs from 0 at x = 0 to 1 at x = 1, but is already about 1.05 at x = 0.5, which
    // gives the overshoot.
    const float x = t / timeToOpenCardInfo;
    // Overshoots past the goal and settles back on it.
    const float k = (std::sin(x * 3.14159265f * (0.2f + 2.5f * x * x * x)) * std::pow(1 - x, 2.2f) + x) * (1 + 1.2f * (1 - x));
    scaler->localScale = {from.x + (cardInfoScale.x - from.x) * k, from.y + (cardInfoScale.y - from.y) * k, from.z + (cardInfoScale.z - from.z) * k};
    co_await engine::NextFrame{};
    // Unscaled time keeps the opening moving at normal speed when game time is slowed or paused.
    t += engine::Engine::Get().GetTime().UnscaledDeltaTime();
  }
  // The loop ends before x reaches 1, so the exact goal is set here. A time of 0 skips the loop
  // and jumps straight to it.
  if (scaler != nullptr) scaler->localScale = cardInfoScale;
  MetagameEvents::Instance()->EventCardInfoOpened.Emit();
  if (engine::Animator* a = animator.Get()) a->SetBool(enterParameter, true);
  scaling_ = {};
}

void CardInfoView::CloseCardView() {
  MetagameEvents::Instance()->EventCardInfoClosed.Emit();
  SetState(State::Closed);
  // Stops a load or fade still under way, so a late portrait does not change the closed panel.
  engine::RoutineScheduler::Stop(portraitLoad_);
  portraitLoad_ = {};
}

void CardInfoView::OnUsePressed() {
  // Listeners receive this view, and they run while the panel is still open. EventCardInfoClosed
  // is not emitted on this path, nor for unequip or upgrade.
  MetagameEvents::Instance()->EventCardInfoUsePressed.Emit(this);
  SetState(State::Closed);
}

void CardInfoView::OnUnequipPressed() {
  MetagameEvents::Instance()->EventCardInfoUnequipPressed.Emit();
  SetState(State::Closed);
}

void CardInfoView::OnUpgradePressed() {
  // Closes before the level-up screen appears. Closing leaves _selectedCard set, so the card to
  // upgrade can still be read below.
  SetState(State::Closed);
  MetagameEvents::Instance()->EventCardInfoUpgradePressed.Emit();
  CardView* view = _selectedCard.Get();
  CardsLevelUpScreenView* screen = _cardsLevelUpScreen.Get();
  if (view == nullptr) return;
  if (screen == nullptr) {
    engine::Logger::LogError("Card info: no level-up screen to show");
    return;
  }
  screen->ShowLevelUpScreen(*view);
}

void CardInfoView::OnUpgradeNotEnoughMoneyPressed() {
  // The panel stays open under the pop-up with its portrait glow off; the next OpenCardView turns
  // the glow on again.
  SetPortraitGlow(0);
  MetagameUI* ui = MetagameUI::Instance();
  NotEnoughCurrencyPopUp* popUp = ui != nullptr ? ui->GetNotEnoughCurrencyPopUp() : nullptr;
  if (popUp != nullptr) popUp->SetCurrencyType(NotEnoughCurrencyPopUp::CurrencyType::LevelUpSoftCoin);
}

void CardInfoView::OnSimulateLevelPressed() {
  // Steps through 0 to SimulatedLevels - 1 and wraps to 0 after the last, so the index never grows
  // past that range.
  _currentSimulatedLevel = (_currentSimulatedLevel + 1) % SimulatedLevels;
  if (_selectedCard.Get() != nullptr) ConfigurePage();
}

std::string CardInfoView::GetCardLockedText() { return Localization::GetLocalizedString("CARD_LOCKED_DESCRIPTION_2"); }

void CardInfoView::EnableSkills(bool on) {
  if (engine::SceneObject* parent = _skillIconsParent.Get()) parent->SetActive(on);
}

}  // namespace client::metagame
