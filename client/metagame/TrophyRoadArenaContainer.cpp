/*
 * Builds and runs one arena's block on the trophy road: prize slots, cards, info icons, banners
 * and the island clip. Initialize empties the block, the three id setters collect what it unlocks,
 * and Refresh rebuilds prizes and icons from the arena's record. The caller's usedIds list is read
 * and extended, so an id already on it gets no second icon or banner. The prize list is shared by
 * the opening and closing calls, the prize queries and the progress bar steps. While isOpen is
 * set, Update checks the block's parts against the visible band.
 */
#include "client/metagame/TrophyRoadArenaContainer.h"

#include <algorithm>
#include <cmath>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/cards/MetagameEntities.h"
#include "client/localization/Localization.h"
#include "client/metagame/CardView.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/TrophyRoadInfoViews.h"
#include "client/metagame/TrophyRoadPrizeSlot.h"
#include "client/metagame/TrophyRoadView.h"
#include "client/metagame/UnlockedArenaAnimation.h"
#include "client/ui/GridLayoutCenter.h"
#include "client/ui/RarityVisuals.h"
#include "client/ui/SwfPlayers.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/lockstep/AssetId.h"

namespace client::metagame {

namespace {

// A step without a road record counts as needing 0 trophies.
std::int32_t Requirement(const backend::TrophyRoadData& step) {
  return step.trophyRoad ? step.trophyRoad->TrophyRequirement : 0;
}

// Covers both a missing and an empty list; Refresh relies on it before taking the first reward.
bool HasReward(const backend::TrophyRoadData& step) { return step.Rewards && !step.Rewards->empty(); }

void SetShown(engine::SceneObject* object, bool shown) {
  // Compares the object's own flag, not the hierarchy's, so the result is right under a hidden
  // parent too. Null is accepted so that callers can pass an unset reference.
  if (object != nullptr && object->ActiveSelf() != shown) object->SetActive(shown);
}

// A copy of an authored template under a parent (the template's own parent without one), active.
engine::SceneObject* CopyOf(const engine::Ref<engine::SceneObject>& source, const engine::Ref<engine::SceneObject>& parent) {
  const engine::SceneObject* tmpl = source.Get();
  if (tmpl == nullptr) return nullptr;
  engine::SceneObject* under = parent.Get() != nullptr ? parent.Get() : tmpl->Parent();
  engine::SceneObject* copy = engine::Engine::Get().Instantiate(*tmpl, under);
  copy->localPosition.z = 0;
  // The template may itself be kept inactive as a pattern, so the copy is switched on explicitly.
  copy->SetActive(true);
  return copy;
}

TrophyRoadPrize::State StateOf(const TrophyRoadPrizeSlot& slot) {
  switch (slot.GetState()) {
    case TrophyRoadPrizeSlot::State::ReadyToClaim: return TrophyRoadPrize::State::ReadyToClaim;
    case TrophyRoadPrizeSlot::State::Claimed: return TrophyRoadPrize::State::Claimed;
    case TrophyRoadPrizeSlot::State::NotInteractable: break;
  }
  // NotInteractable becomes Locked. With no default case in the switch, a compiler can warn when a
  // slot state is added and not mapped here.
  return TrophyRoadPrize::State::Locked;
}

// The display order's keys: rarity descending, then heroes, then towers.
int RarityKey(const CardView* view) {
  const MetagameCard* card = view->GetMetagameCard();
  return card != nullptr ? static_cast<int>(card->cardRarity()) : 0;
}

}  // namespace

const std::vector<std::string>& RoadIds(const backend::List<std::string>& list) {
  // The shared empty list gives a missing one something lasting to refer to. Otherwise the result
  // points into the caller's list and is valid as long as that list is.
  static const std::vector<std::string> none;
  return list ? *list : none;
}

bool RoadHasId(const std::vector<std::string>& ids, const std::string& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

std::int32_t RoadPlayerTrophies() {
  const auto user = backend::DataManagerBase::GetUserData();
  // Without user data the player has 0 trophies, so an arena with a minimum above 0 reads as
  // locked.
  return user ? user->trophies : 0;
}

// --- Banner ----------------------------------------------------------------------------------

void Banner::Show(const std::string& sprite, const std::string& text, std::function<void()> onPressed) {
  if (engine::Image* picture = image.Get()) picture->sprite = sprite;
  if (DropShadowText* t = title.Get()) t->SetText(text);
  engine::Button* b = button.Get();
  if (b == nullptr) return;
  // Show may run again on the same banner; dropping the earlier listener keeps one press from
  // running two callbacks. The flag tells whether click_ holds a live registration.
  if (listening_) b->onClick.RemoveListener(click_);
  listening_ = false;
  // A banner without a callback has its button disabled. This test has to come before the callback
  // is moved into the listener below.
  b->SetEnabled(static_cast<bool>(onPressed));
  if (onPressed) {
    click_ = b->onClick.AddListener(std::move(onPressed));
    listening_ = true;
  }
}

void Banner::Configure(const MetagameStageData& stage, std::function<void()> onPressed) {
  Show(stage.GetBannerSprite(), stage.GetName(), std::move(onPressed));
}

void Banner::Configure(const std::string& sprite, const std::string& localisationKey, std::function<void()> onPressed) {
  // The key is translated here, whereas the stage overload passes on the name that the stage
  // returns.
  Show(sprite, Localization::GetLocalizedString(localisationKey), std::move(onPressed));
}

void Banner::SetLocked() {
  // Locking swaps in the shared greyscale material and leaves the sprite alone, so SetUnlocked
  // undoes it by clearing the material.
  if (engine::Image* picture = image.Get()) picture->material = CommonAssets::Instance()->assets.lerpGrayScaleMaterial;
}

void Banner::SetUnlocked() {
  if (engine::Image* picture = image.Get()) picture->material.clear();
}

// --- TrophyRoadArenaContainer ---------------------------------------------------------------

std::function<std::optional<RoadClientArena>(const std::string&)>& TrophyRoadArenaContainer::ClientArenas() {
  // One lookup serves all blocks. It is handed out by reference for the owner to assign, and is
  // empty until then.
  static std::function<std::optional<RoadClientArena>(const std::string&)> lookUp;
  return lookUp;
}

std::optional<RoadClientArena> TrophyRoadArenaContainer::GetArenaByID(const std::string& id) {
  std::optional<RoadClientArena> arena;
  // An unset lookup and an unknown id end alike: an error is logged and no arena is returned, so
  // callers have to cope with its absence.
  if (const auto& lookUp = ClientArenas()) arena = lookUp(id);
  if (!arena) engine::Logger::LogError("Arena not found by ID: " + id);
  return arena;
}

// Has to run before the card, creep and modifier ids are set, because it empties the lists they
// are collected in.
void TrophyRoadArenaContainer::Initialize(TrophyRoadView* road) {
  _trophyRoadView = road;
  _prizesInArena.clear();
  _cardsToUnlockInArena.clear();
  _creepsToUnlockInArena.clear();
  _modifiersToUnlockInArena.clear();
  _cardViewsInArena.clear();
  _initialized = true;
  isOpen = false;
  if (engine::Button* button = infoButton.Get()) {
    // Taking off the earlier listener first means that a repeated Initialize still leaves one
    // handler on the button.
    button->onClick.RemoveListener(infoClick_);
    infoClick_ = button->onClick.AddListener([this] { OnInfoButtonPressed(); });
  }
  _skipUnlockAnimation = false;
  // Layouts start switched on so that the content about to be created gets placed. While the
  // children's layouts are on, Update holds back its band checks.
  EnableScrollLayoutsAndFittersArena(true);
  EnableScrollLayoutsAndFittersArenaChildren(true);
  for (const auto& grid : gridLayoutCenters) {
    if (GridLayoutCenter* live = grid.Get()) live->Initialize();
  }
}

void TrophyRoadArenaContainer::OnDestroy() {
  // The listener holds a raw pointer to this block, so it has to go before the block does; the two
  // routines are stopped for the same reason.
  if (engine::Button* button = infoButton.Get()) button->onClick.RemoveListener(infoClick_);
  StopRunning(fade_);
  StopRunning(unlock_);
}

void TrophyRoadArenaContainer::SetCardsInArena(const std::vector<std::string>& ids) {
  // The three setters append, so one arena's ids may arrive in several calls; an id passed twice
  // is kept twice.
  _cardsToUnlockInArena.insert(_cardsToUnlockInArena.end(), ids.begin(), ids.end());
}
void TrophyRoadArenaContainer::SetCreepsInArena(const std::vector<std::string>& ids) {
  _creepsToUnlockInArena.insert(_creepsToUnlockInArena.end(), ids.begin(), ids.end());
}
void TrophyRoadArenaContainer::SetModifiersInArena(const std::vector<std::string>& ids) {
  _modifiersToUnlockInArena.insert(_modifiersToUnlockInArena.end(), ids.begin(), ids.end());
}

// Picks the template by card type and returns null when the type is None, the template is unset or
// the copy has no CardView; callers skip a null.
CardView* TrophyRoadArenaContainer::CreateCardView(MetagameCard& card) {
  const engine::Ref<engine::SceneObject>* source = nullptr;
  switch (card.cardType()) {
    case MetagameCard::CardType::Hero: source = &heroCardTemplate; break;
    case MetagameCard::CardType::Power: source = &powerCardTemplate; break;
    case MetagameCard::CardType::Tower: source = &towerCardTemplate; break;
    case MetagameCard::CardType::None: break;
  }
  if (source == nullptr) {
    engine::Logger::LogError(card.asset + " has no card type: no card widget");
    return nullptr;
  }
  engine::SceneObject* copy = CopyOf(*source, cardsContainer);
  CardView* view = copy != nullptr ? copy->GetComponent<CardView>() : nullptr;
  if (view == nullptr) return nullptr;
  // Set ahead of Configure, so the view is already marked as a road card while it is being
  // configured.
  view->_isTrophyRoadCard = true;
  view->Configure(&card);
  view->ConfigureSelectedClick(&TrophyRoadSlotPrize::OnCardPressed);
  return view;
}

void TrophyRoadArenaContainer::CreateCardsAfterSceneActivated() {
  const auto references = backend::CardsDataManager::Instance()->GetCardReferencesData();
  MetagameCardsDataProvider* provider = MetagameCardsDataProvider::Instance();
  // An id is resolved in two steps: the catalogue entry with that id gives an asset reference, and
  // the client card with that asset gives the view. A failure at either step is logged and costs
  // this one card, not the rest.
  for (const auto& id : _cardsToUnlockInArena) {
    const backend::CardReferenceData* entry = nullptr;
    if (references && references->cardReference) {
      for (const auto& candidate : *references->cardReference) {
        if (candidate._id && *candidate._id == id) {
          entry = &candidate;
          break;
        }
      }
    }
    if (entry == nullptr) {
      engine::Logger::LogError(id + " card not found in the card catalogue: no card widget");
      continue;
    }
    // Asset ids are compared in their text form, which has square brackets: a catalogue reference
    // ABC has to match a card printed as [ABC].
    const std::string assetText = "[" + entry->reference.value_or("") + "]";
    MetagameCard* card = nullptr;
    if (provider != nullptr) {
      for (MetagameCard* candidate : provider->GetAllCards()) {
        if (candidate != nullptr && lockstep::ToString(candidate->GetAssetID()) == assetText) {
          card = candidate;
          break;
        }
      }
    }
    if (card == nullptr) {
      engine::Logger::LogError(id + " has no client card: no card widget");
      continue;
    }
    if (CardView* view = CreateCardView(*card)) _cardViewsInArena.push_back(view);
  }
  // Powers come last, as neither hero nor tower. With rarity keys 3 tower, 1 power, 1 hero the
  // order becomes 3 tower, 1 hero, 1 power. The stable sort leaves cards that tie in the order of
  // their ids.
  std::stable_sort(_cardViewsInArena.begin(), _cardViewsInArena.end(), [](const CardView* a, const CardView* b) {
    if (RarityKey(a) != RarityKey(b)) return RarityKey(a) > RarityKey(b);
    const bool heroA = a->CardType() == MetagameCard::CardType::Hero, heroB = b->CardType() == MetagameCard::CardType::Hero;
    if (heroA != heroB) return heroA;
    const bool towerA = a->CardType() == MetagameCard::CardType::Tower, towerB = b->CardType() == MetagameCard::CardType::Tower;
    // Two towers must compare as equal both ways; returning towerA alone would break the strict
    // ordering that the sort requires.
    return towerA && !towerB;
  });
  // Sorting the vector alone moves nothing on screen; the sibling index carries the order over to
  // the container.
  for (std::size_t i = 0; i < _cardViewsInArena.size(); ++i) _cardViewsInArena[i]->Owner()->SetSiblingIndex(i);
}

void TrophyRoadArenaContainer::InstantiatePrizes(std::size_t count) {
  for (std::size_t k = 0; k < count && k < _prizesInArena.size(); ++k) {
    engine::SceneObject* copy = CopyOf(slotTemplate, prizesParent);
    // The copies share one template, so a failure would repeat for the others. Prizes left without
    // a slot stay in the list, which is why the other methods test the slot for null.
    if (copy == nullptr) break;
    // The prizes climb with their trophies: each sits above the one before.
    copy->SetSiblingIndex(0);
    // The number is the prize's index, not its place in the column: three prizes end up as Prize2,
    // Prize1, Prize0 from the first sibling to the last.
    copy->SetName("Prize" + std::to_string(k));
    auto* slot = copy->GetComponent<TrophyRoadPrizeSlot>();
    if (slot == nullptr) break;
    slot->Initialize();
    _prizesInArena[k].slot = slot;
  }
  if (engine::SceneObject* column = prizesParent.Get()) {
    if (auto* group = column->GetComponent<engine::HorizontalOrVerticalLayoutGroup>()) {
      // The column's height is settled first, then the layout runs again to place the slots within
      // that new height.
      FitHeightToLaidOutChildren(*group);
      group->Layout();
    }
  }
  // The block is switched on even when it has no prizes or no column.
  Owner()->SetActive(true);
}

// Keeps pointers to the arena's record and to its steps, so that record must stay alive and
// unmoved until the next Refresh.
void TrophyRoadArenaContainer::Refresh(const backend::ArenaTrophyRoadData& arena, std::vector<std::string>& usedIds,
                                       std::int32_t index) {
  _arena = &arena;
  const backend::ArenaData empty;
  // An arena without a record is treated as one with default values, so the code below needs no
  // null checks. The stand-by object is local, and what is kept from it is copied.
  const backend::ArenaData& data = arena.Arena ? *arena.Arena : empty;
  _arenaID = data._Id.value_or("");
  _isSubArena = data.IsSubArena;
  arenaIndex = index;
  _clientArena = GetArenaByID(_arenaID);
  if (!_clientArena) engine::Logger::LogError(data.Name.value_or("") + " MetagameArena Not found");

  std::vector<TrophyRoadPrize> prizes;
  if (arena.TrophyRoads) {
    for (const auto& step : *arena.TrophyRoads) {
      // Steps without a reward get no prize entry, and so neither a slot nor a mark on the
      // progress bar.
      if (!HasReward(step)) continue;
      TrophyRoadPrize prize;
      prize.step = &step;
      prize.requiredTrophies = Requirement(step);
      // The first reward's id stands for the whole step when claims are looked up; the check above
      // guarantees that there is one.
      prize.rewardId = step.Rewards->front()._id.value_or("");
      prizes.push_back(std::move(prize));
    }
  }
  for (const auto& old : _prizesInArena) {
    // The old slots have to be destroyed while the list still points to them; the assignment below
    // would lose them.
    if (old.slot != nullptr) engine::Engine::Get().Destroy(old.slot->Owner());
  }
  _prizesInArena = std::move(prizes);
  InstantiatePrizes(_prizesInArena.size());

  // Without a client arena the block keeps the road's arena name and shows no clip.
  SetArenaName(_clientArena ? _clientArena->name : data.Name.value_or(""));
  SetArenaNumber(Localization::GetLocalizedString("ARENA") + " " + std::to_string(index));
  const bool training = _clientArena && _clientArena->isTraining;
  // The information button is hidden for the coliseum, for training and when no client arena was
  // found.
  const bool noInfo = !_clientArena || _clientArena->type == RoadClientArena::Type::COLISEUM || training;
  if (engine::Button* button = infoButton.Get()) SetShown(button->Owner(), !noInfo);
  if (_isSubArena) {
    // A sub-arena has no island or separators of its own, and it also sets no clip and keeps
    // _skipUnlockAnimation as it was.
    SetShown(topSeparator.Get(), false);
    SetShown(bottomSeparator.Get(), false);
    SetShown(islandTransform.Get(), false);
  } else {
    if (training && neededTrophies.Get() != nullptr) SetShown(neededTrophies->Owner(), false);
    if (_clientArena) {
      SetArenaAnimation(_clientArena->clipAsset);
      _skipUnlockAnimation = _clientArena->skipUnlockAnimation;
    }
  }
  SetNeededTrophies(data.MinTrophis);
  arenaMaxTrophies = data.MaxTrophis;
  // Reaching the minimum exactly is enough: 400 trophies unlock an arena that starts at 400. This
  // has to be settled before the icons and banners below, which are styled by it.
  _isArenaUnlocked = RoadPlayerTrophies() >= data.MinTrophis;

  // The three calls share one list of used ids, so an id taken by a creep would also keep out a
  // modifier or stage with the same id.
  CreateCreepIcons(RoadIds(data.Creeps), usedIds);
  CreateModifierIcons(RoadIds(data.Boosters), usedIds);
  CreateStageBanners(RoadIds(data.Stages), usedIds);

  // Without a client arena, a provider or a matching record there is no name, and the slots keep
  // the background they have.
  const std::optional<std::string> background =
      _clientArena && assetsProvider.Get() != nullptr
          ? assetsProvider->GetArenaPrizeSlotBg(static_cast<std::int32_t>(_clientArena->type))
          : std::nullopt;
  for (std::size_t k = 0; k < _prizesInArena.size(); ++k) {
    TrophyRoadPrizeSlot* slot = _prizesInArena[k].slot;
    if (slot == nullptr) continue;
    // The slot may rename a reward type; the road's cached record stays as it came.
    backend::TrophyRoadData step = *_prizesInArena[k].step;
    slot->Refresh(step);
    if (background) slot->SetSlotArenaType(*background);
    // Alternates along the column: prizes 0, 2 and 4 have the background image on, 1 and 3 have it
    // off.
    slot->EnableBackgroundImage(k % 2 == 0);
  }
  // The clip stays invisible until OnOpen starts its fade.
  SetClipAlpha(0);
  if (_skipUnlockAnimation) {
    // An arena that skips the unlock animation shows its clip without extra materials and never
    // initialises the unlock component here; OnOpen tests the same flag.
    if (engine::VectorAnimationPlayer* c = clip.Get()) c->extraMaterials.clear();
  } else if (UnlockedArenaTrophyRoadAnimation* unlock = arenaUnlockAnimation.Get()) {
    // The callback holds a reference instead of a raw pointer, because it may run after this block
    // is gone; it then finds null and does nothing.
    const engine::Ref<TrophyRoadArenaContainer> self(this);
    unlock->Initialize(clip.Get(), _isArenaUnlocked, _isSubArena, [self] {
      if (TrophyRoadArenaContainer* block = self.Get()) block->EnablePortalParitcle(true);
    });
  }
  // Comes last because the states are read from the slots, which the loop above has just
  // refreshed.
  RefreshPrizeStates();
}

void TrophyRoadArenaContainer::CreateCreepIcons(const std::vector<std::string>& ids, std::vector<std::string>& usedIds) {
  _shownCreeps.clear();
  for (const auto& id : ids) {
    if (RoadHasId(usedIds, id)) continue;
    auto* creeps = MetagameCreepsProvider::Instance();
    client::MetagameGenericEntityData* creep = creeps != nullptr ? creeps->GetCreepById(id) : nullptr;
    if (creep != nullptr) {
      // Noted before the copy is made, so the list tells which creeps belong here even if the
      // template yields no icon.
      _shownCreeps.push_back(id);
      engine::SceneObject* copy = CopyOf(creepIconTemplate, creeps_modifierContainer);
      if (auto* icon = copy != nullptr ? copy->GetComponent<TrophyRoadInfoCreepIcon>() : nullptr) {
        icon->Configure(*creep);
        _infoIconsInArena.push_back(icon);
        if (_isArenaUnlocked) icon->SetUnlocked();
        else icon->SetLocked();
        icon->Initialize();
      }
    } else {
      engine::Logger::LogError(id + "Creep not found by ID either backend ID is wrong or local ID is wrong");
    }
    // An id that was not found is marked as used too, so a later block naming it does not log the
    // same error again.
    usedIds.push_back(id);
  }
}

void TrophyRoadArenaContainer::CreateModifierIcons(const std::vector<std::string>& ids, std::vector<std::string>& usedIds) {
  _shownModifiers.clear();
  for (const auto& id : ids) {
    // An empty id is passed over without an error and without an entry in the used list.
    if (id.empty() || RoadHasId(usedIds, id)) continue;
    auto* modifiers = MetagameModifiersProvider::Instance();
    client::MetagameGenericEntityData* modifier = modifiers != nullptr ? modifiers->GetModifierById(id) : nullptr;
    if (modifier != nullptr) {
      _shownModifiers.push_back(id);
      engine::SceneObject* copy = CopyOf(modifierIconTemplate, creeps_modifierContainer);
      if (auto* icon = copy != nullptr ? copy->GetComponent<TrophyRoadInfoIcon>() : nullptr) {
        icon->Configure(*modifier);
        _infoIconsInArena.push_back(icon);
        if (_isArenaUnlocked) icon->SetUnlocked();
        else icon->SetLocked();
        icon->Initialize();
      }
    } else {
      engine::Logger::LogError(id + " modifier not found by ID either backend ID is wrong or local ID is wrong");
    }
    usedIds.push_back(id);
  }
}

void TrophyRoadArenaContainer::CreateStageBanners(const std::vector<std::string>& ids, std::vector<std::string>& usedIds) {
  _shownStages.clear();
  // Hidden to begin with, so an arena with no stages, or with stages that were all used earlier,
  // shows no banner strip.
  SetShown(banner_container.Get(), false);
  for (const auto& id : ids) {
    if (RoadHasId(usedIds, id)) continue;
    SetShown(banner_container.Get(), true);
    auto* stages = MetagameStagesProvider::Instance();
    const MetagameStageData* stage = stages != nullptr ? stages->GetStageById(id) : nullptr;
    if (stage != nullptr) {
      _shownStages.push_back(id);
      engine::SceneObject* copy = CopyOf(bannerTemplate, banner_container);
      if (auto* banner = copy != nullptr ? copy->GetComponent<Banner>() : nullptr) {
        banner->Configure(*stage, [this] { OnBannerPressed(); });
        if (_isArenaUnlocked) banner->SetUnlocked();
        else banner->SetLocked();
        _banners.push_back(banner);
      }
    } else {
      engine::Logger::LogError(id + " arena not found by ID either backend ID is wrong or local ID is wrong");
    }
    usedIds.push_back(id);
  }
}

// Meant to follow Refresh: it reads the unlocked flag set there, and it hides the stage banners
// that Refresh may have shown. The banner gets no callback, so its button is disabled.
void TrophyRoadArenaContainer::CreateSpecialButtonBanner(const std::string& sprite, const std::string& localisationKey) {
  SetShown(banner_container.Get(), false);
  engine::SceneObject* copy = CopyOf(bannerTemplate, bannerSpecialButtonContainer);
  auto* banner = copy != nullptr ? copy->GetComponent<Banner>() : nullptr;
  if (banner == nullptr) return;
  banner->Configure(sprite, localisationKey, nullptr);
  if (_isArenaUnlocked) banner->SetUnlocked();
  else banner->SetLocked();
}

void TrophyRoadArenaContainer::SetArenaName(const std::string& text) {
  _arenaName = text;
  if (DropShadowText* t = arenaName.Get()) t->SetText(text);
}

void TrophyRoadArenaContainer::SetArenaNumber(const std::string& text) {
  _arenaNumber = text;
  if (DropShadowText* t = arenaAmount.Get()) t->SetText(text);
}

void TrophyRoadArenaContainer::SetArenaAnimation(const std::string& clipAsset) {
  if (SwfAnimatorUI* animation = arenaAnimation.Get()) animation->ConfigureSwfClip(clipAsset);
}

void TrophyRoadArenaContainer::SetNeededTrophies(std::int32_t trophies) {
  // The number is kept apart from the label because the progress bar uses it as the value of the
  // arena's first step.
  arenaNeededTrophies = trophies;
  if (DropShadowText* t = neededTrophies.Get()) t->SetText(std::to_string(trophies));
}

void TrophyRoadArenaContainer::RefreshPrizeStates() {
  const std::int32_t trophies = RoadPlayerTrophies();
  const auto actions = backend::SettingsDataManager::Instance()->GetUserActions();
  const std::vector<std::string> none;
  const auto& claimed = actions && actions->trophyRoadRewardsClaimed ? *actions->trophyRoadRewardsClaimed : none;
  for (auto& prize : _prizesInArena) {
    // A slot's own state wins. Without one, a claim is tested before the trophies: a prize at 300
    // that was claimed stays Claimed at 250 trophies, an unclaimed one is Locked at 250 and
    // ReadyToClaim at 300. The result is a copy, so this has to run again after a slot changes.
    if (prize.slot != nullptr) prize.state = StateOf(*prize.slot);
    else if (RoadHasId(claimed, prize.rewardId)) prize.state = TrophyRoadPrize::State::Claimed;
    else if (trophies >= prize.requiredTrophies) prize.state = TrophyRoadPrize::State::ReadyToClaim;
    else prize.state = TrophyRoadPrize::State::Locked;
  }
}

void TrophyRoadArenaContainer::SetIsCurrent(bool /*flag*/) {
  const std::int32_t trophies = RoadPlayerTrophies();
  // Stops at the first prize still out of reach. With prizes at 100, 200 and 300, 150 trophies
  // give index 1, 200 give index 2, and 500 also end on index 2, the last. Without prizes the
  // index stays as it was.
  for (std::size_t i = 0; i < _prizesInArena.size(); ++i) {
    _currentPrize = static_cast<std::int32_t>(i);
    if (_prizesInArena[i].requiredTrophies > trophies) break;
  }
}

// Goes by the order of the arena's record and by the states cached in RefreshPrizeStates. The
// pointer leads into the prize list and is void once Refresh replaces that list.
const TrophyRoadPrize* TrophyRoadArenaContainer::GetFirstPrizeToClaim() const {
  for (const auto& prize : _prizesInArena) {
    if (prize.state == TrophyRoadPrize::State::ReadyToClaim) return &prize;
  }
  return nullptr;
}

const TrophyRoadPrize* TrophyRoadArenaContainer::GetNextNotClaimedPrize() const {
  const auto user = backend::DataManagerBase::GetUserData();
  if (!user) {
    engine::Logger::LogError("User data should never be null at this point");
    return nullptr;
  }
  for (const auto& prize : _prizesInArena) {
    // Looks ahead from the player's trophies: at 150, an unclaimed prize at 100 is passed over and
    // the one at 200 is returned. A prize at exactly 150 still counts.
    if (prize.state != TrophyRoadPrize::State::Claimed && prize.requiredTrophies >= user->trophies) return &prize;
  }
  return nullptr;
}

const TrophyRoadPrize* TrophyRoadArenaContainer::GetCurrentPrize() const {
  // The index outlives a Refresh, which may bring a shorter list, so it is checked against the
  // present size.
  if (_currentPrize < 0 || static_cast<std::size_t>(_currentPrize) >= _prizesInArena.size()) return nullptr;
  return &_prizesInArena[static_cast<std::size_t>(_currentPrize)];
}

void TrophyRoadArenaContainer::OnInfoButtonPressed() {
  // Decided by the type text in the road's record, not by the client arena; a record without a
  // type opens the full information.
  const bool colosseum = _arena != nullptr && _arena->Arena && _arena->Arena->Type.value_or("") == "Colosseum";
  auto* hub = MetagameEvents::Instance();
  if (colosseum) hub->EventBasicInfoArenaPressed.Emit(this);
  else hub->EventInfoArenaPressed.Emit(this);
}

void TrophyRoadArenaContainer::OnBannerPressed() { MetagameEvents::Instance()->EventInfoArenaPressed.Emit(this); }

// The heights of these two objects bound the visible band that Update passes to its checks.
void TrophyRoadArenaContainer::SetLimitsPositions(engine::SceneObject* top, engine::SceneObject* bottom) {
  _topPos = top;
  _bottomPos = bottom;
}

void TrophyRoadArenaContainer::SetClipAlpha(float alpha) {
  if (engine::VectorAnimationPlayer* c = clip.Get()) c->tint.a = alpha;
}

engine::Routine TrophyRoadArenaContainer::IslandFadeIn() {
  SetClipAlpha(0);
  // Waits and steps in real time, so the fade is not held up when the game's time is scaled or
  // paused.
  engine::WaitForSecondsRealtime wait(0.1f);
  co_await &wait;
  float elapsed = 0;
  while (true) {
    const float t = StepTime(elapsed, 0.35f);
    if (t > 1) break;
    SetClipAlpha(t);
    co_await nullptr;
    elapsed += UnscaledDelta();
  }
  // The last step shown may fall short of 1, so full opacity is set outright at the end.
  SetClipAlpha(1);
}

void TrophyRoadArenaContainer::OnOpen() {
  for (const auto& prize : _prizesInArena) {
    if (prize.slot != nullptr) prize.slot->OnOpen();
  }
  if (!_skipUnlockAnimation) {
    if (UnlockedArenaTrophyRoadAnimation* unlock = arenaUnlockAnimation.Get()) unlock->OnOpen();
  }
  // An earlier fade still running would write the same alpha as the new one. The clip is then
  // cleared at once, without waiting for the routine's first step.
  StopRunning(fade_);
  SetClipAlpha(0);
  fade_ = StartOn(*this, IslandFadeIn());
}

void TrophyRoadArenaContainer::OnClose() {
  // Cleared first, so that Update does no more position checks on a closed block.
  isOpen = false;
  for (const auto& prize : _prizesInArena) {
    if (prize.slot != nullptr) prize.slot->OnClose();
  }
  StopRunning(fade_);
  SetClipAlpha(0);
  EnablePortalParitcle(false);
}

void TrophyRoadArenaContainer::SetArenaLockedState(std::int32_t /*currentArenaIndex*/) {
  for (CardView* view : _cardViewsInArena) {
    // The lock is asked of each card's own data; the arena index passed in has no part in it.
    if (view->GetMetagameCardIsLocked()) view->SetLocked(true);
    else view->SetUnlocked();
  }
}

void TrophyRoadArenaContainer::OnTrophyRoadHidden() {
  for (const auto& prize : _prizesInArena) {
    if (prize.slot != nullptr) prize.slot->HideSlot();
  }
}

void TrophyRoadArenaContainer::OnTrophyRoadShown() {
  for (const auto& prize : _prizesInArena) {
    if (prize.slot != nullptr) prize.slot->EnterSlotAnimation(false);
  }
}

void TrophyRoadArenaContainer::EnableScrollLayoutsAndFittersArena(bool on) {
  for (const auto* list : {&contentSizeFittersArena, &layoutGroupsArena}) {
    for (const auto& c : *list) {
      if (engine::Component* live = c.Get()) live->SetEnabled(on);
    }
  }
}

void TrophyRoadArenaContainer::EnableScrollLayoutsAndFittersArenaChildren(bool on) {
  const engine::Component* last = layoutGroupsArenaChildren.empty() ? nullptr : layoutGroupsArenaChildren.back().Get();
  // Read before the loops below overwrite it. The last group in the list speaks for them all, and
  // an empty list counts as switched off.
  const bool wasEnabled = last != nullptr && last->Enabled();
  for (const auto* list : {&contentSizeFittersArenaChildren, &layoutGroupsArenaChildren}) {
    for (const auto& c : *list) {
      if (engine::Component* live = c.Get()) live->SetEnabled(on);
    }
  }
  // Update reads this flag: the band checks run once it is false.
  _fittersAndLayersEnabled = on;
  // The last rows are centred when the groups were on until now, that is after a layout may have
  // moved them; a second call to switch them off does not centre again.
  if (!wasEnabled) return;
  for (const auto& grid : gridLayoutCenters) {
    if (GridLayoutCenter* live = grid.Get()) live->CenterLastRow();
  }
}

void TrophyRoadArenaContainer::CheckUnlockedCards() {
  // An arena that unlocks no cards shows no empty card area; CheckArenaPosition keeps to the same
  // rule.
  SetShown(cardsContainer.Get(), !_cardsToUnlockInArena.empty());
}

void TrophyRoadArenaContainer::EnablePortalParitcle(bool on) {
  // Before Refresh has given the block an arena there is nothing to compare, so this is no error.
  if (_arenaID.empty()) return;
  const auto admin = backend::SettingsDataManager::Instance()->GetAdminSettings();
  if (!admin || !admin->coliseumId || admin->coliseumId->empty()) {
    engine::Logger::LogError("Admin settings or coliseumId empty");
    return;
  }
  // For an arena other than the one named in the admin settings the call has no effect, so callers
  // need not check which arena this is.
  if (_arenaID == *admin->coliseumId) SetShown(portalParticle.Get(), on);
}

void TrophyRoadArenaContainer::SetLockedGrayScale() {
  if (UnlockedArenaTrophyRoadAnimation* unlock = arenaUnlockAnimation.Get()) unlock->SetLocked();
  EnablePortalParitcle(false);
}

void TrophyRoadArenaContainer::PlayUnlockArenaEffect() {
  if (UnlockedArenaTrophyRoadAnimation* unlock = arenaUnlockAnimation.Get()) {
    // The earlier run is stopped because two runs would drive the same unlock component at once.
    StopRunning(unlock_);
    unlock_ = StartOn(*this, unlock->PlayUnlockArenaEffect());
  }
  // Animation names are plain strings here: nothing to re-hash before the equip animation.
  for (CardView* view : _cardViewsInArena) view->PlayEquipAnimation();
}

engine::SceneObject* TrophyRoadArenaContainer::GetUnlockedPosition() const {
  // Falls back to the block itself, so the caller gets an object when no position was authored.
  return unlockedPosition.Get() != nullptr ? unlockedPosition.Get() : Owner();
}

bool TrophyRoadArenaContainer::IsTrainingArena() const { return _clientArena && _clientArena->isTraining; }

engine::SceneObject* TrophyRoadArenaContainer::ProgressBarObject() const {
  if (_trophyRoadView == nullptr) return nullptr;
  const auto* bar = _trophyRoadView->Owner()->GetComponentInChildren<RoadProgressBarView>(true);
  return bar != nullptr ? bar->Owner() : nullptr;
}

// Lists the arena's start, then its prizes, then on the last arena the upper end: a start at 400
// with prizes at 450 and 500 and a maximum of 600 gives 400, 450, 500, 600. It also moves the
// reference points, so it is more than a query.
std::vector<RoadProgressBarStep> TrophyRoadArenaContainer::GetRoadProgressBarSteps() {
  _roadProgressBarSteps.clear();
  // An inactive block adds no marks to the bar.
  if (!Owner()->ActiveInHierarchy()) return _roadProgressBarSteps;
  _roadProgressBarSteps.push_back({0, arenaTopLimitProgressImage, arenaNeededTrophies});
  for (const auto& prize : _prizesInArena) {
    TrophyRoadPrizeSlot* slot = prize.slot;
    if (slot == nullptr || !slot->Owner()->ActiveSelf()) continue;
    _roadProgressBarSteps.push_back({0, slot->flag, slot->GetRequiredTrophies()});
  }
  // The last arena has no following block whose start would close its range, so the divider marks
  // its maximum.
  if (IsLastArena() && topDivider.Get() != nullptr) _roadProgressBarSteps.push_back({0, topDivider, arenaMaxTrophies});
  if (const engine::SceneObject* bar = ProgressBarObject()) {
    const float x = bar->Position().x;
    for (const auto& step : _roadProgressBarSteps) {
      engine::SceneObject* point = step.referencePoint.Get();
      if (point == nullptr) continue;
      // Lines the marks up with the bar: x is taken from the bar, while y, which the fill is
      // measured by, stays.
      point->SetPosition({x, point->Position().y, 0});
      // Setting a world position can leave a depth offset under the parent, so the local z is
      // cleared afterwards.
      point->localPosition.z = 0;
    }
  }
  return _roadProgressBarSteps;
}

void TrophyRoadArenaContainer::Update() {
  if (!_initialized || !isOpen) return;
  // A limit that is not set counts as height 0.
  const float topY = _topPos.Get() != nullptr ? _topPos->Position().y : 0;
  const float bottomY = _bottomPos.Get() != nullptr ? _bottomPos->Position().y : 0;
  for (const auto& prize : _prizesInArena) {
    TrophyRoadPrizeSlot* slot = prize.slot;
    if (slot == nullptr) continue;
    slot->CheckPosition(topY);
    // These checks switch objects on and off, so they wait until the children's layouts are
    // disabled; CheckPosition above runs either way.
    if (!_fittersAndLayersEnabled) slot->CheckPositionOutOfBounds(topY, bottomY);
  }
  if (!_fittersAndLayersEnabled) CheckArenaPosition(topY, bottomY);
}

void TrophyRoadArenaContainer::CheckArenaPosition(float topY, float bottomY) {
  if (!_isSubArena) {
    // Left out for a sub-arena, so scrolling does not switch its preview on or off.
    if (CheckPositionOptimizationObject* o = arenaPreviewObject.Get()) SwitchByVisibleBand(*o, topY, bottomY);
  }
  for (const auto* ref : {&arenaNameOptimizationObject, &cardsContainerOptimizationObject, &dividerOptimizationObject,
                          &ribbonOptimizationObject}) {
    if (CheckPositionOptimizationObject* o = ref->Get()) SwitchByVisibleBand(*o, topY, bottomY);
  }
  engine::SceneObject* cards = cardsContainer.Get();
  if (cards == nullptr) return;
  // World y grows upwards: the cards are out above the band when their bottom edge is over its top.
  const bool outTop = cardsBottom.Get() != nullptr && cardsBottom->Position().y > std::max(topY, bottomY);
  // Taking the smaller and larger value makes the order of the limits irrelevant. In a band from 0
  // to 1000, cards whose bottom is at 1100 or whose top is at -50 are out; cards reaching partly
  // into it stay.
  const bool outBottom = cardsTop.Get() != nullptr && cardsTop->Position().y < std::min(topY, bottomY);
  if (SHOULD_DEBUG) {
    engine::Logger::Log("cards out top " + std::string(outTop ? "True" : "False") + ", out bottom " +
                        (outBottom ? "True" : "False") + ", top " + std::to_string(topY) + ", bottom " + std::to_string(bottomY));
  }
  if (outTop || outBottom) {
    if (cards->ActiveSelf()) cards->SetActive(false);
  } else if (!cards->ActiveSelf() && !_cardsToUnlockInArena.empty()) {
    // Cards come back into view only for an arena that has some; otherwise this would undo what
    // CheckUnlockedCards hid.
    cards->SetActive(true);
  }
}

// --- registration ----------------------------------------------------------------------------

void RegisterTrophyRoadArenaComponents(engine::ComponentRegistry& r) {
  r.Register<Banner>("Banner").Field("image", &Banner::image).Field("title", &Banner::title).Field("button", &Banner::button);
  using A = TrophyRoadArenaContainer;
  // Binds what a document can author: templates, containers, labels and layout lists. Prizes, card
  // views and arena data are built at run time and are left out on purpose of loading and saving.
  r.Register<A>("TrophyRoadArenaContainer")
      .Field("slotTemplate", &A::slotTemplate)
      .Field("prizesParent", &A::prizesParent)
      .Field("arenaAnimation", &A::arenaAnimation)
      .Field("clip", &A::clip)
      .Field("portalParticle", &A::portalParticle)
      .Field("islandTransform", &A::islandTransform)
      .Field("unlockedPosition", &A::unlockedPosition)
      .Field("cardsContainer", &A::cardsContainer)
      .Field("creeps_modifierContainer", &A::creeps_modifierContainer)
      .Field("banner_container", &A::banner_container)
      .Field("bannerSpecialButtonContainer", &A::bannerSpecialButtonContainer)
      .Field("arenaTopLimitProgressImage", &A::arenaTopLimitProgressImage)
      .Field("topDivider", &A::topDivider)
      .Field("arenaName", &A::arenaName)
      .Field("arenaAmount", &A::arenaAmount)
      .Field("neededTrophies", &A::neededTrophies)
      .Field("arenaUnlockAnimation", &A::arenaUnlockAnimation)
      .Field("heroCardTemplate", &A::heroCardTemplate)
      .Field("powerCardTemplate", &A::powerCardTemplate)
      .Field("towerCardTemplate", &A::towerCardTemplate)
      .Field("creepIconTemplate", &A::creepIconTemplate)
      .Field("modifierIconTemplate", &A::modifierIconTemplate)
      .Field("bannerTemplate", &A::bannerTemplate)
      .Field("infoButton", &A::infoButton)
      .Field("contentSizeFittersArena", &A::contentSizeFittersArena)
      .Field("layoutGroupsArena", &A::layoutGroupsArena)
      .Field("contentSizeFittersArenaChildren", &A::contentSizeFittersArenaChildren)
      .Field("layoutGroupsArenaChildren", &A::layoutGroupsArenaChildren)
      .Field("gridLayoutCenters", &A::gridLayoutCenters)
      .Field("cardsTop", &A::cardsTop)
      .Field("cardsBottom", &A::cardsBottom)
      .Field("arenaPreviewObject", &A::arenaPreviewObject)
      .Field("ribbonOptimizationObject", &A::ribbonOptimizationObject)
      .Field("arenaNameOptimizationObject", &A::arenaNameOptimizationObject)
      .Field("cardsContainerOptimizationObject", &A::cardsContainerOptimizationObject)
      .Field("dividerOptimizationObject", &A::dividerOptimizationObject)
      .Field("topSeparator", &A::topSeparator)
      .Field("bottomSeparator", &A::bottomSeparator)
      .Field("assetsProvider", &A::assetsProvider)
      .Field("SHOULD_DEBUG", &A::SHOULD_DEBUG);
}

}  // namespace client::metagame
