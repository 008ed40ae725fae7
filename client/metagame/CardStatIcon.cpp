/*
 * Fills and animates the icons that show a card's statistics, ranks, type and skills, and writes
 * emission colours to a material. CardStatFormat supplies the value texts, and the icons put them
 * into UI references that may be unset. Initialize comes first, since it fetches the grayscale
 * material and lets rank icons record whether they have an icon text. Configuring a statistic then
 * sets its texts and the level-up flag, which ShowIcon uses for the look when the row appears.
 * Deinitialize ends the routines or listeners that still refer to the icon.
 */
#include "client/metagame/CardStatIcon.h"

#include <algorithm>

#include "client/cards/MetagameCardsDataProvider.h"
#include "client/localization/Localization.h"
#include "client/match/SoundHelpers.h"
#include "client/shell/Mathfx.h"
#include "client/ui/RarityVisuals.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

constexpr const char* White = "<color=white>";

// A reference that yields null is skipped, so a layout can leave out any of these texts.
void Set(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (engine::Text* t = text.Get()) t->SetText(value);
}

// Switches the whole owning object, not just the component, so everything under it appears or
// disappears as well.
void SetActive(engine::Component* component, bool active) {
  if (component != nullptr) component->Owner()->SetActive(active);
}

// The icon sprite of a statistic from the card catalogue's table (the application's when no
// catalogue is loaded); false for a statistic without an icon.
bool StatSprite(MetagameCard::CustomStat::StatType stat, std::string& sprite) {
  if (const auto& catalogue = MetagameCardsDataProvider::AuthoredCatalogue()) {
    return catalogue->GetStatInfo(stat, sprite);
  }
  // Built once, on the first call without a catalogue, and reused after that.
  static const MetagameCardsData defaults{};
  return defaults.GetStatInfo(stat, sprite);
}

// The result is 1 based: SetParameter subtracts 1 to get an array index, while
// CardStatFormat::LevelUp takes it as it is.
std::int32_t ShownLevel(const MetagameCard& card) { return card.GetMinLevel(card._cardsSave.Level); }

}  // namespace

// --- StatInfoIcon ---

void StatInfoIcon::Initialize() {
  // SetLocked uses this material, so Initialize must run before an icon is locked.
  grayScaleMaterial = CommonAssets::Instance()->assets.grayScaleMaterial;
  Set(_LvlUpText, "");
}

// Shows the current level and drops any earlier level-up preview. The returned text has no colour
// tag, which lets StatRankIcon::Configure look it up in the rank table. Without configuration
// settings the result is empty and the value text stays as it was.
std::string StatInfoIcon::SetParameter(MetagameCard& card, const sim::ConfigurationValue& value) {
  Set(_LvlUpText, "");
  animateLevelUp = false;
  if (card.metagameConfigurationSettings == nullptr) return {};
  const std::int64_t index = static_cast<std::int64_t>(ShownLevel(card)) - 1;
  std::string plain = CardStatFormat::CurrentValue(value, index);
  Set(_statParameter, White + plain);
  return plain;
}

// Returns the key on both paths, so ConfigureLevelUp can pass it straight to SetIconAndTitle. At
// shown level 3 it compares the elements at indexes 2 and 3; values 10 and 12 there show "10" with
// the change "+2".
std::string StatInfoIcon::SetParameterLevelUp(MetagameCard& card, const sim::ConfigurationValue& value) {
  Set(_LvlUpText, "");
  if (card.metagameConfigurationSettings == nullptr) return value.Key;
  const auto texts = CardStatFormat::LevelUp(value, ShownLevel(card));
  Set(_statParameter, texts.value);
  Set(_LvlUpText, texts.change);
  // Stored as well as applied, because ShowIcon and ShowRoutine apply the look again when the row
  // appears.
  animateLevelUp = texts.changed;
  ApplyLook(texts.changed);
  return value.Key;
}

