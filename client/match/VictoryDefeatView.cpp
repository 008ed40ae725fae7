/*
 * Runs the result screen at the end of a match. Show fills it from the game result, the cached
 * backend data and the host, then starts the "Show" animation, whose events come back by name
 * through OnAnimationEvent and set off the hearts, the burst, the background and the prize slots.
 * ShowPrizeSlots leads on through WaitForDelay to the counting reward texts. Those later steps
 * read rewards_, _slotsAmount and the heart counts, so Show has to run before them. The exit
 * button stays at scale zero until the relay's event calls ShowExitButton.
 */
#include "client/match/VictoryDefeatView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "client/backend/Analytics.h"
#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/localization/Localization.h"
#include "client/match/Entities.h"
#include "client/match/MatchExit.h"
#include "client/match/PlayerManager.h"
#include "client/match/PlainText.h"
#include "client/shell/MainCamera.h"
#include "client/shell/Mathfx.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/Fades.h"
#include "platform/engine/Engine.h"

namespace client {

namespace {

// Times here are in seconds. SlotStep and HeartStep are the gaps between neighbours that appear
// one after another.
constexpr float SlotStep = 0.5f;
constexpr float HeartStep = 0.2f;
constexpr float CountUpTime = 0.75f;
constexpr float GradientTime = 0.15f;
constexpr float PortraitFlightTime = 0.45f;
constexpr float PortraitFlightDelay = 0.06666667f;
constexpr float BackgroundTime = 0.4f;
constexpr float ExitButtonTime = 0.3f;
constexpr float LoopSoundRepeat = 0.5f;
constexpr float TrophiesWait = 0.4f;
constexpr const char* VictoryLoop = "Victory_Loop";
constexpr const char* ShowTrophies = "ShowTrophies";

std::string Upper(const backend::Text& text) {
  std::string s = text.value_or("");
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which a
  // plain char may hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// The pointer leads into the match's own list, so it is good only while the caller keeps the match
// data alive. No match, no list and an empty list all give null.
const backend::EventReward* FirstEventReward(const backend::MatchData* match) {
  if (match == nullptr || !match->eventRewards.has_value() || match->eventRewards->empty()) return nullptr;
  return &match->eventRewards->front();
}

// Input goes with the interactive flag, so a group hidden with alpha 0 and false does not catch
// taps meant for what lies behind it.
void SetGroup(engine::CanvasGroup& group, float alpha, bool interactive) {
  group.alpha = alpha;
  group.interactable = interactive;
  group.blocksRaycasts = interactive;
}

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

void SetSlotActive(const engine::Ref<VictoryDefeatPrizeSlot>& slot, bool active) {
  if (VictoryDefeatPrizeSlot* s = slot.Get()) s->Owner()->SetActive(active);
}

// Asks about the whole hierarchy, so a slot under a disabled parent counts as off and takes up no
// step in ShowPrizeSlots.
bool SlotActive(const engine::Ref<VictoryDefeatPrizeSlot>& slot) {
  const VictoryDefeatPrizeSlot* s = slot.Get();
  return s != nullptr && s->Owner()->ActiveInHierarchy();
}

VictoryDefeatView::RewardKinds Kinds(bool trophies, bool medals, bool scrolls) {
  VictoryDefeatView::RewardKinds kinds;
  kinds.trophies = trophies;
  kinds.medals = medals;
  kinds.scrolls = scrolls;
  // Decides whether the whole rewards parent is shown: with none of the three kinds, the block
  // goes away as well.
  kinds.block = trophies || medals || scrolls;
  return kinds;
}

std::string Localized(const std::string& key) { return Localization::GetLocalizedString(key); }

// A tween on real time from 0 to 1 whose setter gets the progress; the setters hold references, so a
// tween outliving its objects sets nothing.
void RealTimeTween(float duration, float delay, engine::Ease ease, std::function<void(float)> setter) {
  // SetUpdate(true) is what takes the tween off the game's time scale, so it also moves while the
  // match is slowed or stopped.
  engine::Engine::Get().Tweens().To(0, 1, duration, std::move(setter)).SetEase(ease).SetDelay(delay).SetUpdate(true);
}

}  // namespace

// ----------------------------------------------------------------------------- prize slot

void VictoryDefeatPrizeSlot::Initialize() {
  Hide();
  if (DropShadowText* text = title.Get()) text->SetText(Localized(titleKey));
  if (engine::Text* text = description.Get()) text->SetText(Localized(descriptionKey));
}

void VictoryDefeatPrizeSlot::Hide() {
  if (engine::Animator* slot = animator.Get()) slot->SetBool(_showAnimation, false);
}

void VictoryDefeatPrizeSlot::ShowSlot(float delayTime) {
  // A routine is not started on an inactive slot, whoever calls.
  if (!Owner()->ActiveInHierarchy()) return;
  engine::Engine::Get().Routines().Start(this, ShowSlotRoutine(delayTime));
}

engine::Routine VictoryDefeatPrizeSlot::ShowSlotRoutine(float delayTime) {
  engine::WaitForSeconds wait(delayTime);
  // Awaited by address, so the wait has to stay a local of the coroutine until it resumes.
  co_await &wait;
  MatchAudio::Play("Victory_Achievement");
  if (engine::Animator* slot = animator.Get()) slot->SetBool(_showAnimation, true);
  // The clip follows the slot by a third of the slot's own delay: a slot at 1.5 s plays it 0.5 s
  // later, the first one, with delay 0, has no added wait.
  engine::WaitForSeconds clipWait(delayTime / 3);
  co_await &clipWait;
  if (engine::VectorAnimationPlayer* clip = animation.Get()) {
    clip->loop = false;
    clip->Play("Show");
  }
}

void VictoryDefeatPrizeSlot::OnStarEnter() { MatchAudio::Play("Victory_Star"); }

void VictoryDefeatPrizeSlot::OnAnimationEvent(const std::string& function) {
  if (function == "OnStarEnter") OnStarEnter();
}

// ----------------------------------------------------------------------------- player panel

void VictoryDefeatPlayerView::SetPlayer(const std::string& name, const std::string& portraitSprite) {
  if (engine::Text* text = playerName.Get()) SetPlainText(*text, name);
  if (engine::Image* portrait = playerPortrait.Get()) portrait->sprite = portraitSprite;
}

void VictoryDefeatPlayerView::ShowHearts() {
  // Ends an earlier run first; two runs at once would switch the same hearts on and off against
  // each other.
  engine::RoutineScheduler::Stop(hearts_);
  hearts_ = engine::Engine::Get().Routines().Start(this, HeartsRoutine());
}

engine::Routine VictoryDefeatPlayerView::HeartsRoutine() {
  for (const auto& fill : heartFills) {
    if (engine::VectorAnimationPlayer* heart = fill.Get()) heart->Owner()->SetActive(false);
  }
  // Shows as many hearts as the smaller of the count and the fills: a count of 2 with 3 fills
  // lights the first two, after 0.2 s and 0.4 s. The index is cast to signed so that a negative
  // count shows none; compared as unsigned it would pass for a huge one.
  for (std::size_t i = 0; i < heartFills.size() && static_cast<std::int32_t>(i) < _heartCount; ++i) {
    engine::WaitForSeconds wait(HeartStep);
    co_await &wait;
    // Looked up after the wait, as the fill may have gone meanwhile. A missing fill still uses up
    // its step, so the rhythm of the others stays the same.
    engine::VectorAnimationPlayer* heart = heartFills[i].Get();
    if (heart == nullptr) continue;
    heart->Owner()->SetActive(true);
    heart->loop = false;
    heart->Play("Show");
    MatchAudio::Play("Victory_Heart");
  }
}

// ----------------------------------------------------------------------------- result screen

void VictoryDefeatView::OnInitialize(Scene& scene, IMatchEndHost* host) {
  scene_ = &scene;
  host_ = host;
  if (engine::Button* button = buttonExit.Get()) {
    // Drops the listener of an earlier initialization, so that one press does not exit twice.
    button->onClick.RemoveListener(exitListener_);
    exitListener_ = button->onClick.AddListener([this] { OnButtonExit(); });
  }
  for (const auto* slot : {&survivorSlot, &unbreakableSlot, &conquerorSlot, &blitzSlot, &slayerSlot, &challengerSlot, &_completeTutorialSlot}) {
    if (VictoryDefeatPrizeSlot* s = slot->Get()) s->Initialize();
  }
  if (engine::CanvasGroup* gradient = blackGradientCanvasGroup.Get()) gradient->alpha = 0;
  if (CustomAnimatorEvents* relay = customAnimatorEventEnterButton.Get()) {
    relay->Event01Reached.RemoveListener(relayListener_);
    relayListener_ = relay->Event01Reached.AddListener([this] { ShowExitButton(); });
  }
  Hide();
}

// Hides through the canvas group and leaves the object active; Show needs no more than the group
// to bring it back.
void VictoryDefeatView::Hide() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) SetGroup(*group, 0, false);
}

