#include "client/metagame/TrophyRoadView.h"

#include <algorithm>

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/StagesData.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/cards/MetagameEntities.h"
#include "client/localization/Localization.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/TrophyRoadProgressBar.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

const std::vector<std::string>& Ids(const backend::List<std::string>& list) {
  static const std::vector<std::string> none;
  return list ? *list : none;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::int32_t PlayerTrophies() {
  const auto user = backend::DataManagerBase::GetUserData();
  return user ? user->trophies : 0;
}

}  // namespace

std::vector<const backend::ArenaTrophyRoadData*> SortedRoadArenas(const backend::ArenasTrophyRoadData& road) {
  std::vector<const backend::ArenaTrophyRoadData*> arenas;
  if (road.ArenaTrophyRoad) {
    for (const auto& arena : *road.ArenaTrophyRoad) arenas.push_back(&arena);
  }
  const auto min = [](const backend::ArenaTrophyRoadData* a) { return a->Arena ? a->Arena->MinTrophis : 0; };
  std::stable_sort(arenas.begin(), arenas.end(), [&](auto* a, auto* b) { return min(a) < min(b); });
  return arenas;
}

std::vector<std::string> NewIdsAgainst(const std::vector<std::string>& current, const std::vector<std::string>& previous) {
  std::vector<std::string> fresh;
  for (const auto& id : current) {
    if (!Contains(previous, id) && !Contains(fresh, id)) fresh.push_back(id);
  }
  return fresh;
}

// --- TrophyRoadView -------------------------------------------------------------------------

std::function<std::int32_t()>& TrophyRoadView::ArenasAmount() {
  static std::function<std::int32_t()> amount;
  return amount;
}

void TrophyRoadView::OnAwake() {
  MainMenuPopUp::OnAwake();
}

void TrophyRoadView::OnInitialize() {
  MainMenuPopUp::OnInitialize();
  Initialize();
}

void TrophyRoadView::OnOpen() {
  MainMenuPopUp::OnOpen();
  for (auto* block : _allArenasContainers) {
    block->RefreshPrizeStates();
    block->SetIsCurrent(true);
  }
  const TrophyRoadPrize* prize = nullptr;
  TrophyRoadArenaContainer* block = nullptr;
  GetFirstSlotToClaim(prize, block);
  OnInfoClosed();
}

void TrophyRoadView::OnOpened() {
  MainMenuPopUp::OnOpened();
  MetagameEvents::Instance()->EventTrophyRoadFinishedOpening.Emit();
}

void TrophyRoadView::OnHidden() {
  MainMenuPopUp::OnHidden();
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 0;
  if (_initialized) GetNextLockedReward();
  if (IsOpen()) MetagameEvents::Instance()->EventTrophyRoadViewClosed.Emit();
}

void TrophyRoadView::OnCardChoiceOpen(MetagameCard* /*left*/, MetagameCard* /*right*/, const std::string& /*rewardId*/,
                                      const std::function<void()>& callback) {
  // The prize pop-up takes the choice; the road stays hidden until it closes.
  HideWithoutClosing();
  if (callback) callback();
}

void TrophyRoadView::OnCardInfoClosed() {
  if (IsOpen()) EnableCanvasGroup(true, canvasGroup.Get());
}

void TrophyRoadView::OnCardInfoRenderTextureBlitted() {
  if (IsOpen()) EnableCanvasGroup(false, canvasGroup.Get());
}

std::size_t TrophyRoadView::BlockCount() const {
  std::size_t n = _arenas.size();
  if (const auto& amount = ArenasAmount()) n = std::min(n, static_cast<std::size_t>(std::max(0, amount())));
  return n;
}