// The key is upper-cased for the title lookup, so "Range" would ask for "CARD_STAT_RANGE". A
// statistic without an icon keeps the previous sprite but still gets its title.
void StatInfoIcon::SetIconAndTitle(const std::string& key) {
  const auto stat = MetagameCard::CustomStat::Parse(key);
  if (!stat) return;
  std::string sprite;
  if (StatSprite(*stat, sprite)) SetIconSprite(sprite);
  SetTitle(Localization::GetLocalizedString("CARD_STAT_" + CardStatFormat::Upper(key)));
}

void StatInfoIcon::Configure(MetagameCard& card, const sim::ConfigurationValue& value) {
  // Checking the key before any write means an unknown statistic is logged and leaves the icon
  // unchanged.
  if (!MetagameCard::CustomStat::Parse(value.Key)) {
    engine::Logger::LogError("Unknown card statistic: " + value.Key);
    return;
  }
  SetParameter(card, value);
  SetIconAndTitle(value.Key);
}

void StatInfoIcon::ConfigureLevelUp(MetagameCard& card, const sim::ConfigurationValue& value) {
  if (!MetagameCard::CustomStat::Parse(value.Key)) {
    engine::Logger::LogError("Unknown card statistic: " + value.Key);
    return;
  }
  SetIconAndTitle(SetParameterLevelUp(card, value));
}

// No card or level is involved: creepStat supplies finished texts and a sprite, and no colour tag
// is added.
void StatInfoIcon::ConfigureTrophyIcon(CreepStat& creepStat) {
  Set(_statParameter, creepStat.GetStatParameter());
  SetTitle(creepStat.GetStatTitle());
  SetIconSprite(creepStat.GetIconSprite());
}

// The animator flag and the background are handled separately, so an icon may have either one,
// both or neither.
void StatInfoIcon::ApplyLook(bool canLevelUp) {
  if (engine::Animator* a = _animator.Get(); a != nullptr && !_canLevelUpParameter.empty()) {
    a->SetBool(_canLevelUpParameter, canLevelUp);
  }
  if (engine::Image* background = _backgroundImage.Get()) {
    background->sprite = canLevelUp ? _backgroundLevelUp : _backgroundDefault;
  }
}

// Configure the icon first, because animateLevelUp decides its look here. Visibility and layout
// change at once; the scale and the look follow in ShowRoutine, or directly when the component is
// inactive.
void StatInfoIcon::ShowIcon(float delay, bool skip) {
  engine::Animator* a = _animator.Get();
  // Lowering the flag first lets ShowRoutine raise it again, so the animator sees a change even if
  // the icon was already showing.
  if (_playEnterAnimation && !skip && a != nullptr && !_showParameter.empty()) a->SetBool(_showParameter, false);
  if (engine::CanvasGroup* g = canvasGroup.Get()) {
    g->alpha = 1;
    g->interactable = true;
    g->blocksRaycasts = true;
  }
  if (engine::LayoutElement* l = _layoutElement.Get()) l->ignoreLayout = false;
  auto& routines = engine::Engine::Get().Routines();
  // Without this stop, a second call during the animation would leave two routines writing the
  // same scale.
  if (showRoutine_) engine::RoutineScheduler::Stop(showRoutine_);
  showRoutine_ = {};
  if (IsActiveAndEnabled()) {
    showRoutine_ = routines.Start(this, ShowRoutine(delay));
  } else {
    // Not running: the row shows at once.
    if (engine::SceneObject* s = scaleParent.Get()) s->localScale = {1, 1, 1};
    ApplyLook(animateLevelUp);
  }
}

