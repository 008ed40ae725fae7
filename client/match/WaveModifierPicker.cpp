/*
 * Lets the local player pick one wave modifier before a countdown ends, and sends the pick to the
 * simulation. StartShowingOptions takes the input lock and reads the offered options from the
 * frame; animation events then open them one by one and start the countdown. A click or the
 * timeout goes through the option's Pick to the picker, which stores the choice and closes. Only
 * when the closing has ended is the choice emitted through ClientEvents, where WaveModifierSystem
 * turns it into a command; the lock is then released and the picker deactivated. Several steps can
 * run synchronously inside one another, so the order of state changes matters throughout.
 */
#include "client/match/WaveModifierPicker.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "client/localization/Localization.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/MatchCommands.h"
#include "client/match/ViewLooks.h"
#include "client/ui/UiSound.h"
#include "platform/engine/Engine.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Commands.h"
#include "simulation/rules/FrameRulesOperations.h"

namespace client {

namespace {

constexpr const char* WrongTrigger = "Wrong";
constexpr const char* OpenBool = "Open";

// An unset reference is skipped, so a layout may leave out any of its texts.
void SetText(const engine::Ref<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.Get()) t->SetText(std::move(value));
}

void SetColor(const engine::Ref<engine::Text>& text, engine::Color color) {
  if (engine::Text* t = text.Get()) t->color = color;
}

// Plays the state when the animator has it.
void PlayState(engine::Animator& animator, const char* state) {
  if (animator.HasState(state)) animator.Play(state);
}

// A negative index means there is no local player, and is caught before it is made into a
// PlayerIndex.
const sim::Player* LocalPlayerOf(const sim::Frame& frame) {
  if (Entities::LocalPlayer < 0) return nullptr;
  return sim::rules::PlayerOf(frame, lockstep::PlayerIndex::FromIndex(Entities::LocalPlayer));
}

}  // namespace

// Levels count from 1 and are clamped to the list: with three descriptions level 1 gives the
// first, level 5 the third and level 0 the first. The empty list must leave early, since
// std::clamp with an upper bound of -1 is undefined.
std::optional<std::string> WaveModifierDescriptionAt(const std::vector<std::string>& descriptions, std::int32_t level) {
  if (descriptions.empty()) return std::nullopt;
  const std::int32_t last = static_cast<std::int32_t>(descriptions.size()) - 1;
  return descriptions[static_cast<std::size_t>(std::clamp(level - 1, 0, last))];
}

// Takes two hops, from the modifier's wrapper to its HudData reference and on to that asset's
// wrapper. ViewLooks fills the reference from its "hudDataOf" table. The result belongs to the
// wrappers kept by ViewAssets, so use it at once and do not store it.
const sim::authoring::HudDataSettingsAsset* WaveModifierHudData(const sim::Frame& frame, sim::AssetRefWaveModifierSettings settings) {
  if (!settings.IsValid()) return nullptr;
  const sim::authoring::EngineAssetDatabase& database = ViewAssets::For(frame.Assets());
  const auto* modifier = sim::authoring::WaveModifierSettingsAssetExts::GetEngineAsset(frame.Assets().Find(settings.Id), database);
  if (modifier == nullptr || !modifier->HudData.IsValid()) return nullptr;
  return sim::authoring::HudDataSettingsAssetExts::GetEngineAsset(frame.Assets().Find(modifier->HudData.Id), database);
}

// ---------------------------------------------------------------- WaveModifierOptionView

void WaveModifierOptionView::Awake() {
  // Configure and Show call this too, so it must work once and before either goes on. A later run
  // could capture the disabled material that Show puts on the icon and keep it as the default.
  if (awoken_) return;
  awoken_ = true;
  if (const engine::Image* image = icon.Get()) defaultMaterial_ = image->material;
  BindButton();
}

// Moves the click listener to the current button. Calling it again for the same button changes
// nothing, so one click never picks twice.
void WaveModifierOptionView::BindButton() {
  engine::Button* b = button.Get();
  if (b == boundButton_.Get()) return;
  if (engine::Button* old = boundButton_.Get()) old->onClick.RemoveListener(clickListener_);
  boundButton_ = b;
  if (b != nullptr) clickListener_ = b->onClick.AddListener([this] { OnOptionSelected(); });
}