void VictoryDefeatView::Deinitialize() {
  // The button loses all its listeners, whoever added them, while the relay loses just the one
  // this view added.
  if (engine::Button* button = buttonExit.Get()) button->onClick.RemoveAllListeners();
  if (CustomAnimatorEvents* relay = customAnimatorEventEnterButton.Get()) relay->Event01Reached.RemoveListener(relayListener_);
  relayListener_ = 0;
}

// The cases are tested in order. No match data gives trophies. An event match, whatever the case
// of its type, shows scrolls if its first reward is "SummonScrolls" and otherwise nothing; later
// rewards in the list are not looked at. Then the coliseum arena gives medals, but only with 0
// trophies: the same arena with 12 trophies shows trophies.
VictoryDefeatView::RewardKinds VictoryDefeatView::ChooseRewards(const backend::MatchData* match, const backend::AdminSettingsData* admin) {
  if (match == nullptr) return Kinds(true, false, false);
  if (Upper(match->matchType) == "EVENT") {
    const backend::EventReward* first = FirstEventReward(match);
    if (first != nullptr && first->type.value_or("") == "SummonScrolls") return Kinds(false, false, true);
    return Kinds(false, false, false);
  }
  if (admin != nullptr && match->arena == admin->coliseumId && match->trophies == 0) return Kinds(false, true, false);
  return Kinds(true, false, false);
}