// A delay of 0 goes straight to full size with the instant parameter. A positive delay waits at
// startScale and then grows over timeToShowIcon seconds.
engine::Routine StatInfoIcon::ShowRoutine(float delay) {
  engine::SceneObject* target = scaleParent.Get();
  if (target != nullptr) target->localScale = {startScale, startScale, startScale};
  ApplyLook(animateLevelUp);
  if (delay > 0) {
    // The wait object lives in the coroutine frame, so its address stays valid while the routine
    // is suspended.
    engine::WaitForSecondsRealtime wait(delay);
    co_await &wait;
  }
  if (engine::Animator* a = _animator.Get(); a != nullptr && _playEnterAnimation) {
    const std::string& parameter = delay == 0 ? _showInstantParameter : _showParameter;
    if (!parameter.empty()) a->SetBool(parameter, true);
  }
  // Fetched again because the object may have gone away during the wait; the loop repeats this
  // after each frame for the same reason.
  target = scaleParent.Get();
  if (target == nullptr) co_return;
  // Returning on a zero duration also keeps the division by timeToShowIcon below from dividing by
  // zero.
  if (delay == 0 || timeToShowIcon <= 0) {
    target->localScale = {1, 1, 1};
    co_return;
  }
  const auto& time = engine::Engine::Get().GetTime();
  double elapsed = 0;
  while (elapsed < timeToShowIcon) {
    co_await engine::NextFrame{};
    elapsed += time.UnscaledDeltaTime();
    target = scaleParent.Get();
    if (target == nullptr) co_return;
    // The last frame usually passes the end, and the clamp makes t exactly 1 there. With a
    // duration of 0.3 and frames of 0.125 seconds, t runs through about 0.42, 0.83 and 1.
    const float t = std::min(1.0f, static_cast<float>(elapsed / timeToShowIcon));
    const float s = Mathfx::Berp(startScale, 1.0f, t);
    target->localScale = {s, s, s};
  }
}

void StatInfoIcon::HideIcon() {
  // Stopped first, so that a routine still waiting out its delay cannot play the entrance on a
  // hidden row.
  if (showRoutine_) engine::RoutineScheduler::Stop(showRoutine_);
  showRoutine_ = {};
  if (engine::CanvasGroup* g = canvasGroup.Get()) {
    g->alpha = 0;
    g->interactable = false;
    g->blocksRaycasts = false;
  }
  // The object stays active but no longer takes up space in its layout group; ShowIcon reverses
  // this.
  if (engine::LayoutElement* l = _layoutElement.Get()) l->ignoreLayout = true;
  if (engine::Animator* a = _animator.Get()) {
    // Which parameter was raised depends on the delay given to ShowIcon, so both are lowered.
    if (!_showParameter.empty()) a->SetBool(_showParameter, false);
    if (!_showInstantParameter.empty()) a->SetBool(_showInstantParameter, false);
  }
}

void StatInfoIcon::SetLocked() {
  if (engine::Image* i = _iconImage.Get()) i->material = grayScaleMaterial;
}

void StatInfoIcon::SetUnLocked() {
  if (engine::Image* i = _iconImage.Get()) i->material.clear();
}

void StatInfoIcon::PlaySpawnSFX() {
  if (!spawn.empty()) UtilsAudio::PlaySound(spawn);
}

void StatInfoIcon::SetIconSprite(const std::string& sprite) {
  if (engine::Image* i = _iconImage.Get()) i->sprite = sprite;
}

void StatInfoIcon::SetTitle(const std::string& title) { Set(_title, title); }

std::string StatInfoIcon::GetLevelUpText() const {
  const engine::Text* t = _LvlUpText.Get();
  return t != nullptr ? t->GetText() : std::string{};
}

void StatInfoIcon::Deinitialize() {
  // ShowIcon starts its routine with this icon as owner, so StopAll reaches it and nothing resumes
  // on the icon afterwards.
  engine::Engine::Get().Routines().StopAll(this);
  showRoutine_ = {};
  grayScaleMaterial.clear();
}

// --- StatRankIcon ---

void StatRankIcon::Initialize() {
  StatInfoIcon::Initialize();
  // AddSuperindex relies on this cached flag to choose between its two tag forms, so Initialize
  // must run before the first Configure.
  _hasIconText = iconText.Get() != nullptr;
}