void WaveModifierOptionView::Configure(Selected callback, std::int32_t goldLevel, std::int32_t maxLevel) {
  Awake();
  optionSelectedCallback_ = std::move(callback);
  _goldLevel = goldLevel;
  _maxLevel = maxLevel;
}

void WaveModifierOptionView::Show(const sim::WaveModifierInfo& info, sim::EWaveModifierType type, std::int32_t gold) {
  Awake();
  // Stored before the HUD data is shown, because ShowHudData chooses the description by
  // modifier_.Level.
  modifier_ = info;
  if (const sim::Frame* frame = Frame()) {
    if (const auto* hud = WaveModifierHudData(*frame, info.Settings)) ShowHudData(*hud);
  }
  _isSelected = false;
  const std::int32_t level = info.Level;
  const bool priced = level >= _goldLevel;
  SetText(levelText, fmt::format("{0}", level));
  if (engine::SceneObject* container = goldContainer.Get()) container->SetActive(priced);
  SetText(goldText, fmt::format("{0}", info.GoldCost));

  // Below the gold level the title's colour tells attack from defence; from that level on the
  // default colour replaces it. With a gold level of 3, level 2 is coloured by type and level 3 is
  // not.
  if (level < _goldLevel) {
    if (type == sim::EWaveModifierType::Attack) SetColor(title, attackColor);
    if (type == sim::EWaveModifierType::Defense) SetColor(title, defenseColor);
  }
  if (priced) {
    SetColor(title, defaultColor);
    SetColor(levelText, defaultColor);
  } else {
    SetColor(levelText, normalColor);
  }

  // Only the level the price starts at is shown unaffordable; dearer levels fail on the click.
  shownUnavailable_ = level > _maxLevel || (level == _goldLevel && gold < info.GoldCost);
  // The default material has to be put back explicitly, as the same view is shown again for later
  // selections.
  if (engine::Image* image = icon.Get()) image->material = shownUnavailable_ ? disabledMaterial : defaultMaterial_;
  // Two independent reasons can disable the button. shownUnavailable_ is remembered so that
  // lifting the block later does not enable an unavailable option.
  if (engine::Button* b = button.Get()) b->interactable = !shownUnavailable_ && !_waveModifierBlocked;
}

// Descriptions holds localisation keys, one per level. When the list is empty the text already on
// screen stays.
void WaveModifierOptionView::ShowHudData(const sim::authoring::HudDataSettingsAsset& hud) {
  if (engine::Image* image = icon.Get()) image->sprite = hud.Sprite;
  SetText(title, hud.GetName());
  if (const auto text = WaveModifierDescriptionAt(hud.Descriptions, modifier_.Level)) {
    SetText(description, Localization::GetLocalizedString(*text));
  }
}

void WaveModifierOptionView::Open(std::function<void()> revealed) {
  _inputDisabled = false;
  if (engine::Animator* a = animator.Get()) {
    // Clears a trigger left from an earlier refused click, which could otherwise play on the
    // option as it opens.
    a->ResetTrigger(WrongTrigger);
    PlayState(*a, "Open");
    a->SetBool(OpenBool, true);
  }
  _onRevealedAction = std::move(revealed);
}

// Can run twice for one pick: on a timeout the picker's callback closes with random false, and
// SelectOptionAndClose then closes with random true. The second call replaces "Selected" with
// "RandomSelected".
void WaveModifierOptionView::Close(bool random) {
  _inputDisabled = true;
  if (engine::Animator* a = animator.Get()) {
    a->ResetTrigger(WrongTrigger);
    // States are played only on an active animator, but the bool below is set either way.
    if (a->IsActiveAndEnabled()) {
      if (_isSelected) {
        PlayState(*a, random ? "RandomSelected" : "Selected");
      } else {
        PlayState(*a, random ? "RandomClose" : "Close");
      }
    }
    a->SetBool(OpenBool, false);
  }
  // The shuffle stops with the option.
  if (engine::Animator* roulette = rouletteAnimation.Get()) roulette->SetBool("shuffle" + std::to_string(optionIndex), false);
}