void TrophyRoadView::Subscribe(bool on) {
  auto* hub = MetagameEvents::Instance();
  const auto info = Signal<TrophyRoadArenaContainer*>::Bind(this, &TrophyRoadView::OnInfoOpen);
  const auto infoClosed = Signal<>::Bind(this, &TrophyRoadView::OnInfoClosed);
  const auto claimed = Signal<>::Bind(this, &TrophyRoadView::HideWithoutClosing);
  const auto single = Signal<const backend::TrophyRoadRewardData&>::Bind(this, &TrophyRoadView::OnSinglePrizeOpen);
  const auto closed = Signal<>::Bind(this, &TrophyRoadView::ShowWithoutOpening);
  const auto choice = Signal<MetagameCard*, MetagameCard*, const std::string&, const std::function<void()>&>::Bind(
      this, &TrophyRoadView::OnCardChoiceOpen);
  const auto cardInfoClosed = Signal<>::Bind(this, &TrophyRoadView::OnCardInfoClosed);
  const auto blitted = Signal<>::Bind(this, &TrophyRoadView::OnCardInfoRenderTextureBlitted);
  hub->EventTrophyCardChoiceSlotSelected.Disconnect(choice);
  hub->EventCardInfoClosed.Disconnect(cardInfoClosed);
  hub->EventCardInfoRenderTextureBlitted.Disconnect(blitted);
  hub->EventInfoArenaPressed.Disconnect(info);
  hub->EventTrophyInfoClosed.Disconnect(infoClosed);
  hub->EventTophyRoadPrizeClaimed.Disconnect(claimed);
  hub->EventTrophySlotSelected.Disconnect(single);
  hub->EventTrophyPrizeViewClosed.Disconnect(closed);
  if (!on) return;
  hub->EventInfoArenaPressed.Connect(info);
  hub->EventTrophyInfoClosed.Connect(infoClosed);
  hub->EventTophyRoadPrizeClaimed.Connect(claimed);
  hub->EventTrophySlotSelected.Connect(single);
  hub->EventTrophyPrizeViewClosed.Connect(closed);
  hub->EventTrophyCardChoiceSlotSelected.Connect(choice);
  hub->EventCardInfoClosed.Connect(cardInfoClosed);
  hub->EventCardInfoRenderTextureBlitted.Connect(blitted);
}

void TrophyRoadView::Initialize() {
  Subscribe(true);
  usedCreepsID.clear();
  _road = backend::TrophyRoadDataManager::Instance()->GetTrophyRoadData();
  _arenas = _road ? SortedRoadArenas(*_road) : std::vector<const backend::ArenaTrophyRoadData*>{};
  _allArenasContainers.clear();
  engine::SceneObject* parent = content.Get() != nullptr ? content.Get() : Owner();
  const std::size_t n = BlockCount();
  for (std::size_t i = 0; i < n; ++i) {
    engine::SceneObject* object = nullptr;
    if (engine::SceneObject* tmpl = arenaTemplate.Get()) object = engine::Engine::Get().Instantiate(*tmpl, parent);
    else object = engine::Engine::Get().CreateObject("Arena " + std::to_string(i), parent);
    // Two authored children precede the blocks.
    object->SetSiblingIndex(i + 2);
    object->localPosition.z = 0;
    object->SetActive(true);
    auto* block = object->GetComponent<TrophyRoadArenaContainer>();
    if (block == nullptr) block = object->AddComponent<TrophyRoadArenaContainer>();
    block->Initialize(this);
    _allArenasContainers.push_back(block);
  }
  _initialized = true;
}

void TrophyRoadView::OnDeinitialize() {
  _initialized = false;
  Subscribe(false);
  MainMenuPopUp::OnDeinitialize();
}

