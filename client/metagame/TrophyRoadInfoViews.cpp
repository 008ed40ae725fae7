/*
 * Runs the trophy road's arena information panels: the icons, the tabs that hold them, the pop-up
 * for one icon, and the views that open and close around them. A pressed arena block arrives as a
 * signal, is turned into a TrophyRoadArenaInfo by the installed BlockInfo reader, and is stored in
 * _arena before texts and tabs are filled from it. A tab takes its ids from the arena data, looks
 * the entities up in a provider and puts them on authored icons. An icon press travels through
 * MetagameEvents to the information view, which blocks its panel and configures the pop-up;
 * closing the pop-up signals back and releases the panel. Widget references are resolved with
 * Get() and a null one is skipped.
 */
#include "client/metagame/TrophyRoadInfoViews.h"

#include <algorithm>

#include "client/backend/DataManager.h"
#include "client/localization/Localization.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/shell/Mathfx.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

// A null group is accepted, so callers can pass the result of Get() straight in. Visibility and
// input change together: a group hidden by alpha alone would still catch clicks.
void SetGroup(engine::CanvasGroup* group, bool on) {
  if (group == nullptr) return;
  group->alpha = on ? 1.0f : 0.0f;
  group->interactable = on;
  group->blocksRaycasts = on;
}

// A null list counts as containing nothing, which is how a caller says that it has no unlock list.
bool Contains(const std::vector<std::string>* ids, const std::string& id) {
  return ids != nullptr && std::find(ids->begin(), ids->end(), id) != ids->end();
}

// The pointer to member picks which id list of the arena to read. A missing arena or list gives
// the static empty vector, so callers can loop without checks. The result is a reference, not a
// copy: it must not outlive the arena data behind info.
const std::vector<std::string>& IdsOf(const TrophyRoadArenaInfo& info, backend::List<std::string> backend::ArenaData::*list) {
  static const std::vector<std::string> none;
  if (info.arena == nullptr || !info.arena->Arena) return none;
  const auto& ids = (*info.arena->Arena).*list;
  return ids ? *ids : none;
}

// The entries of a list the view has no authored place for are left out.
void LogLeftOut(const char* what, std::size_t found, std::size_t places) {
  // The comparison also protects the unsigned subtraction below, which would wrap if places were
  // larger. With 7 found and 5 places the warning reports 2 left out; with 5 and 5 nothing is
  // logged.
  if (found > places) {
    engine::Logger::LogWarning(std::string("Trophy road info: ") + std::to_string(found - places) + " " + what + " beyond the " +
                               std::to_string(places) + " authored entries left out");
  }
}

}  // namespace

// --- Icons -------------------------------------------------------------------------------------

void TrophyRoadInfoIcon::Initialize() {
  if (engine::Button* button = iconButton.Get()) {
    // The listener of an earlier call is removed by its stored id first, so initialising twice
    // does not make one press fire twice.
    button->onClick.RemoveListener(click_);
    click_ = button->onClick.AddListener([this] { OnIconPressed(); });
  }
}

void TrophyRoadInfoIcon::Configure(const CatalogueEntity& data) {
  // The icon keeps its own copy, and that copy is what a press hands out. Since it overwrites
  // iconData.unlocked, SetLocked or SetUnlocked has to be called after Configure, not before.
  iconData = MetagameGenericEntityData(data);
  if (engine::Image* image = unitImage.Get()) image->sprite = data.sprite;
  ShowIcon();
}

// Sends the address of this icon's own iconData, so the receiver sees the entity with the lock
// flag last set here. The pointer is tied to the icon's lifetime, and the next Configure changes
// what it points to.
void TrophyRoadInfoIcon::OnIconPressed() { MetagameEvents::Instance()->EventCreepIconDataPressed.Emit(&iconData, openStandalone); }

void TrophyRoadInfoIcon::SetLocked() {
  if (engine::Image* image = unitImage.Get()) image->material = grayScaleMaterial;
  // The flag is more than a record of the grey look: the pop-up reads it from the pressed icon's
  // data to choose between the locked and unlocked picture.
  iconData.unlocked = false;
}

void TrophyRoadInfoIcon::SetUnlocked() {
  if (engine::Image* image = unitImage.Get()) image->material.clear();
  iconData.unlocked = true;
}

void TrophyRoadInfoIcon::ShowIcon() {
  // An inactive animator is skipped and the request is not remembered, so the icon's object has to
  // be activated before this call for it to take effect.
  if (engine::Animator* a = _animator.Get(); a != nullptr && a->IsActiveAndEnabled()) a->SetBool("Show", true);
}

void TrophyRoadInfoIcon::HideIcon() {
  if (engine::Animator* a = _animator.Get(); a != nullptr && a->IsActiveAndEnabled()) a->SetBool("Show", false);
}