void WaveModifierOptionView::StartRouletteAnimation() {
  // The animator has one bool per option, named by its index: optionIndex 2 sets "shuffle2". Close
  // must build the same name to stop it.
  if (engine::Animator* roulette = rouletteAnimation.Get()) roulette->SetBool("shuffle" + std::to_string(optionIndex), true);
}

// Clicks count only between Open and Close. A refused one plays the "Wrong" reaction and leaves
// the option open for another try.
void WaveModifierOptionView::OnOptionSelected() {
  if (_inputDisabled) return;
  if (!CanBeSelected()) {
    if (engine::Animator* a = animator.Get()) a->SetTrigger(WrongTrigger);
    return;
  }
  Pick();
}

// Checks nothing itself; both the click and the timeout ask CanBeSelected first. _isSelected is
// set before the callback because the callback closes the options, and Close reads it to choose
// the animation.
void WaveModifierOptionView::Pick() {
  _isSelected = true;
  if (optionSelectedCallback_) optionSelectedCallback_(modifier_);
}

// Reads the gold from the current frame, not the amount passed to Show, so gold gained or spent
// since then counts. With a gold level of 3, a cost of 50 and 30 gold, level 2 passes and level 3
// fails. A level above the maximum fails whatever the gold, as does having no frame or player.
bool WaveModifierOptionView::CanBeSelected() const {
  const sim::Frame* frame = Frame();
  const sim::Player* player = frame == nullptr ? nullptr : LocalPlayerOf(*frame);
  if (player == nullptr) return false;
  const std::int32_t level = modifier_.Level;
  return (level < _goldLevel || player->Gold >= modifier_.GoldCost) && level <= _maxLevel;
}

void WaveModifierOptionView::OnRevealedBooster() {
  if (_onRevealedAction) _onRevealedAction();
}

void WaveModifierOptionView::PlayRevealedSFX() { UiSound::Play("Roulette_Selection"); }

void WaveModifierOptionView::SetStateWaveModifiersBlocked(bool blocked) {
  _waveModifierBlocked = blocked;
  if (engine::Button* b = button.Get()) b->interactable = !shownUnavailable_ && !blocked;
}

void WaveModifierOptionView::OnAnimationEvent(const std::string& function) {
  if (function == "OnRevealedBooster") {
    OnRevealedBooster();
  } else if (function == "PlayRevealedSFX") {
    PlayRevealedSFX();
  }
}

// ---------------------------------------------------------------- WaveModifierPickerView

WaveModifierPickerView::~WaveModifierPickerView() { UserInputLock::Release(this); }

// A picker destroyed in mid-selection would otherwise go on holding the lock it requested in
// StartShowingOptions.
void WaveModifierPickerView::OnDestroy() { UserInputLock::Release(this); }

void WaveModifierPickerView::Awake() {
  if (engine::SceneObject* shade = tutorialShade.Get()) shade->SetActive(false);
  if (engine::SceneObject* hand = tutorialHand.Get()) hand->SetActive(false);
}

// Gives null both for an index past the list and for an unset reference, so callers need one
// check.
WaveModifierOptionView* WaveModifierPickerView::OptionAt(std::size_t index) const {
  return index < optionViews.size() ? optionViews[index].Get() : nullptr;
}

void WaveModifierPickerView::StartShowingOptions() {
  UserInputLock::Request(this);
  // The last countdown may have left the bar at width 0.
  if (engine::Image* fill = timerFill.Get()) fill->Owner()->localScale = {1, 1, 1};
  Owner()->SetActive(true);
  _state = WaveModifierSelectionState::Idle;

  const sim::Frame* frame = Frame();
  if (const sim::GameplaySettings* settings = frame == nullptr ? nullptr : sim::rules::GameplaySettingsOf(*frame)) {
    const sim::WaveModifiersDefaultSettings& defaults = settings->WaveModifiersSettings;
    for (const auto& ref : optionViews) {
      if (WaveModifierOptionView* view = ref.Get()) {
        view->Configure([this](const sim::WaveModifierInfo& info) { OnOptionSelected(info); }, defaults.GoldLevel, defaults.MaxLevel);
      }
    }
  }

  // Option 0 is a pick too: an applied pick has its settings.
  _selectedModifier.reset();
  const auto* manager = frame == nullptr ? nullptr : frame->Entities().TryGet<sim::WaveModifierManager>(Entities::LocalPlayerEntity);
  if (manager != nullptr && manager->CurrentWaveModifierOptions.Selected.Settings.IsValid()) {
    _selectedModifier = manager->CurrentWaveModifierOptions.Selected;
  }
  // If the frame already holds an applied pick, as after joining a running match, this goes
  // straight to Completed and closes without showing options.
  TryShowNextOptions();
}