// Picks the slots from the backend's stars when they are cached, and from the host's medals
// otherwise. It reads nothing but its arguments, so the choice can be checked without a scene.
VictoryDefeatView::PrizeSlots VictoryDefeatView::ChoosePrizeSlots(bool win, const backend::StarsData* stars, const backend::MatchData* match,
                                                                  const MatchEndMedals& medals) {
  PrizeSlots slots;
  bool special = false;
  if (stars != nullptr) {
    const bool events = FirstEventReward(match) != nullptr;
    // A special result pushes out the three ordinary slots: with survivor, conqueror and blitz set
    // and no event reward, only blitz is shown. An event reward also turns off blitz, slayer and
    // challenger.
    special = events || stars->slayer || stars->blitz;
    slots.survivor = stars->survivor && !special;
    slots.unbreakable = stars->unbreakable && !special;
    slots.conqueror = stars->conqueror && !special;
    slots.blitz = stars->blitz && !events;
    slots.slayer = stars->slayer && !events;
    slots.challenger = stars->challenger && !events;
    slots.completeTutorial = win && stars->tutorialStars;
  } else {
    special = medals.blitz || medals.slayer;
    slots.survivor = medals.survivor && !special;
    slots.unbreakable = medals.unbreakable && !special;
    slots.conqueror = medals.conqueror && !special;
    slots.challenger = medals.challenger;
  }
  // RefreshPrizeSlots keeps this number for InterpolateBackground. A special result counts as 1;
  // otherwise the ordinary slots are added up, and challenger adds one more. Survivor, conqueror
  // and challenger give 3, and the highest sum is 4.
  slots.slotsAmount = special ? 1 : static_cast<std::int32_t>(slots.survivor) + slots.unbreakable + slots.conqueror;
  if (slots.challenger) ++slots.slotsAmount;
  return slots;
}

// A positive value gets a plus sign, others a space in its place: 12 gives "+12", 0 gives " 0" and
// -5 gives " -5".
std::string VictoryDefeatView::CountText(std::int32_t value) { return (value > 0 ? "+" : " ") + std::to_string(value); }

std::int32_t VictoryDefeatView::CountValue(std::int32_t target, float t) {
  // The clamp lets callers overshoot: at a t of 1.07 the full target is shown. In between, the
  // fraction is cut towards zero, so a target of 25 at 0.5 gives 12, and -25 gives -12.
  const float shown = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(target);
  return static_cast<std::int32_t>(std::trunc(shown));
}