std::string StatRankIcon::AddSuperindex(const std::string& text, bool indent) const {
  return CardStatFormat::AddSuperindex(text, indent, _hasIconText);
}

void StatRankIcon::Configure(MetagameCard& card, const sim::ConfigurationValue& value) {
  if (!MetagameCard::CustomStat::Parse(value.Key)) {
    engine::Logger::LogError("Unknown card statistic: " + value.Key);
    return;
  }
  // The untagged rank picks the style, since "<color=white>B+" would match no row of the rank
  // table. The tagged text is then read back to raise its "+": without an icon text, "B+" ends as
  // "<indent=10%><color=white>B<sup><size=40>+</size></sup>".
  const std::string plain = SetParameter(card, value);
  SetActive(_statParameter.Get(), true);
  ConfigureRankStyle(plain);
  if (engine::Text* t = _statParameter.Get()) t->SetText(AddSuperindex(t->GetText(), true));
  // This mode shows no preview, so the change text is hidden; SetParameterLevelUp turns it on
  // again when the ranks differ.
  SetActive(_LvlUpText.Get(), false);
  SetTitle(Localization::GetLocalizedString("CARD_STAT_" + CardStatFormat::Upper(value.Key)));
}

void StatRankIcon::ConfigureLevelUp(MetagameCard& card, const sim::ConfigurationValue& value) {
  Owner()->SetActive(true);
  if (!MetagameCard::CustomStat::Parse(value.Key)) {
    engine::Logger::LogError("Unknown card statistic: " + value.Key);
    return;
  }
  const std::string key = SetParameterLevelUp(card, value);
  // Only the title is set here, with no statistic sprite; the rank's background comes from
  // ConfigureRankStyle.
  SetTitle(Localization::GetLocalizedString("CARD_STAT_" + CardStatFormat::Upper(key)));
}

// Compares the raw rank texts instead of calling CardStatFormat::LevelUp, which would show no
// change between two plain texts. Without an icon text, "B" to "A" gives the change
// "<color=white>B > </color>A"; with one, the change is "> A".
std::string StatRankIcon::SetParameterLevelUp(MetagameCard& card, const sim::ConfigurationValue& value) {
  Set(_LvlUpText, "");
  _upgradedStat = false;
  if (card.metagameConfigurationSettings == nullptr) return value.Key;
  const std::int32_t level = card._cardsSave.Level;
  const std::string cur = CardStatFormat::RawValueAt(value, static_cast<std::int64_t>(level) - 1);
  const std::string next = CardStatFormat::RawValueAt(value, level);
  const bool differ = cur != next;
  SetActive(_LvlUpText.Get(), differ);
  std::string change = differ ? White + cur + " > </color>" + next : std::string{};
  std::string shown = cur;
  if (engine::Text* icon = iconText.Get()) {
    // The icon text shows the next rank, which equals the current one when nothing changes.
    icon->SetText(AddSuperindex(next, false));
    if (differ) {
      SetActive(_statParameter.Get(), true);
      SetActive(_LvlUpText.Get(), true);
      change = "> " + next;
      _upgradedStat = true;
    }
  }
  Set(_LvlUpText, AddSuperindex(change, false));
  Set(_statParameter, AddSuperindex(shown, true));
  animateLevelUp = differ;
  // Called last because it reads _upgradedStat, which must be settled by then. The colours follow
  // the current rank, not the next.
  ConfigureRankStyle(cur);
  return value.Key;
}

// The reference points into this icon and is valid only as long as the icon is. D leaves the
// switch to share the final return, which also serves any value without a case.
const CustomRankBox& StatRankIcon::StyleOf(CardStatFormat::RankStyle style) const {
  using R = CardStatFormat::RankStyle;
  switch (style) {
    case R::C: return cRank;
    case R::B: return bRank;
    case R::A: return aRank;
    case R::S: return sRank;
    case R::EX: return eXRank;
    case R::Max: return maxRank;
    case R::D: break;
  }
  return dRank;
}