// Called at the start and again after each emitted pick. A stored pick ends the selection;
// otherwise the options are shown. If the frame, gameplay, manager or player is missing, the state
// stays Idle, which OnCloseCompleted also treats as finished.
bool WaveModifierPickerView::TryShowNextOptions() {
  _state = WaveModifierSelectionState::Idle;
  if (_selectedModifier) {
    _state = WaveModifierSelectionState::Completed;
    Close(false);
    return false;
  }
  const sim::Frame* frame = Frame();
  const sim::Gameplay* gameplay = GetGameplay();
  if (frame == nullptr || gameplay == nullptr) return false;
  const auto* manager = frame->Entities().TryGet<sim::WaveModifierManager>(Entities::LocalPlayerEntity);
  const sim::Player* player = LocalPlayerOf(*frame);
  if (manager == nullptr || player == nullptr) return false;
  _state = WaveModifierSelectionState::SelectingAttackModifier;
  _currentGold = player->Gold;
  const sim::WaveModifierOptions& options = manager->CurrentWaveModifierOptions;
  lockstep::FrameListView<sim::WaveModifierInfo> list;
  // A list that cannot be viewed counts as empty, which hides every option.
  if (!frame->Heap().TryView(options.List, list)) list = {};
  // The selection gets half of the state's time: a StateTime of 10 allows 5 seconds.
  ShowOptions(list, gameplay->StateTime.ToFloat() * 0.5f, sim::EWaveModifierType::Attack, options.RandomOption);
  return true;
}

void WaveModifierPickerView::ShowOptions(lockstep::FrameListView<sim::WaveModifierInfo> options, float seconds,
                                         sim::EWaveModifierType type, std::int32_t randomOption) {
  Owner()->SetActive(true);
  SetPanel(true, false);
  _randomOption = randomOption;
  if (engine::SceneObject* attack = titleAttack.Get()) attack->SetActive(type == sim::EWaveModifierType::Attack);
  for (std::size_t i = 0; i < optionViews.size(); ++i) {
    WaveModifierOptionView* view = optionViews[i].Get();
    if (view == nullptr) continue;
    // Views beyond the offered options are hidden: two options and three views leave the third
    // inactive.
    const bool shown = static_cast<std::int32_t>(i) < options.Count();
    view->Owner()->SetActive(shown);
    if (shown) view->Show(options[static_cast<std::int32_t>(i)], type, _currentGold);
  }
  _totalSeconds = _remainingSeconds = seconds;
  if (engine::Image* fill = timerFill.Get()) fill->sprite = attackFillBar;
  // The bar waits until the third option opens; until then Update may take time off but neither
  // moves the bar nor times out.
  _startCount = false;
}

// The picker's timing begins from the option's reveal event, through the action handed over here.
void WaveModifierPickerView::OpenOption(std::size_t index) {
  if (WaveModifierOptionView* view = OptionAt(index)) view->Open([this] { StartCountingPickingTime(); });
}

void WaveModifierPickerView::OpenOption1() {
  OpenOption(0);
  UiSound::Play("Roulette_Spin");
}

void WaveModifierPickerView::OpenOption2() { OpenOption(1); }

void WaveModifierPickerView::OpenOption3() {
  OpenOption(2);
  _startCount = true;
  // Takes the time still left as the new whole, so the bar starts full. If 1 of 5 seconds has
  // gone, the total becomes 4 and the scale 4 / 4.
  _totalSeconds = _remainingSeconds;
  for (const auto& ref : optionViews) {
    if (WaveModifierOptionView* view = ref.Get()) view->StartRouletteAnimation();
  }
}