void VictoryDefeatView::RefreshPrizeSlots(bool win) {
  const auto& cache = backend::DataManagerBase::Cache();
  const auto stars = cache.GetData<backend::StarsData>();
  const auto match = cache.GetData<backend::MatchData>();
  // Without a host, default medals stand in, which matter only when no stars are cached.
  const PrizeSlots slots = ChoosePrizeSlots(win, stars.get(), match.get(), host_ != nullptr ? host_->Medals() : MatchEndMedals{});
  // Each slot is set on or off outright, so nothing is left over from an earlier result.
  SetSlotActive(survivorSlot, slots.survivor);
  SetSlotActive(unbreakableSlot, slots.unbreakable);
  SetSlotActive(conquerorSlot, slots.conqueror);
  SetSlotActive(blitzSlot, slots.blitz);
  SetSlotActive(slayerSlot, slots.slayer);
  SetSlotActive(challengerSlot, slots.challenger);
  SetSlotActive(_completeTutorialSlot, slots.completeTutorial);
  _slotsAmount = slots.slotsAmount;
}

void VictoryDefeatView::SetLook(const std::vector<engine::Ref<engine::CanvasGroup>>& look, bool on) {
  for (const auto& group : look) {
    if (engine::CanvasGroup* g = group.Get()) SetGroup(*g, on ? 1 : 0, on);
  }
}

void VictoryDefeatView::PlaySfx(const Sfx& sfx) { MatchAudio::Play(sfx.name, sfx.delay); }

void VictoryDefeatView::Show(const sim::VeyGameResult& result) {
  const sim::Frame* frame = Frame();
  // Leaves before the screen is touched, because the player names below are read from the frame
  // without another test.
  if (frame == nullptr) {
    backend::AnalyticsBridge::LogError("Frame = null on victory/defeat show");
    MatchExit::QuitToStartSceneRequested().Emit();
    return;
  }
  const auto& cache = backend::DataManagerBase::Cache();
  const auto match = cache.GetData<backend::MatchData>();
  const auto admin = cache.GetData<backend::AdminSettingsData>();
  SetActive(_rewardsParent, true);
  rewards_ = ChooseRewards(match.get(), admin.get());
  SetActive(_trophyParent, rewards_.trophies);
  SetActive(_medalsParent, rewards_.medals);
  SetActive(_scrollsParent, rewards_.scrolls);
  SetActive(_rewardsParent, rewards_.block);

  // The screen's animation fades it in from its first key: it is seen from here on.
  if (engine::CanvasGroup* group = canvasGroup.Get()) SetGroup(*group, 1, true);
  if (engine::VectorAnimationPlayer* burst = _textExplosionAnimation.Get()) burst->Owner()->SetActive(false);
  if (engine::Button* button = buttonExit.Get(); button != nullptr && button->Owner()->Parent() != nullptr) {
    // It is the button's parent that is scaled to nothing; ShowExitButton grows the same object
    // back.
    button->Owner()->Parent()->localScale = {0, 0, 0};
  }
  // All looks go off first, so that just the one chosen by the result below is on.
  SetLook(drawObjects, false);
  SetLook(defeatObjects, false);
  SetLook(victoryObjects, false);

  // Any value but 1 becomes 0, so the result fits both the comparison with Winner and the frame's
  // player data.
  const std::int32_t local = Entities::LocalPlayer == 1 ? 1 : 0;
  const bool win = result.Winner == local;
  RefreshPrizeSlots(win);
  if (engine::VectorAnimationPlayer* middle = _middleAnimation.Get()) {
    middle->loop = true;
    middle->Play("Show");
  }
  std::string label = "BUTTON_EXIT";
  // During the tutorial the button leads on to a tutorial match. A draw is not a win, so it reads
  // BUTTON_RETRY like a defeat.
  if (!MatchExit::IsTutorialCompleted()) label = win ? "BUTTON_NEXT" : "BUTTON_RETRY";
  if (engine::Text* text = buttonText.Get()) text->SetText(Localized(label));

  // A negative Winner is a draw, which gets its look but neither of the two result sounds.
  if (result.Winner < 0) {
    SetLook(drawObjects, true);
  } else if (win) {
    SetLook(victoryObjects, true);
    _won = true;
    PlaySfx(sfxVictory);
  } else {
    SetLook(defeatObjects, true);
    _won = false;
    PlaySfx(sfxDefeat);
  }

  const lockstep::PlayerIndex other = PlayerRefExtensions::Opponent(local);
  std::string opponentName = host_ != nullptr ? host_->OpponentName() : std::string();
  // The name in the frame goes before the host's, which serves when the opponent has no player
  // there.
  if (PlayerManager::ExistsPlayer(other)) opponentName = frame->GetPlayerData(other.Index()).PlayerName.ToString();

  MatchAudio::StopMusicRequested().Emit(1);
  // The loop is tied to this object, which is how OnButtonExit can stop it.
  MatchAudio::PlayOnObjectRequested().Emit(VictoryLoop, Owner());
  engine::Engine::Get().Routines().Start(this, PlayLoopAgain());

  const engine::Image* heroPortrait = host_ != nullptr ? host_->HeroPortrait() : nullptr;
  const engine::Image* opponentPortrait = host_ != nullptr ? host_->OpponentPortrait() : nullptr;
  if (VictoryDefeatPlayerView* panel = player.Get()) {
    panel->SetPlayer(frame->GetPlayerData(local).PlayerName.ToString(), host_ != nullptr ? host_->HeroPortraitAliveSprite() : std::string());
    // The result lists hearts by player index, the panels by side. With 2 hearts for player 0 and
    // 0 for player 1, a local player 1 sees 0 on the own panel and 2 on the opponent's.
    panel->SetHearts(local == 1 ? result.Player1Hearts : result.Player0Hearts);
  }
  if (VictoryDefeatPlayerView* panel = opponent.Get()) {
    panel->SetPlayer(opponentName, opponentPortrait != nullptr ? opponentPortrait->sprite : std::string());
    panel->SetHearts(local == 1 ? result.Player0Hearts : result.Player1Hearts);
  }

  // Started after the rewards, slots and hearts are set, since the events of this animation call
  // methods that read them.
  if (engine::Animator* screen = animator.Get()) screen->Play("Show", 0);
  if (engine::CanvasGroup* gradient = blackGradientCanvasGroup.Get()) {
    const engine::Ref<engine::CanvasGroup> target(gradient);
    RealTimeTween(GradientTime, 0, engine::Ease::Linear, [target](float t) {
      if (engine::CanvasGroup* g = target.Get()) g->alpha = Mathfx::Hermite(0, 1, t);
    });
  }
  // The last argument is the scale at the end of the flight; the opponent's negative x mirrors the
  // portrait.
  FlyPortrait(fakePlayerPortrait.Get(), heroPortrait, player.Get(), {1, 1, 1});
  FlyPortrait(fakeOpponentPortrait.Get(), opponentPortrait, opponent.Get(), {-1, 1, 1});
}