void TrophyRoadInfoCreepIcon::Configure(const CatalogueEntity& data) {
  // The base part stores the data and sprite and raises the show flag; what follows is the
  // decoration that creep icons add.
  TrophyRoadInfoIcon::Configure(data);
  if (engine::Image* background = backgroundImage.Get()) {
    switch (data.arenaType) {
      case 2: background->sprite = banditsBackground; break;
      case 1: background->sprite = mountainBackground; break;
      case 0: background->sprite = forestBackground; break;
      // An arenaType other than 0, 1 or 2 leaves the background sprite as it was.
      default: break;
    }
  }
  // The shadow is switched on for flying creeps and off for other creeps. Modifiers leave it
  // untouched, because flying has no meaning for them.
  if (engine::Image* shadow = shadowImage.Get(); shadow != nullptr && data.dataType != CatalogueEntity::DataType::Modifier) {
    shadow->Owner()->SetActive(data.isFlyingCreep);
  }
}

void TrophyRoadInfoCreepIcon::SetLocked() {
  // The base call greys the unit picture and clears the flag; the background is a separate image
  // and needs the material as well.
  TrophyRoadInfoIcon::SetLocked();
  if (engine::Image* background = backgroundImage.Get()) background->material = grayScaleMaterial;
}

void TrophyRoadInfoCreepIcon::SetUnlocked() {
  TrophyRoadInfoIcon::SetUnlocked();
  if (engine::Image* background = backgroundImage.Get()) background->material.clear();
}

void TrophyStage::SetSprite(const std::string& sprite) {
  if (engine::Image* image = _arenaImage.Get()) image->sprite = sprite;
}

void TrophyStage::SetName(const std::string& text) {
  if (DropShadowText* name = _arenaName.Get()) name->SetText(text);
}

// --- Tabs --------------------------------------------------------------------------------------

void TrophyRoadInfoTab::Initialize(std::function<void()> action) {
  if (TabIcon* tab = _tab.Get()) {
    tab->Initialize();
    // The content of a tab can be the tab itself: a second initialisation without a handler
    // keeps the handler bound by the first.
    if (engine::Button* button = tab->_tabButton.Get(); button != nullptr && (action || click_ == 0)) {
      button->onClick.RemoveListener(click_);
      click_ = button->onClick.AddListener([tab, action = std::move(action)] {
        // The press animation plays even when no action was given. The handler captures the raw
        // TabIcon pointer, so the icon must live as long as the listener stays bound.
        tab->PlayPressedAnimation();
        if (action) action();
      });
    }
    tab->SetUnselected();
  }
  // Runs even when there is no tab icon, so derived tabs can still set up the icons in their
  // content.
  OnInitialize();
}

// The base ignores all three arguments and just switches the content group and the tab's selected
// look. Derived tabs call it first and then fill their content from the arguments.
void TrophyRoadInfoTab::Show(const TrophyRoadArenaInfo&, const std::vector<std::string>*, bool) {
  state = State::On;
  SetGroup(_canvasGroup.Get(), true);
  if (TabIcon* tab = _tab.Get()) tab->SetSelected();
}

void TrophyRoadInfoTab::Hide() {
  state = State::Off;
  SetGroup(_canvasGroup.Get(), false);
  if (TabIcon* tab = _tab.Get()) tab->SetUnselected();
}

// Works on the canvas group of the tab button, whereas Show and Hide work on the group of the
// content. A tab can therefore be visible while its content is hidden.
void TrophyRoadInfoTab::ShowTab(bool active) {
  TabIcon* tab = _tab.Get();
  if (tab == nullptr) return;
  SetGroup(tab->_canvasGroup.Get(), true);
  if (active) tab->SetSelected();
  else tab->SetUnselected();
}

void TrophyRoadInfoTab::HideTab() {
  if (TabIcon* tab = _tab.Get()) SetGroup(tab->_canvasGroup.Get(), false);
}

// A tab counts as shown when its object is active and its group, if it has one, has alpha above 0.
// This covers both ways of hiding: HideTab through alpha and SetTabEnable through the active flag.
bool TrophyRoadInfoTab::IsTabShown() const {
  const TabIcon* tab = _tab.Get();
  if (tab == nullptr || !tab->Owner()->ActiveSelf()) return false;
  const engine::CanvasGroup* group = tab->_canvasGroup.Get();
  return group == nullptr || group->alpha > 0;
}

void TrophyRoadInfoTab::SetTabEnable(bool enable) {
  if (TabIcon* tab = _tab.Get()) tab->Owner()->SetActive(enable);
}

void TrophyRoadInfoTab::LerpScrollValue(float start, float end) {
  // A scroll still running is stopped first; two routines would otherwise write different
  // positions to the same scroll rect.
  StopRunning(scroll_);
  scroll_ = StartOn(*this, ScrollRoutine(start, end));
  // Without a routine there is nothing to animate, so the list jumps straight to the end position.
  // The horizontal position is kept.
  if (!scroll_) {
    if (engine::ScrollRect* s = scroll.Get()) s->SetNormalizedPosition({s->NormalizedPosition().x, end});
  }
}