// Runs on unscaled time, so the game's time scale does not stretch the countdown. The bar shows
// the share left: 1 second of 4 gives a width of 0.25. At zero the option chosen in advance,
// _randomOption, is taken.
void WaveModifierPickerView::Update() {
  if (!_isSelectingOption || _blockPicker) return;
  _remainingSeconds -= engine::Engine::Get().GetTime().UnscaledDeltaTime();
  if (!_startCount) return;
  engine::Image* fill = timerFill.Get();
  if (_remainingSeconds > 0) {
    if (fill != nullptr && _totalSeconds > 0) fill->Owner()->localScale.x = _remainingSeconds / _totalSeconds;
    return;
  }
  if (fill != nullptr) fill->Owner()->localScale = {0, 1, 1};
  SelectOptionAndClose(_randomOption);
}

void WaveModifierPickerView::OnOptionSelected(const sim::WaveModifierInfo& info) {
  // Stored before closing, because without a closing animation Close reaches OnCloseCompleted
  // within this very call, and that reads the pick.
  if (_state == WaveModifierSelectionState::SelectingAttackModifier) _selectedModifier = info;
  Close(false);
}

void WaveModifierPickerView::SelectOptionAndClose(std::int32_t position) {
  if (position >= 0 && static_cast<std::size_t>(position) < optionViews.size()) {
    // Stops the countdown first, so that Update does not time out again while the panel is
    // closing.
    _isSelectingOption = false;
    WaveModifierOptionView* view = OptionAt(static_cast<std::size_t>(position));
    if (view != nullptr && view->CanBeSelected()) view->Pick();
    // The pick above has already begun the plain closing through the callback; this switches it to
    // the random one. If nothing could be picked, it is this call that closes the panel.
    SetPanel(false, true);
  }
  CloseAllOptions(true);
}

// Ends the selection from outside. It prefers the pick the simulation has applied, using its Id as
// the option's position, and falls back to the option chosen in advance.
void WaveModifierPickerView::CloseOptions() {
  const sim::Frame* frame = Frame();
  const auto* manager = frame == nullptr ? nullptr : frame->Entities().TryGet<sim::WaveModifierManager>(Entities::LocalPlayerEntity);
  const bool applied = manager != nullptr && manager->CurrentWaveModifierOptions.Selected.Settings.IsValid();
  SelectOptionAndClose(applied ? manager->CurrentWaveModifierOptions.Selected.Id : _randomOption);
}

void WaveModifierPickerView::Close(bool random) {
  // The options go first: SetPanel can finish the closing at once and deactivate the object, after
  // which they could no longer animate.
  CloseAllOptions(false);
  SetPanel(false, random);
}

void WaveModifierPickerView::CloseAllOptions(bool random) {
  for (const auto& ref : optionViews) {
    if (WaveModifierOptionView* view = ref.Get()) view->Close(random);
  }
}

void WaveModifierPickerView::SetPanel(bool show, bool random) {
  engine::Animator* panel = animator.Get();
  if (panel != nullptr) {
    panel->SetBool("Show", show);
    panel->SetBool("Random", random);
  }
  if (show) {
    panelOpen_ = true;
    if (panel != nullptr) PlayState(*panel, "Open");
    return;
  }
  const char* closing = random ? "RandomClose" : "Close";
  const bool animated = panel != nullptr && panel->IsActiveAndEnabled() && panel->HasState(closing);
  // Looks at the animator as well as panelOpen_, because a timeout asks for a second closing after
  // the first has cleared the flag.
  const bool wasClosing = panel != nullptr && panel->IsPlaying() && (panel->CurrentState() == "Close" || panel->CurrentState() == "RandomClose");
  if (animated && (panelOpen_ || wasClosing)) {
    // A closing already under way is replaced by the other kind but not restarted by its own.
    // "Close" followed by "RandomClose" switches; "Close" followed by "Close" plays on.
    if (panel->CurrentState() != closing || panelOpen_) panel->Play(closing);
    panelOpen_ = false;
    return;
  }
  panelOpen_ = false;
  // Nothing to animate (a panel never opened for this selection, or no closing state): the
  // closing ends now, unless it is that end which closes again.
  if (!completing_ && IsActiveAndEnabled()) OnCloseCompleted();
}