void VictoryDefeatView::FlyPortrait(engine::Image* fake, const engine::Image* hud, const VictoryDefeatPlayerView* panel, engine::Vector3 scale) {
  if (fake == nullptr) return;
  engine::SceneObject& object = *fake->Owner();
  // Without a HUD portrait there is nothing to fly; the panel shows its own.
  object.SetActive(hud != nullptr && panel != nullptr && panel->playerPortrait.Get() != nullptr);
  // The flag was just set from the null tests above, so past this line the HUD portrait, the panel
  // and its portrait are all there.
  if (!object.ActiveSelf()) return;
  fake->sprite = hud->sprite;
  object.SetPosition(hud->Owner()->Position());
  object.localScale = hud->Owner()->localScale;
  const engine::Ref<engine::SceneObject> flying(&object);
  const engine::Vector3 fromPosition = object.Position();
  const engine::Vector3 toPosition = panel->playerPortrait->Owner()->Position();
  const engine::Vector3 fromScale = object.localScale;
  // Two tweens with the same delay and length, so place and scale arrive together at 0.45 s plus
  // the delay, though the movement speeds up and the scale changes evenly.
  RealTimeTween(PortraitFlightTime, PortraitFlightDelay, engine::Ease::InQuad, [flying, fromPosition, toPosition](float t) {
    if (engine::SceneObject* o = flying.Get()) o->SetPosition(fromPosition + (toPosition - fromPosition) * t);
  });
  RealTimeTween(PortraitFlightTime, PortraitFlightDelay, engine::Ease::Linear, [flying, fromScale, scale](float t) {
    if (engine::SceneObject* o = flying.Get()) o->localScale = fromScale + (scale - fromScale) * t;
  });
}