engine::Routine TrophyRoadInfoTab::ScrollRoutine(float start, float end) {
  float elapsed = 0;
  float t = 0;
  // Scaled game time, as the rest of the road's scrolling.
  while (t <= 1) {
    elapsed += engine::Engine::Get().GetTime().DeltaTime();
    // Doubling the elapsed seconds makes the scroll last half a second. With frames of 0.25 s, t
    // is 0.5, 1.0 and then 1.5; the loop test still lets 1.0 through, so the third step is taken
    // before it ends.
    t = elapsed * 2;
    if (engine::ScrollRect* s = scroll.Get()) s->SetNormalizedPosition({s->NormalizedPosition().x, Mathfx::Sinerp(start, end, t)});
    co_await nullptr;
  }
  // The last step in the loop is computed with t above 1, so the exact end value is written once
  // more here.
  if (engine::ScrollRect* s = scroll.Get()) s->SetNormalizedPosition({s->NormalizedPosition().x, end});
}

void TrophyRoadInfoStages::Initialize(std::function<void()> action) {
  TrophyRoadInfoTab::Initialize(std::move(action));
  for (const auto& stage : _trophyStages) {
    if (TrophyStage* s = stage.Get()) s->Initialize();
  }
  stagesInArena.clear();
}

void TrophyRoadInfoStages::Show(const TrophyRoadArenaInfo& info, const std::vector<std::string>* unlockedIDs, bool arenaUnlocked) {
  TrophyRoadInfoTab::Show(info, unlockedIDs, arenaUnlocked);
  // The stage pointers belong to the provider; this list merely refers to them and is rebuilt on
  // each showing.
  stagesInArena.clear();
  // All entries are switched off first, so that an arena with fewer stages does not keep entries
  // from the one shown before.
  for (const auto& stage : _trophyStages) {
    if (TrophyStage* s = stage.Get()) s->Owner()->SetActive(false);
  }
  MetagameStagesProvider* provider = MetagameStagesProvider::Instance();
  for (const auto& id : IdsOf(info, &backend::ArenaData::Stages)) {
    // Ids the provider does not know are dropped and the rest close up. For ids a, b, c with b
    // unknown, a goes on the first entry and c on the second. Without a provider the list stays
    // empty.
    if (client::MetagameStageData* found = provider != nullptr ? provider->GetStageById(id) : nullptr) stagesInArena.push_back(found);
  }
  LogLeftOut("stages", stagesInArena.size(), _trophyStages.size());
  for (std::size_t k = 0; k < stagesInArena.size() && k < _trophyStages.size(); ++k) {
    TrophyStage* entry = _trophyStages[k].Get();
    // A missing entry loses its stage; the later stages are not moved up to fill the gap.
    if (entry == nullptr) continue;
    // Activation comes before ShowIcon at the end of the loop body, which may depend on an active
    // object.
    entry->Owner()->SetActive(true);
    entry->SetSprite(stagesInArena[k]->StagePolaroidSprite);
    entry->SetName(stagesInArena[k]->GetName());
    entry->ShowIcon();
  }
}

void TrophyRoadInfoStages::Hide() {
  TrophyRoadInfoTab::Hide();
  for (const auto& stage : _trophyStages) {
    if (TrophyStage* s = stage.Get()) s->HideIcon();
  }
}