// With an icon text, the value turns white, an upgrade switches on the shadows and the default
// material, and the title keeps its colour. Without one, the title takes the rank's text colour
// and the value material always comes from the style.
void StatRankIcon::ConfigureRankStyle(const std::string& rank) {
  const CustomRankBox& style = StyleOf(CardStatFormat::RankStyleFor(rank));
  if (engine::Image* background = _backgroundImage.Get()) background->sprite = style.coloredBackground;
  if (engine::Text* icon = iconText.Get()) {
    (void)icon;
    if (engine::Text* v = _statParameter.Get()) v->color = {1, 1, 1, 1};
    for (const auto& shadow : valueShadows) {
      if (engine::SceneObject* o = shadow.Get()) o->SetActive(_upgradedStat);
    }
    valueMaterial_ = _upgradedStat ? defaultMaterial : style.rankColorGradientMaterial;
    return;
  }
  valueMaterial_ = style.rankColorGradientMaterial;
  if (engine::Text* title = _title.Get()) title->color = style.textColor;
}

// --- StatTypeIcon ---

void StatTypeIcon::Configure(MetagameCard& card) {
  SetIconByType(card.GetCardCategory());
  SetTitle(Localization::GetLocalizedString("CARD_STAT_CARD_CARD_TYPE"));
  // The category becomes a name and then a localisation key: number 2 gives "MAGIC" and so
  // "CARD_TYPE_MAGIC".
  const std::string name = CardStatFormat::CategoryName(static_cast<std::int32_t>(card.GetCardCategory()));
  Set(_statParameter, White + Localization::GetLocalizedString("CARD_TYPE_" + name));
}

void StatTypeIcon::SetIconByType(MetagameCard::CardCategory category) {
  using C = MetagameCard::CardCategory;
  const CustomRankBox* style = nullptr;
  switch (category) {
    case C::BARRACK: style = &Barrack; break;
    case C::RANGED: style = &Range; break;
    case C::MAGIC: style = &Magic; break;
    case C::ARTILLERY: style = &Artillery; break;
    case C::DAMAGE: style = &Damage; break;
    case C::SUMMON: style = &Summon; break;
    case C::UTILITY: style = &Utility; break;
    case C::MELEE: style = &Melee; break;
    case C::SUPPORT: style = &Support; break;
    case C::TANK: style = &Tank; break;
    case C::FLYING: style = &Flying; break;
  }
  // A category without a case keeps the previous sprite, background and title colour.
  if (style == nullptr) return;
  SetIconSprite(style->icon);
  if (engine::Image* background = _backgroundImage.Get()) background->sprite = style->coloredBackground;
  if (engine::Text* title = _title.Get()) title->color = style->textColor;
}

// --- SkillIcon ---

void SkillIcon::Initialize(std::function<void(SkillIcon*)> onSelected) {
  grayScaleMaterial = CommonAssets::Instance()->assets.grayScaleMaterial;
  onSelected_ = std::move(onSelected);
  if (engine::Button* b = _selectionButton.Get()) {
    // The listener captures this icon, so Deinitialize must remove it before the icon is
    // destroyed. The callback is read from the member at click time, so clearing onSelected_
    // silences it too.
    b->onClick.AddListener([this] {
      if (onSelected_) onSelected_(this);
    });
  }
  SetState(State::Unselected);
}

void SkillIcon::SetState(State state) {
  state_ = state;
  if (engine::Image* selected = _selectedImage.Get()) selected->SetEnabled(state == State::Selected);
}

// Index 0 is the base icon, and skills count from 1, so index 1 shows _skillSprites[0]. An index
// outside the list is logged and the current sprite stays.
void SkillIcon::SetIcon(const MetagameCard& card, std::int32_t index) {
  engine::Image* icon = _icon.Get();
  if (icon == nullptr) return;
  if (index == 0) {
    icon->sprite = baseIconSprite;
    return;
  }
  const auto at = static_cast<std::size_t>(index - 1);
  // The test on index is needed besides the size check, because a negative index has already
  // become a huge unsigned number in at.
  if (index > 0 && at < card._skillSprites.size()) {
    icon->sprite = card._skillSprites[at];
  } else {
    engine::Logger::LogError("The card has no skill sprite " + std::to_string(index - 1));
  }
}