engine::Routine VictoryDefeatView::PlayLoopAgain() {
  // Runs once: half a second after Show the loop sound is requested a second time, on the same
  // object.
  engine::WaitForSecondsRealtime wait(LoopSoundRepeat);
  co_await &wait;
  MatchAudio::PlayOnObjectRequested().Emit(VictoryLoop, Owner());
}

void VictoryDefeatView::HideHud() {
  if (host_ != nullptr) host_->HideHud();
}

void VictoryDefeatView::ShowPlayerHearts() {
  if (VictoryDefeatPlayerView* panel = player.Get()) panel->ShowHearts();
}

void VictoryDefeatView::ShowOpponentHearts() {
  if (VictoryDefeatPlayerView* panel = opponent.Get()) panel->ShowHearts();
}

void VictoryDefeatView::PlayExplosionParticles() {
  engine::VectorAnimationPlayer* burst = _textExplosionAnimation.Get();
  if (burst == nullptr) return;
  // Show switched the burst off, so it has to be active again before its clip plays.
  burst->Owner()->SetActive(true);
  burst->loop = false;
  burst->Play("Show");
}

void VictoryDefeatView::InterpolateBackground() {
  engine::SceneObject* panel = background.Get();
  if (panel == nullptr) return;
  const engine::Ref<engine::SceneObject>* targets[] = {&background0SlotPos, &background1SlotPos, &background2SlotPos, &background3SlotPos,
                                                        &background4SlotPos};
  // The slot count is the index of the target position, 0 to 4; any other count falls back to
  // position 1.
  const engine::SceneObject* target = (_slotsAmount >= 0 && _slotsAmount <= 4 ? targets[_slotsAmount] : &background1SlotPos)->Get();
  if (target == nullptr) return;
  const engine::Ref<engine::SceneObject> moving(panel);
  // Both ends are read once, so a target that moves during the tween is not followed.
  const engine::Vector3 from = panel->Position();
  const engine::Vector3 to = target->Position();
  RealTimeTween(BackgroundTime, 0, engine::Ease::Linear, [moving, from, to](float t) {
    if (engine::SceneObject* o = moving.Get()) o->SetPosition(Mathfx::Hermite(from, to, t));
  });
}

void VictoryDefeatView::RebuildLayout() {
  engine::SceneObject* row = reward.Get();
  if (row == nullptr) return;
  auto* layout = row->GetComponent<engine::HorizontalOrVerticalLayoutGroup>();
  if (layout == nullptr) return;
  // The row is made as wide as its content: both paddings, the widths of the children that count,
  // and one spacing between neighbours. Paddings of 10 and 10, children of 100, 80 and 100 and a
  // spacing of 5 give 20 + 280 + 10 = 310.
  float width = layout->padding.x + layout->padding.y;
  int shown = 0;
  for (std::size_t i = 0; i < row->ChildCount(); ++i) {
    const engine::SceneObject* child = row->Child(i);
    if (!child->ActiveSelf() || child->IsDestroyed() || engine::LayoutElement::Ignores(*child)) continue;
    const auto* element = child->GetComponent<engine::LayoutElement>();
    // A preferred width counts only if its element is enabled and the value is not negative;
    // otherwise the child's present width is used.
    width += element != nullptr && element->Enabled() && element->preferredWidth >= 0 ? element->preferredWidth : child->RectSize().x;
    ++shown;
  }
  if (shown > 1) width += layout->spacing * static_cast<float>(shown - 1);
  // The width must be in place before Layout, which arranges the children within it.
  row->rect.sizeDelta.x = width;
  layout->Layout();
}

void VictoryDefeatView::ShowPrizeSlots() {
  RebuildLayout();
  float delay = 0;
  // The order of this list is the order of appearance. Inactive slots take no step: with survivor,
  // unbreakable and challenger on, the delays are 0, 0.5 and 1.0, and WaitForDelay gets 1.5.
  for (const auto* slot : {&survivorSlot, &conquerorSlot, &unbreakableSlot, &blitzSlot, &slayerSlot, &_completeTutorialSlot, &challengerSlot}) {
    if (!SlotActive(*slot)) continue;
    slot->Get()->ShowSlot(delay);
    delay += SlotStep;
  }
  slotsDelay_ = delay;
  engine::Engine::Get().Routines().Start(this, WaitForDelay(delay));
}