namespace {

// The creeps and modifiers tabs: the entities found, in order, each on its icon.
template <class Icon>
void ShowEntities(const std::vector<CatalogueEntity*>& entities, const std::vector<engine::Ref<Icon>>& icons,
                  const std::vector<std::string>* unlockedIDs, bool arenaUnlocked, const char* what) {
  // Switches off the whole set first, including icons past the number of entities that will be
  // shown now.
  for (const auto& icon : icons) {
    if (Icon* i = icon.Get()) i->Owner()->SetActive(false);
  }
  LogLeftOut(what, entities.size(), icons.size());
  // The smaller count bounds both loops below. With 4 entities and 6 icons, 4 icons are filled and
  // the last 2 stay inactive; with 8 entities and 6 icons, the last 2 entities are left out.
  const std::size_t n = std::min(entities.size(), icons.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (Icon* i = icons[k].Get()) {
      i->Owner()->SetActive(true);
      // Lowering the show flag needs an active animator, hence the activation just before. It has
      // to come ahead of the second loop, because Configure raises the flag again and the icons
      // would otherwise end up hidden.
      i->HideIcon();
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    Icon* icon = icons[k].Get();
    if (icon == nullptr) continue;
    icon->Configure(*entities[k]);
    // Entities named in the list follow the arena: unlocked if the arena is, locked if not. An
    // entity outside the list, or any entity when the list is null, gets neither call.
    if (Contains(unlockedIDs, entities[k]->id)) {
      if (arenaUnlocked) icon->SetUnlocked();
      else icon->SetLocked();
    }
  }
}

}  // namespace

// Reached from the base Initialize; binds the press handler on each creep icon that is present.
void TrophyRoadInfoCreeps::OnInitialize() {
  for (const auto& icon : icons) {
    if (TrophyRoadInfoCreepIcon* i = icon.Get()) i->Initialize();
  }
}

void TrophyRoadInfoCreeps::Show(const TrophyRoadArenaInfo& info, const std::vector<std::string>* unlockedIDs, bool arenaUnlocked) {
  TrophyRoadInfoTab::Show(info, unlockedIDs, arenaUnlocked);
  std::vector<CatalogueEntity*> creeps;
  MetagameCreepsProvider* provider = MetagameCreepsProvider::Instance();
  for (const auto& id : IdsOf(info, &backend::ArenaData::Creeps)) {
    // Unknown ids are left out here, so the pointers passed on to ShowEntities are never null and
    // can be dereferenced there without a check.
    if (CatalogueEntity* found = provider != nullptr ? provider->GetCreepById(id) : nullptr) creeps.push_back(found);
  }
  ShowEntities(creeps, icons, unlockedIDs, arenaUnlocked, "creeps");
  // Runs the vertical position from 0 to 1 whenever the tab is shown. It comes after the icons are
  // filled, so the scroll moves over the new content.
  LerpScrollValue(0, 1);
}

void TrophyRoadInfoModifiers::OnInitialize() {
  for (const auto& icon : modifierIcons) {
    if (TrophyRoadInfoIcon* i = icon.Get()) i->Initialize();
  }
}

void TrophyRoadInfoModifiers::Show(const TrophyRoadArenaInfo& info, const std::vector<std::string>* unlockedIDs, bool arenaUnlocked) {
  TrophyRoadInfoTab::Show(info, unlockedIDs, arenaUnlocked);
  std::vector<CatalogueEntity*> modifiers;
  MetagameModifiersProvider* provider = MetagameModifiersProvider::Instance();
  // The modifiers of an arena are listed under Boosters in its data, the same list OpenOn tests
  // before offering this tab.
  for (const auto& id : IdsOf(info, &backend::ArenaData::Boosters)) {
    if (CatalogueEntity* found = provider != nullptr ? provider->GetModifierById(id) : nullptr) modifiers.push_back(found);
  }
  ShowEntities(modifiers, modifierIcons, unlockedIDs, arenaUnlocked, "modifiers");
  LerpScrollValue(0, 1);
}

// --- Icon pop-up -------------------------------------------------------------------------------

void TrophyRoadIconInfoPopUp::Initialize() {
  for (const auto& stat : statsToShow) {
    if (StatInfoIcon* s = stat.Get()) s->Initialize();
  }
  // The localized texts are fetched here and reused by Configure, so Initialize must run before
  // the pop-up is first configured.
  _modifierTipText = Localization::GetLocalizedString("TROPHY_ROAD_INFO_MODIFIER_TIP");
  _creepTipText = Localization::GetLocalizedString("TROPHY_ROAD_INFO_CREEPS_TIP");
  _levelText = Localization::GetLocalizedString("XP_LEVEL_UP_BOOSTER_LVL");
  if (engine::Button* button = backgroundButton.Get()) {
    button->onClick.RemoveListener(backgroundClick_);
    backgroundClick_ = button->onClick.AddListener([this] { ClosePopUp(); });
  }
}

// Fills the pop-up for one entity. Standalone picks the larger layout decisions, namely size,
// position and close button, and is remembered because the closing signal has to carry it. A delay
// above 0 staggers the statistics.
void TrophyRoadIconInfoPopUp::Configure(float delay, const CatalogueEntity& data, bool standalone) {
  _openStandalone = standalone;
  if (engine::SceneObject* rect = backgroundRect.Get()) {
    if (const engine::SceneObject* size = (standalone ? standaloneBackground : defaultBackground).Get()) rect->rect.sizeDelta = size->rect.sizeDelta;
  }
  if (const engine::SceneObject* place = (standalone ? standalonePosition : defaultPosition).Get()) Owner()->SetPosition(place->Position());
  if (engine::Button* close = closeButton.Get()) close->Owner()->SetActive(standalone);
  // Both pictures and the level label are switched off before the branch below turns on what the
  // entity needs; the pop-up is reused, and a creep shown after a modifier would otherwise keep
  // the modifier's picture and level.
  if (engine::Image* image = modifierImage.Get()) image->Owner()->SetActive(false);
  if (TrophyRoadInfoCreepIcon* creep = creepImage.Get()) creep->Owner()->SetActive(false);
  if (DropShadowText* name = unitName.Get()) name->SetText(data.GetName());
  if (DropShadowText* level = levelText.Get()) level->Owner()->SetActive(false);
  std::string tip;
  if (data.dataType != CatalogueEntity::DataType::Modifier) {
    if (TrophyRoadInfoCreepIcon* creep = creepImage.Get()) {
      creep->Owner()->SetActive(true);
      creep->Configure(data);
      // Has to follow creep->Configure, which overwrites the icon's own unlocked flag.
      if (data.unlocked) creep->SetUnlocked();
      else creep->SetLocked();
    }
    tip = _creepTipText;
  } else {
    if (engine::Image* image = modifierImage.Get()) {
      image->Owner()->SetActive(true);
      image->sprite = data.sprite;
      image->material = data.unlocked ? std::string() : grayScaleMaterial;
    }
    tip = _modifierTipText;
    if (DropShadowText* level = levelText.Get()) {
      const auto user = backend::DataManagerBase::GetUserData();
      level->Owner()->SetActive(true);
      // The level comes from the user data and not from the entity, so it is the same for any
      // modifier. Without user data it reads 0.
      level->SetText(_levelText + " " + std::to_string(user != nullptr ? user->boosterLevel : 0));
    }
  }
  if (engine::Text* text = tipText.Get()) text->SetText(tip);
  std::string description;
  // Each key is localized and becomes one dashed line closed by a break tag, so two keys give two
  // lines and no keys give an empty description.
  for (const auto& key : data.descriptionsList) description += "- " + Localization::GetLocalizedString(key) + "<br>";
  if (engine::Text* text = unitDescription.Get()) text->SetText(description);
  for (const auto& stat : statsToShow) {
    if (StatInfoIcon* s = stat.Get()) s->Owner()->SetActive(false);
  }
  Show();
  LogLeftOut("statistics", data.creepStats.size(), statsToShow.size());
  auto stats = data.creepStats;
  for (std::size_t k = 0; k < stats.size() && k < statsToShow.size(); ++k) {
    StatInfoIcon* icon = statsToShow[k].Get();
    if (icon == nullptr) continue;
    icon->ConfigureTrophyIcon(stats[k]);
    icon->Owner()->SetActive(true);
    // The start delay grows with the index: with a delay of 0.1, the first three icons start at 0,
    // 0.1 and 0.2 seconds. A delay of 0 or less passes true as the second argument.
    icon->ShowIcon(static_cast<float>(k) * delay, delay <= 0);
  }
  // Configuring again while the previous rebuild still waits replaces it, so two of them never
  // finish on the same pop-up.
  StopRunning(rebuild_);
  rebuild_ = StartOn(*this, RebuildRoutine());
}

engine::Routine TrophyRoadIconInfoPopUp::RebuildRoutine() {
  // The wait object is a named local because its address is awaited: it lives in the coroutine
  // frame and stays valid while the routine is suspended.
  engine::WaitForEndOfFrame endOfFrame;
  co_await &endOfFrame;
  RebuildLayout();
  engine::WaitForEndOfFrame next;
  co_await &next;
  // The scroll position is set after two frame ends, when the new texts have had time to be laid
  // out; set earlier, it would refer to the old content height. Input is enabled last, once the
  // content is in place.
  if (engine::ScrollRect* s = scroll.Get()) s->SetNormalizedPosition({s->NormalizedPosition().x, 1});
  if (engine::CanvasGroup* group = popUpCanvasGroup.Get()) {
    group->interactable = true;
    group->blocksRaycasts = true;
  }
}

void TrophyRoadIconInfoPopUp::RebuildLayout() {
  // Layout groups lay out on the next presenter pass; nothing to force here.
}

// Passes on how the pop-up was opened, so that the view knows whether to switch itself off.
void TrophyRoadIconInfoPopUp::OnClosedPopUp() { MetagameEvents::Instance()->EventIconInfoClosed.Emit(_openStandalone); }

// --- Basic view --------------------------------------------------------------------------------

std::function<std::optional<TrophyRoadArenaInfo>(TrophyRoadArenaContainer*)>& TrophyRoadBasicInfoView::BlockInfo() {
  // One reader shared by all views. It is returned by reference so that other code can install it;
  // while it is empty, pressing a block ends in the warning in OpenInfo.
  static std::function<std::optional<TrophyRoadArenaInfo>(TrophyRoadArenaContainer*)> reader;
  return reader;
}

void TrophyRoadBasicInfoView::Initialize() {
  if (engine::Button* close = _closeButton.Get()) {
    close->onClick.RemoveListener(closeClick_);
    closeClick_ = close->onClick.AddListener([this] { CloseCardView(); });
  }
  if (engine::Button* out = _outBoundsCloseButton.Get()) {
    out->onClick.RemoveListener(outClick_);
    outClick_ = out->onClick.AddListener([this] { CloseCardView(); });
  }
  SubscribeToEvents();
  // Initialisation ends in the closed state through the same path as a real closing, so listeners
  // of EventTrophyInfoClosed are also signalled at this point.
  SetState(State::Closed);
}

void TrophyRoadBasicInfoView::SubscribeToEvents() {
  auto& signal = MetagameEvents::Instance()->EventBasicInfoArenaPressed;
  const auto handler = Signal<TrophyRoadArenaContainer*>::Bind<TrophyRoadBasicInfoView>(this, &TrophyRoadBasicInfoView::OpenInfo);
  // Disconnecting an equal handler first keeps one connection however often this is called.
  signal.Disconnect(handler);
  signal.Connect(handler);
}

void TrophyRoadBasicInfoView::Unsubscribe() {
  MetagameEvents::Instance()->EventBasicInfoArenaPressed.Disconnect(
      Signal<TrophyRoadArenaContainer*>::Bind<TrophyRoadBasicInfoView>(this, &TrophyRoadBasicInfoView::OpenInfo));
}

void TrophyRoadBasicInfoView::OnDestroy() {
  // The bound handler refers to this view, so it must be gone before the object is; a later press
  // would otherwise call into a destroyed view.
  Unsubscribe();
  StopRunning(routine_);
}

void TrophyRoadBasicInfoView::EnableCanvasGroup(engine::CanvasGroup* group, bool value) { SetGroup(group, value); }

void TrophyRoadBasicInfoView::OpenInfo(TrophyRoadArenaContainer* block) {
  const auto& reader = BlockInfo();
  std::optional<TrophyRoadArenaInfo> info = reader ? reader(block) : std::nullopt;
  // Without arena data the view is left exactly as it was, open or closed.
  if (!info) {
    engine::Logger::LogWarning("Trophy road info: no arena data for the pressed block");
    return;
  }
  OpenOn(*info);
}

void TrophyRoadBasicInfoView::OpenInfoFor(const TrophyRoadArenaInfo& info) { OpenOn(info); }

void TrophyRoadBasicInfoView::OpenOn(const TrophyRoadArenaInfo& info) {
  // Stored first, because ConfigureInfo reads _arena and not the argument.
  _arena = info;
  ConfigureInfo();
  SetState(State::Open);
}

void TrophyRoadBasicInfoView::ConfigureInfo() {
  if (DropShadowText* name = _arenaName.Get()) name->SetText(_arena.name);
  if (DropShadowText* value = _arenaValue.Get()) value->SetText(_arena.displayNumber);
  if (DropShadowText* description = _arenaDescription.Get(); description != nullptr && _arena.description) {
    description->SetText(*_arena.description);
  }
}

// The closing steps shared by both views. It does not emit the closed signal; each SetState does
// that afterwards, when its own closing work is done.
void TrophyRoadBasicInfoView::SetClosedCommon() {
  _State = State::Closed;
  if (engine::Button* out = _outBoundsCloseButton.Get(); out != nullptr && out->targetGraphic.Get() != nullptr) {
    // The graphic behind the outer button must stop taking raycasts, or it would keep catching
    // presses around a panel that is no longer visible.
    out->targetGraphic->raycastTarget = false;
  }
  EnableCanvasGroup(_canvasGroup.Get(), false);
  EnableCanvasGroup(_panelCanvasGroup.Get(), false);
  if (engine::ParticleSystem* ps = _backgroundPS.Get()) ps->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
}

void TrophyRoadBasicInfoView::SetState(State state) {
  if (state == State::Closed) {
    SetClosedCommon();
    MetagameEvents::Instance()->EventTrophyInfoClosed.Emit();
    return;
  }
  _State = State::Open;
  EnableCanvasGroup(_canvasGroup.Get(), true);
  EnableCanvasGroup(_panelCanvasGroup.Get(), true);
  if (engine::Button* out = _outBoundsCloseButton.Get(); out != nullptr && out->targetGraphic.Get() != nullptr) {
    out->targetGraphic->raycastTarget = true;
  }
  // A closing animation may still be running. Left alone, it would reach its end and close the
  // view that has just been opened.
  StopRunning(routine_);
  routine_ = StartOn(*this, OpenRoutine());
}

engine::Routine TrophyRoadBasicInfoView::OpenRoutine() {
  if (engine::ParticleSystem* ps = _backgroundPS.Get()) ps->Play(true);
  if (engine::CanvasGroup* group = _canvasGroup.Get()) group->alpha = 1;
  const engine::Vector3 start{openCardInfoStartScale, openCardInfoStartScale, openCardInfoStartScale};
  float elapsed = 0;
  float t = 0;
  while (t <= 1) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, timeToOpenInfo);
    // The last step has t above 1; the cap makes it land on the end of the curve instead of
    // running past it.
    const float c = std::min(t, 1.0f);
    Owner()->localScale = {Mathfx::Berp(start.x, cardInfoScale.x, c), Mathfx::Berp(start.y, cardInfoScale.y, c),
                           Mathfx::Berp(start.z, cardInfoScale.z, c)};
    co_await nullptr;
  }
  Owner()->localScale = cardInfoScale;
  // Drops the handle of the finished routine, so that a later StopRunning does not act on it.
  routine_ = {};
}