void TrophyRoadView::OnSceneActivated() {
  if (_sceneActivated) return;
  _sceneActivated = true;
  _firstSlotToClaim = nullptr;
  const std::size_t n = std::min(BlockCount(), _allArenasContainers.size());
  for (std::size_t i = 0; i < n; ++i) _allArenasContainers[i]->Owner()->SetActive(false);
  const backend::ArenaData empty;
  for (std::size_t i = 0; i < n; ++i) {
    const backend::ArenaData& arena = _arenas[i]->Arena ? *_arenas[i]->Arena : empty;
    TrophyRoadArenaContainer* block = _allArenasContainers[i];
    if (i == 0) {
      block->SetCardsInArena(Ids(arena.CardsInPool));
      block->SetCreepsInArena(Ids(arena.Creeps));
      block->SetModifiersInArena(Ids(arena.Boosters));
    } else {
      const backend::ArenaData& previous = _arenas[i - 1]->Arena ? *_arenas[i - 1]->Arena : empty;
      block->SetCardsInArena(NewIdsAgainst(Ids(arena.CardsInPool), Ids(previous.CardsInPool)));
      block->SetCreepsInArena(NewIdsAgainst(Ids(arena.Creeps), Ids(previous.Creeps)));
      block->SetModifiersInArena(NewIdsAgainst(Ids(arena.Boosters), Ids(previous.Boosters)));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    _allArenasContainers[i]->Owner()->SetActive(true);
    _allArenasContainers[i]->Refresh(*_arenas[i], usedCreepsID, static_cast<std::int32_t>(i));
  }
  TrophyRoadArenaContainer* current = FindArena(backend::GetCurrentArenaId());
  if (current != nullptr) current->SetIsCurrent(true);
  SetCurrentArenaContainer(current);
  backend::TrophyRoadDataManager::Instance()->SetTrophiesSinceLastOpenedMenu(PlayerTrophies());
  GetNextLockedReward();
}

void TrophyRoadView::SetCurrentArenaContainer(TrophyRoadArenaContainer* block) {
  if (block != nullptr && _currentArenaContainer != nullptr && _currentArenaContainer->GetArenaID() == block->GetArenaID()) return;
  _currentArenaContainer = block;
}

TrophyRoadArenaContainer* TrophyRoadView::FindArena(const std::string& arenaId) const {
  for (auto* block : _allArenasContainers) {
    if (block->GetArenaID() == arenaId) return block;
  }
  return nullptr;
}

bool TrophyRoadView::GetFirstSlotToClaim(const TrophyRoadPrize*& prize, TrophyRoadArenaContainer*& block) {
  for (auto* candidate : _allArenasContainers) {
    if (const TrophyRoadPrize* found = candidate->GetFirstPrizeToClaim()) {
      prize = _firstSlotToClaim = found;
      block = candidate;
      return true;
    }
  }
  prize = _firstSlotToClaim = nullptr;
  block = nullptr;
  return false;
}

TrophyRoadView::ScrollTarget TrophyRoadView::OpeningTarget() {
  if (_playUnlockAnimation && _currentArenaContainer != nullptr) return ScrollTarget::UnlockMarker;
  const TrophyRoadPrize* prize = nullptr;
  TrophyRoadArenaContainer* block = nullptr;
  // Without a current block the road scrolls to the trophies marker.
  return GetFirstSlotToClaim(prize, block) ? ScrollTarget::PrizeToClaim : ScrollTarget::TrophiesMarker;
}

void TrophyRoadView::GetNextLockedReward() {
  const TrophyRoadPrize* prize = nullptr;
  TrophyRoadArenaContainer* block = nullptr;
  auto* hub = MetagameEvents::Instance();
  if (GetFirstSlotToClaim(prize, block)) {
    hub->EventRewardToClaimFound.Emit(prize->slot);
    return;
  }
  if (_currentArenaContainer == nullptr) return;
  if (const TrophyRoadPrize* next = _currentArenaContainer->GetNextNotClaimedPrize()) {
    hub->EventNextRewardInCurrentArenaFound.Emit(next->slot, _currentArenaContainer);
  }
}

void TrophyRoadView::HideWithoutClosing() {
  _hiddenWithoutClosing = true;
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  if (engine::CanvasGroup* group = _viewPortanvasGroup.Get()) {
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  if (engine::CanvasGroup* group = _scrollCanvasGroup.Get(); group != nullptr && group->Owner()->ActiveSelf()) {
    group->Owner()->SetActive(false);
  }
}

void TrophyRoadView::ShowWithoutOpening() {
  if (!_hiddenWithoutClosing) return;
  _hiddenWithoutClosing = false;
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  if (engine::CanvasGroup* group = _viewPortanvasGroup.Get()) {
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  if (engine::CanvasGroup* group = _scrollCanvasGroup.Get()) group->Owner()->SetActive(true);
  for (auto* block : _allArenasContainers) block->RefreshPrizeStates();
}

void TrophyRoadView::ShowUnlockArenaAnimation() {
  const std::string arenaId = backend::GetCurrentArenaId();
  SetCurrentArenaContainer(FindArena(arenaId));
  backend::TrophyRoadDataManager::Instance()->SetArenaSinceLastOpenedMenu(arenaId);
  _playUnlockAnimation = true;
}

void TrophyRoadView::OnInfoOpen(TrophyRoadArenaContainer* /*block*/) {
  for (engine::CanvasGroup* group : {_scrollCanvasGroup.Get(), _viewPortanvasGroup.Get()}) {
    if (group != nullptr) group->interactable = group->blocksRaycasts = false;
  }
}

void TrophyRoadView::OnInfoClosed() {
  for (engine::CanvasGroup* group : {_scrollCanvasGroup.Get(), _viewPortanvasGroup.Get()}) {
    if (group != nullptr) group->interactable = group->blocksRaycasts = true;
  }
}

void TrophyRoadView::OnSinglePrizeOpen(const backend::TrophyRoadRewardData& reward) {
  // A chest stays on the road until the chest opening reports its claim.
  if (reward.Type.value_or("") != "ChestsRewards") HideWithoutClosing();
}

void RegisterTrophyRoadComponents(engine::ComponentRegistry& r) {
  r.Register<TrophyRoadView>("TrophyRoadView")
      .Field("scrollCanvasGroup", &TrophyRoadView::_scrollCanvasGroup)
      .Field("viewPortCanvasGroup", &TrophyRoadView::_viewPortanvasGroup)
      .Field("content", &TrophyRoadView::content)
      .Field("arenaTemplate", &TrophyRoadView::arenaTemplate);
  r.Inherit<TrophyRoadView, MainMenuPopUp>();
  RegisterTrophyRoadBarComponents(r);
}

}  // namespace client::metagame