void SkillIcon::ShowIcon() {
  if (engine::CanvasGroup* g = _canvasGroup.Get()) {
    g->alpha = 1;
    g->interactable = true;
    g->blocksRaycasts = true;
  }
  if (engine::LayoutElement* l = layoutElement.Get()) l->ignoreLayout = false;
}

void SkillIcon::HideIcon() {
  if (engine::CanvasGroup* g = _canvasGroup.Get()) {
    g->alpha = 0;
    g->interactable = false;
    g->blocksRaycasts = false;
  }
  if (engine::LayoutElement* l = layoutElement.Get()) l->ignoreLayout = true;
}

void SkillIcon::SetLocked() {
  if (engine::Image* i = _icon.Get()) i->material = grayScaleMaterial;
}

void SkillIcon::SetUnLocked() {
  if (engine::Image* i = _icon.Get()) i->material.clear();
}

// Gives the scene object of the selection image, or null when that image is unset, so callers need
// to check the result.
engine::SceneObject* SkillIcon::GetRectTransform() const {
  const engine::Image* selected = _selectedImage.Get();
  return selected != nullptr ? selected->Owner() : nullptr;
}

void SkillIcon::Deinitialize() {
  grayScaleMaterial.clear();
  // This clears the button completely, including listeners that other code may have added to it.
  if (engine::Button* b = _selectionButton.Get()) b->onClick.RemoveAllListeners();
  onSelected_ = nullptr;
}

// --- EmissionConfiguration ---

EmissionConfiguration::EmissionConfigurationValues EmissionConfiguration::EmissionConfigurationValues::FromJson(
    const nlohmann::json& document) {
  // Starts from the type's defaults and replaces only what the document supplies; a document that
  // is not an object leaves them all in place.
  EmissionConfigurationValues values;
  if (!document.is_object()) return values;
  const auto color = [&document](const char* key, engine::Color& out) {
    const auto it = document.find(key);
    // A colour needs at least three elements: [0.5, 0.2, 0] is taken with alpha 1, while a
    // two-element array keeps the default colour.
    if (it == document.end() || !it->is_array() || it->size() < 3) return;
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
           it->size() > 3 ? (*it)[3].get<float>() : 1.0f};
  };
  color("redChannelColor", values.redChannelColor);
  color("greenChannelColor", values.greenChannelColor);
  color("blueChannelColor", values.blueChannelColor);
  if (const auto it = document.find("stepValue"); it != document.end() && it->is_number()) {
    values.stepValue = it->get<float>();
  }
  return values;
}

void EmissionConfiguration::Initialize(engine::Material* material) {
  // Only the pointer is kept, so the material has to stay alive for as long as SetMaterialColors
  // may be called.
  material_ = material;
  redId_ = engine::Material::PropertyToID("_EmissionColorRed");
  greenId_ = engine::Material::PropertyToID("_EmissionColorGreen");
  blueId_ = engine::Material::PropertyToID("_EmissionColorBlue");
  stepId_ = engine::Material::PropertyToID("_stepValue");
}

void EmissionConfiguration::SetMaterialColors(const EmissionConfigurationValues& values) {
  if (material_ == nullptr) return;
  // SetColor is given a property name, so the stored ids are turned back into names; SetFloat
  // takes the id directly.
  material_->SetColor(engine::Material::PropertyName(redId_), values.redChannelColor);
  material_->SetColor(engine::Material::PropertyName(greenId_), values.greenChannelColor);
  material_->SetColor(engine::Material::PropertyName(blueId_), values.blueChannelColor);
  material_->SetFloat(stepId_, values.stepValue);
}

}  // namespace client::metagame