void TrophyRoadBasicInfoView::CloseCardView() {
  StopRunning(routine_);
  routine_ = StartOn(*this, CloseRoutine());
  // If no routine could be started, the end state of the closing animation is applied at once, so
  // the view still closes.
  if (!routine_) {
    Owner()->localScale = {1, 1, 1};
    SetState(State::Closed);
  }
}

engine::Routine TrophyRoadBasicInfoView::CloseRoutine() {
  if (engine::ParticleSystem* ps = _backgroundPS.Get()) ps->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
  const engine::Vector3 from = cardInfoScale;
  float elapsed = 0;
  float t = 0;
  while (t <= 1) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, timeToClose);
    const float c = std::clamp(t, 0.0f, 1.0f);
    // Shrinks from cardInfoScale towards 0.95 while fading out. From a scale of 1 and halfway
    // through, c is 0.5, the scale 0.975 and the alpha 0.5.
    Owner()->localScale = {from.x + (0.95f - from.x) * c, from.y + (0.95f - from.y) * c, from.z + (0.95f - from.z) * c};
    if (engine::CanvasGroup* group = _canvasGroup.Get()) group->alpha = 1 - c;
    co_await nullptr;
  }
  Owner()->localScale = {1, 1, 1};
  // Cleared before the state change, because that emits the closed signal. A listener that reopens
  // the view would otherwise stop the routine still running here, and clearing afterwards would
  // lose the handle of the new opening.
  routine_ = {};
  SetState(State::Closed);
}