engine::Routine VictoryDefeatView::WaitForDelay(float delay) {
  // With no active slot the delay is 0, and the rewards block opens at once.
  if (delay > 0) {
    engine::WaitForSecondsRealtime wait(delay);
    co_await &wait;
  }
  if (engine::Animator* block = trophiesAnimator.Get()) block->SetBool(ShowTrophies, true);
  // Gives the block 0.4 s to open before its numbers start to count.
  engine::WaitForSecondsRealtime wait(TrophiesWait);
  co_await &wait;
  AnimateUserTexts();
}

void VictoryDefeatView::AnimateUserTexts() {
  const auto match = backend::DataManagerBase::Cache().GetData<backend::MatchData>();
  if (match == nullptr) return;
  auto& routines = engine::Engine::Get().Routines();
  if (rewards_.medals) routines.Start(this, CountUp(match->medalsWins, _medalsAmount, CountUpTime));
  if (rewards_.scrolls) {
    // The match is fetched from the cache anew here, so the reward that Show chose by is tested
    // again; without it the count goes to 0.
    const backend::EventReward* first = FirstEventReward(match.get());
    routines.Start(this, CountUp(first != nullptr ? first->summonScroll : 0, _scrollsAmount, CountUpTime));
  } else {
    // Runs whenever scrolls are not shown, so also beside medals; there the trophies are 0 and
    // their parent is switched off.
    routines.Start(this, CountUp(match->trophies, _trophyAmount, CountUpTime));
  }
  routines.Start(this, CountUp(match->gold, _goldAmount, CountUpTime));
}

// The text comes as a reference by value, since the routine outlives the call and the text may be
// destroyed while it counts.
engine::Routine VictoryDefeatView::CountUp(std::int32_t target, engine::Ref<engine::Text> text, float time) {
  MatchAudio::Play("Victory_Counter");
  float elapsed = 0;
  float t = 0;
  // Tested before t moves on, so the step that passes 1 is still drawn and leaves the exact
  // target. For 20 over 0.75 s, 0.5 s shows "+13" and 0.8 s shows "+20".
  while (t <= 1) {
    elapsed += engine::Engine::Get().GetTime().UnscaledDeltaTime();
    // A time of zero would divide by zero; 2 shows the target at once and ends the loop.
    t = time > 0 ? elapsed / time : 2;
    if (engine::Text* shown = text.Get()) shown->SetText(CountText(CountValue(target, t)));
    co_await engine::NextFrame{};
  }
}

void VictoryDefeatView::ShowExitButton() {
  engine::Button* button = buttonExit.Get();
  // The parent is what gets scaled, so a button without one is left as it is.
  if (button == nullptr || button->Owner()->Parent() == nullptr) return;
  const engine::Ref<engine::SceneObject> parent(button->Owner()->Parent());
  RealTimeTween(ExitButtonTime, 0, engine::Ease::Linear, [parent](float t) {
    if (engine::SceneObject* o = parent.Get()) o->localScale = Mathfx::Coserp({0, 0, 0}, {1, 1, 1}, t);
  });
}

void VictoryDefeatView::OnButtonExit() {
  // Silences the victory loop that Show and PlayLoopAgain started on this object.
  MatchAudio::StopAllOfObjectRequested().Emit(Owner());
  if (host_ != nullptr && host_->UseRenderTextureOptimization()) {
    // With this optimization in use, the main camera is enabled again before the scene is left.
    if (const MainCamera* main = MainCamera::Instance(); main != nullptr && main->Camera() != nullptr) main->Camera()->SetEnabled(true);
  }
  // A completed tutorial ends the scene; until then the next tutorial match is requested, after a
  // win and a defeat alike.
  if (MatchExit::IsTutorialCompleted()) {
    if (Scene* scene = scene_.Get()) scene->FinishScene();
  } else {
    MatchExit::NextTutorialMatchRequested().Emit();
  }
}

void VictoryDefeatView::OnAnimationEvent(const std::string& function) {
  // The names must match the events in the animation letter for letter, so renaming a method does
  // not change its string. An unknown name does nothing.
  if (function == "HideHud") HideHud();
  if (function == "ShowPlayerHearts") ShowPlayerHearts();
  if (function == "ShowOpponentHearts") ShowOpponentHearts();
  if (function == "PlayExplosionParticles") PlayExplosionParticles();
  if (function == "InterpolateBackground") InterpolateBackground();
  if (function == "ShowPrizeSlots") ShowPrizeSlots();
}

}  // namespace client