// Reached from the closing animation's event, or directly from SetPanel when there is nothing to
// animate. completing_ guards against recursion, since TryShowNextOptions below closes again and
// could come back here through SetPanel.
void WaveModifierPickerView::OnCloseCompleted() {
  completing_ = true;
  if (_state == WaveModifierSelectionState::SelectingAttackModifier) {
    // A closing without a pick sends nothing. The flag is cleared so that a later closing can
    // still complete.
    if (!_selectedModifier) {
      completing_ = false;
      return;
    }
    // A copy, so that listeners which change the picker cannot alter the value being worked with.
    const sim::WaveModifierInfo picked = *_selectedModifier;
    if (ClientEvents* events = ClientEvents::Instance()) events->EventWaveModifierSelect.Emit(picked);
    _currentGold -= picked.GoldCost;
    // With the pick stored this moves the state to Completed, so the block below runs within the
    // same call.
    TryShowNextOptions();
  }
  if (_state == WaveModifierSelectionState::Idle || _state == WaveModifierSelectionState::Completed) {
    // The lock is released and the picker deactivated before the event, so listeners find the
    // selection fully over and may start something new.
    UserInputLock::Release(this);
    _isSelectingOption = false;
    Owner()->SetActive(false);
    if (ClientEvents* events = ClientEvents::Instance()) events->EventWaveModifierSelectionCompleted.Emit();
  }
  completing_ = false;
}

void WaveModifierPickerView::ShowTutorialHand() {
  if (engine::SceneObject* hand = tutorialHand.Get()) hand->SetActive(true);
  if (engine::SceneObject* shade = tutorialShade.Get()) shade->SetActive(true);
}

void WaveModifierPickerView::HideTutorialHand() {
  if (engine::SceneObject* hand = tutorialHand.Get()) hand->SetActive(false);
  if (engine::SceneObject* shade = tutorialShade.Get()) shade->SetActive(false);
}

// The panel's animation sets the pace by these names. "OpenOption3" must come last, as it starts
// the visible countdown; other names are ignored.
void WaveModifierPickerView::OnAnimationEvent(const std::string& function) {
  if (function == "OpenOption1") {
    OpenOption1();
  } else if (function == "OpenOption2") {
    OpenOption2();
  } else if (function == "OpenOption3") {
    OpenOption3();
  } else if (function == "OnCloseCompleted") {
    OnCloseCompleted();
  }
}

// ---------------------------------------------------------------- WaveModifierSystem

namespace Systems {

// The signal holds a binding to this object, which must not outlive it. After an earlier OnDisable
// this does nothing.
WaveModifierSystem::~WaveModifierSystem() { OnDisable(); }

void WaveModifierSystem::OnEnable() {
  if (subscribed_) return;
  ClientEvents::Instance()->EventWaveModifierSelect.Connect(
      Signal<const sim::WaveModifierInfo&>::Bind(this, &WaveModifierSystem::OnWaveModifierSelected));
  // Remembers the hub that was connected to, so that OnDisable disconnects from that one even if
  // Instance has changed by then.
  hub_ = ClientEvents::Instance();
  subscribed_ = true;
}

void WaveModifierSystem::OnDisable() {
  if (!subscribed_) return;
  subscribed_ = false;
  // If the hub is already gone, its connections went with it. Otherwise Disconnect is given the
  // same object and method pair that Connect got.
  if (ClientEvents* events = hub_.Get()) {
    events->EventWaveModifierSelect.Disconnect(Signal<const sim::WaveModifierInfo&>::Bind(this, &WaveModifierSystem::OnWaveModifierSelected));
  }
}

// Without a session or a local player the pick is dropped. Only the Id is sent, not the level or
// price shown on screen.
void WaveModifierSystem::OnWaveModifierSelected(const sim::WaveModifierInfo& info) {
  if (Session() == nullptr || Entities::LocalPlayer < 0) return;
  sim::SelectWaveModifierCommand command;
  command.Player = lockstep::PlayerIndex::FromIndex(Entities::LocalPlayer);
  command.ModifierId = info.Id;
  SendPlayerCommand(Entities::LocalPlayer, command);
}

}  // namespace Systems

}  // namespace client