// --- Information view --------------------------------------------------------------------------

void TrophyRoadInfoView::Initialize() {
  if (TrophyRoadInfoStages* stages = stagesTab.Get()) stages->Initialize([this] { OnStageTabPressed(); });
  if (TrophyRoadInfoTab* creeps = creepsTab.Get()) creeps->Initialize([this] { OnCreepsTabPressed(); });
  if (TrophyRoadInfoTab* modifiers = modifiersTab.Get()) modifiers->Initialize([this] { OnModifiersTabPressed(); });
  if (TrophyRoadIconInfoPopUp* popUp = infoPopUp.Get()) popUp->Initialize();
  // The creeps and modifiers content is initialised without an action. If it is the same object as
  // its tab above, the handler bound there survives; if not, its own tab icon merely gets the
  // press animation.
  if (TrophyRoadInfoCreeps* creeps = creepsView.Get()) creeps->Initialize(nullptr);
  if (TrophyRoadInfoModifiers* modifiers = modifiersView.Get()) modifiers->Initialize(nullptr);
  // Comes last because it connects the signals and closes the view, by which time the tabs and the
  // pop-up have been set up.
  TrophyRoadBasicInfoView::Initialize();
}

void TrophyRoadInfoView::SubscribeToEvents() {
  MetagameEvents* hub = MetagameEvents::Instance();
  // Makes repeated subscription harmless, as all three handlers are removed before they are
  // connected again.
  Unsubscribe();
  hub->EventInfoArenaPressed.Connect(Signal<TrophyRoadArenaContainer*>::Bind<TrophyRoadInfoView>(this, &TrophyRoadInfoView::OpenInfo));
  hub->EventCreepIconDataPressed.Connect(
      Signal<MetagameGenericEntityData*, bool>::Bind<TrophyRoadInfoView>(this, &TrophyRoadInfoView::InfoIconClicked));
  hub->EventIconInfoClosed.Connect(Signal<bool>::Bind<TrophyRoadInfoView>(this, &TrophyRoadInfoView::IconInfoClosed));
}

void TrophyRoadInfoView::Unsubscribe() {
  MetagameEvents* hub = MetagameEvents::Instance();
  hub->EventInfoArenaPressed.Disconnect(Signal<TrophyRoadArenaContainer*>::Bind<TrophyRoadInfoView>(this, &TrophyRoadInfoView::OpenInfo));
  hub->EventCreepIconDataPressed.Disconnect(
      Signal<MetagameGenericEntityData*, bool>::Bind<TrophyRoadInfoView>(this, &TrophyRoadInfoView::InfoIconClicked));
  hub->EventIconInfoClosed.Disconnect(Signal<bool>::Bind<TrophyRoadInfoView>(this, &TrophyRoadInfoView::IconInfoClosed));
}

void TrophyRoadInfoView::OpenInfo(TrophyRoadArenaContainer* block) { TrophyRoadBasicInfoView::OpenInfo(block); }

void TrophyRoadInfoView::OpenOn(const TrophyRoadArenaInfo& info) {
  _arena = info;
  ConfigureInfo();
  SetState(State::Open);
  // Must follow the assignment of _arena, which the tabs are filled from. Opening starts on the
  // stages, whichever tab was shown last.
  SetTabState(TabState::Stages);
  const auto& boosters = IdsOf(_arena, &backend::ArenaData::Boosters);
  // A list whose first id is empty counts as having no modifiers, just like an empty list. The
  // check comes after SetState because that shows all three tabs, and the modifiers tab has to be
  // hidden again here.
  const bool hasModifiers = !boosters.empty() && !boosters.front().empty();
  if (TrophyRoadInfoTab* modifiers = modifiersTab.Get()) {
    if (hasModifiers) modifiers->ShowTab(false);
    else modifiers->HideTab();
  }
}

void TrophyRoadInfoView::SetState(State state) {
  // The order matters: index 0, the stages tab, is the one drawn as selected on opening, matching
  // the tab OpenOn switches to.
  TrophyRoadInfoTab* tabs[] = {stagesTab.Get(), creepsTab.Get(), modifiersTab.Get()};
  if (state == State::Closed) {
    SetClosedCommon();
    for (TrophyRoadInfoTab* tab : tabs) {
      if (tab != nullptr) tab->HideTab();
    }
    MetagameEvents::Instance()->EventTrophyInfoClosed.Emit();
    // Deactivation comes last, after the tabs are hidden and the listeners told. The view still
    // receives its signals while inactive, which is how a press can bring it back.
    Owner()->SetActive(false);
    return;
  }
  // The object is activated before the opening routine is started on it further down.
  Owner()->SetActive(true);
  _State = State::Open;
  EnableCanvasGroup(_canvasGroup.Get(), true);
  EnableCanvasGroup(_panelCanvasGroup.Get(), true);
  for (std::size_t k = 0; k < 3; ++k) {
    if (tabs[k] != nullptr) tabs[k]->ShowTab(k == 0);
  }
  if (engine::Button* out = _outBoundsCloseButton.Get(); out != nullptr && out->targetGraphic.Get() != nullptr) {
    out->targetGraphic->raycastTarget = true;
  }
  StopRunning(routine_);
  routine_ = StartOn(*this, OpenRoutine());
}

// Shows the content of one tab and hides the other two, from the _arena already stored. Stages
// pass no unlock list, while creeps and modifiers pass the ids whose look depends on the arena
// being unlocked.
void TrophyRoadInfoView::SetTabState(TabState tab) {
  _tabState = tab;
  TrophyRoadInfoTab* stages = stagesTab.Get();
  TrophyRoadInfoCreeps* creeps = creepsView.Get();
  TrophyRoadInfoModifiers* modifiers = modifiersView.Get();
  if (tab == TabState::Stages && stages != nullptr) stages->Show(_arena, nullptr, _arena.isArenaUnlocked);
  else if (stages != nullptr) stages->Hide();
  if (tab == TabState::Creeps && creeps != nullptr) creeps->Show(_arena, &_arena.creepsToUnlock, _arena.isArenaUnlocked);
  else if (creeps != nullptr) creeps->Hide();
  if (tab == TabState::Modifiers && modifiers != nullptr) modifiers->Show(_arena, &_arena.modifiersToUnlock, _arena.isArenaUnlocked);
  else if (modifiers != nullptr) modifiers->Hide();
}

void TrophyRoadInfoView::InfoIconClicked(MetagameGenericEntityData* data, bool standalone) {
  if (data == nullptr) return;
  // A standalone icon can be pressed while this view is closed and inactive, and the pop-up needs
  // the object active to appear.
  Owner()->SetActive(true);
  if (engine::CanvasGroup* panel = _panelCanvasGroup.Get()) {
    // The panel stays visible but takes no input while the pop-up is open; IconInfoClosed gives it
    // back.
    panel->interactable = false;
    panel->blocksRaycasts = false;
  }
  if (TrophyRoadIconInfoPopUp* popUp = infoPopUp.Get()) popUp->Configure(0.1f, *data, standalone);
  Owner()->localScale = {1, 1, 1};
}

void TrophyRoadInfoView::IconInfoClosed(bool standalone) {
  if (engine::CanvasGroup* panel = _panelCanvasGroup.Get()) {
    panel->interactable = true;
    panel->blocksRaycasts = true;
  }
  // A standalone pop-up activated this object just for itself, so it is switched off again.
  // Otherwise the information view stays open underneath.
  if (standalone) Owner()->SetActive(false);
}

void TrophyRoadInfoView::Deinitialize() { StopRunning(routine_); }

// The first record of the given type wins, so a later duplicate has no effect. An unknown type
// gives nullopt, which a caller can tell apart from a record whose background is empty.
std::optional<std::string> TrophyRoadAssetsProvider::GetArenaPrizeSlotBg(std::int32_t arenaType) const {
  for (const auto& record : arenaTypeAssets) {
    if (record.type == arenaType) return record.arenaPrizeSlotBackground;
  }
  return std::nullopt;
}

}  // namespace client::metagame
