/*
 * Fills and drives the chest pop-up from one reward record and the current user data. Configure
 * stores the record first, because the art, progress bar and claim button steps read it back, and
 * then sets the rows, picture and labels. A claim click passes the record to the stored callback
 * and hides the pop-up at once; closing fades the picture and leaves switching off to
 * OnClosedPopUp. The probability page is separate: its address is built from a base and a language
 * code, checked, and handed to the device.
 */
#include "client/metagame/ChestInfoPopUp.h"

#include <cctype>
#include <exception>

#include "client/backend/DataManager.h"
#include "client/localization/Localization.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

// Without user data this yields a default record, so callers need no null check; the copy also
// stays unchanged while a method works on it.
backend::UserData CurrentUser() {
  const auto user = backend::DataManagerBase::GetUserData();
  return user ? *user : backend::UserData{};
}

void SetShown(engine::SceneObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

template <typename T>
void SetShown(const engine::Ref<T>& component, bool shown) {
  if (T* c = component.Get()) c->Owner()->SetActive(shown);
}

// ASCII only, whatever the C locale says of other bytes.
bool AsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool Unreserved(char c) { return AsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

std::string PercentEncoded(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Through unsigned char a byte above 0x7f gives a hex index from 0 to 15 instead of a negative
    // one: 0xC3 becomes %C3, and a space %20.
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(ch)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(Hex[c >> 4]);
      out.push_back(Hex[c & 0x0f]);
    }
  }
  return out;
}

}  // namespace

std::string& ChestProbabilityPage::BaseAddress() {
  static std::string base = "https://www.example.com/drop-rates";
  return base;
}

std::string ChestProbabilityPage::LanguageSegment(std::string_view languageCode) {
  bool plain = !languageCode.empty();
  // One unsuitable character rejects the whole code: "pt-BR" stays as it is, while "pt_BR" and an
  // empty code become "en".
  for (const char c : languageCode) plain = plain && (AsciiAlnum(c) || c == '-');
  return plain ? PercentEncoded(languageCode) : std::string("en");
}

std::string ChestProbabilityPage::Address(std::string_view base, std::string_view languageCode) {
  std::string address(base);
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address + "/chest/" + LanguageSegment(languageCode) + "/index.html";
}

bool ChestProbabilityPage::Open(const std::string& url) {
  // Without a colon the whole text becomes the scheme, and the missing "://" then makes the check
  // below refuse it.
  std::string scheme = url.substr(0, url.find(':'));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool plain = true;
  for (const char c : url) plain = plain && static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
  if ((scheme != "http" && scheme != "https") || url.find("://") != scheme.size() || !plain) {
    engine::Logger::LogError("UIChestInfo: refused a probability page that is not a plain web address");
    return false;
  }
  engine::Engine* e = engine::Engine::Current();
  if (e == nullptr) return false;
  e->GetDevice().OpenUrl(url);
  // True means the address was handed to the device, not that a page was shown.
  return true;
}

const char* UIChestInfo::ChestNameKey(const std::string& type) {
  if (type == backend::ChestTypes::CHEST_SILVER) return "CHEST_INFO_NAME_SILVER";
  if (type == backend::ChestTypes::CHEST_GOLD) return "CHEST_INFO_NAME_GOLD";
  if (type == backend::ChestTypes::CHEST_MAGICAL) return "CHEST_INFO_NAME_MAGICAL";
  if (type == backend::ChestTypes::CHEST_BRAVERY) return "CHEST_INFO_NAME_BRAVERY";
  if (type == backend::ChestTypes::CHEST_LEVEL_UP) return "CHEST_INFO_NAME_LEVEL_UP";
  if (type == backend::ChestTypes::CHEST_ROYAL_GOLD) return "SHOP_ROYAL_GOLD_CHEST";
  if (type == backend::ChestTypes::CHEST_ROYAL_SILVER) return "SHOP_ROYAL_SILVER_CHEST";
  if (type == backend::ChestTypes::CHEST_ROYAL_BRONZE) return "SHOP_ROYAL_BRONZE_CHEST";
  // A type that matches none of these takes the gold name, while ArtOf gives no art for it.
  return "CHEST_INFO_NAME_GOLD";
}

std::string UIChestInfo::GetChestName(const std::string& type) { return Localization::GetLocalizedString(ChestNameKey(type)); }

std::optional<UIChestInfo::ChestArt> UIChestInfo::ArtOf(const std::string& type) {
  if (type == backend::ChestTypes::CHEST_GOLD) return ChestArt::Golden;
  if (type == backend::ChestTypes::CHEST_SILVER) return ChestArt::Silver;
  if (type == backend::ChestTypes::CHEST_MAGICAL) return ChestArt::Magical;
  if (type == backend::ChestTypes::CHEST_BRAVERY) return ChestArt::Bravery;
  if (type == backend::ChestTypes::CHEST_LEVEL_UP) return ChestArt::LevelUp;
  if (type == backend::ChestTypes::CHEST_ROYAL_GOLD) return ChestArt::RoyalGold;
  if (type == backend::ChestTypes::CHEST_ROYAL_SILVER) return ChestArt::RoyalSilver;
  if (type == backend::ChestTypes::CHEST_ROYAL_BRONZE) return ChestArt::RoyalBronze;
  return std::nullopt;
}

IChestSlotView* UIChestInfo::Picture() const {
  const engine::SceneObject* object = chest.Get();
  return object != nullptr ? object->GetComponent<IChestSlotView>() : nullptr;
}

void UIChestInfo::OnAwake() {
  MainMenuPopUp::OnAwake();
  SubscribeButton();
}

void UIChestInfo::SubscribeButton() {
  if (engine::Button* button = claimButton.Get()) {
    // Clearing first lets this run more than once without a click calling the handler twice.
    button->onClick.RemoveAllListeners();
    claimClick_ = button->onClick.AddListener([this] { OnClaimPressed(); });
  }
  if (engine::Button* button = chancesButton.Get()) {
    button->onClick.RemoveAllListeners();
    chancesClick_ = button->onClick.AddListener([this] { OnChancesPressed(); });
  }
}

void UIChestInfo::Configure(const backend::ChestRewardData& chestRewardData, OpenCallback callback, bool isBravery, bool isLocked,
                            bool ignoreStarsAndTime) {
  chestReward_ = chestRewardData;
  const std::string type = chestReward_.type.value_or("");
  if (DropShadowText* text = title.Get()) text->SetText(GetChestName(type));
  // Without a matching art SetChestArt is skipped, and the art, the container's place and the
  // progress bar stay as they were.
  if (const auto art = ArtOf(type)) SetChestArt(*art);
  callback_ = std::move(callback);

  // The total counts random cards as well: 2 random, 10 common, 3 rare, 1 epic and no legendary
  // make 16. Its row is configured as COMMON although it covers all rarities.
  std::int32_t total = chestReward_.GetAmountRandom();
  for (const CardRarity r : {CardRarity::COMMON, CardRarity::RARE, CardRarity::EPIC, CardRarity::LEGENDARY}) {
    total += chestReward_.GetAmountCardsByRarity(r);
  }
  if (UIRarity* row = allCards.Get()) row->Configure(CardRarity::COMMON, total);

  // Missing rows are skipped and do not count, so the message also shows when the list has no
  // usable row.
  bool allZero = true;
  const int rows = static_cast<int>(rarityCards.size());
  for (int i = 0; i < rows; ++i) {
    UIRarity* row = rarityCards[static_cast<std::size_t>(i)].Get();
    if (row == nullptr) continue;
    // Row i stands for the rarity whose number is i + 1, so the order of rarityCards must follow
    // the enum.
    const auto rarity = static_cast<CardRarity>(std::min(i + 1, rows));
    const std::int32_t amount = chestReward_.GetAmountCardsByRarity(rarity);
    row->Configure(rarity, amount);
    row->SetOn(amount != 0);
    allZero = allZero && amount == 0;
  }
  SetShown(allCommonCardsMsg.Get(), allZero);

  if (UIRewardCurrency* row = uiRewardCurrency.Get()) {
    row->Owner()->SetActive(chestReward_.goldReward > 0);
    if (chestReward_.goldReward > 0) row->Configure(UIRewardCurrency::ECurrencyType::GOLD, chestReward_.goldReward);
  }
  if (UIRewardCurrency* row = uiRewardCurrencySecondary.Get()) {
    // One row serves two currencies and tickets win: with 5 tickets and 20 gems it shows the 5
    // tickets, and gems appear only when there are no tickets.
    const bool tickets = chestReward_.eventTicketReward > 0;
    const bool shown = tickets || chestReward_.gemReward > 0;
    row->Owner()->SetActive(shown);
    if (tickets) {
      row->Configure(UIRewardCurrency::ECurrencyType::EVENT_TICKETS, chestReward_.eventTicketReward);
    } else if (shown) {
      row->Configure(UIRewardCurrency::ECurrencyType::GEMS, chestReward_.gemReward);
    }
  }

  ConfigureClaimButton(isBravery, isLocked, ignoreStarsAndTime);
  if (IChestSlotView* picture = Picture()) picture->ConfigureOnlySwf(chestReward_);
  // The pop-up can be configured again, so the look is reset here; a caller that wants the yellow
  // button or a price must set them after Configure.
  SetButtonColorGreen();
  if (DropShadowText* text = buttonClaimText.Get()) text->SetWhiteColor();
  SetShown(currencyCostText, false);

  const std::vector<CardRarity> extra = chestReward_.GetAvailableRandomRarities();
  SetShown(extraRarityCardsParent.Get(), !extra.empty());
  // With 2 random rarities and 4 rows, rows 0 and 1 are switched on, row 1 gets the layout rebuild
  // as its action, and rows 2 and 3 are switched off.
  for (std::size_t i = 0; i < extraRarityCards.size(); ++i) {
    UIRarity* row = extraRarityCards[i].Get();
    if (row == nullptr) continue;
    if (i < extra.size()) {
      row->Configure(extra[i]);
      row->SetOn(true);
      if (i + 1 == extra.size()) row->action = [this] { RebuildLayouts(); };
    } else {
      row->SetOn(false);
    }
  }
}

void UIChestInfo::PlaceContainer(const engine::SceneObject* from) {
  engine::SceneObject* container = containerRectTransform.Get();
  if (container == nullptr || from == nullptr) return;
  container->localPosition = from->localPosition;
  container->rect.sizeDelta = from->rect.sizeDelta;
}

void UIChestInfo::SetChestArt(ChestArt art) {
  // This comes first because ConfigureProgressBar reads art_. The container's regular place and
  // the picture's colours are then restored for every art, which undoes an earlier bravery layout,
  // and bravery applies its own on top.
  art_ = art;
  SetShown(infoContainer.Get(), false);
  ConfigureProgressBar();
  if (IChestSlotView* picture = Picture()) picture->SetGrayscale(false);
  PlaceContainer(regularRectTransform.Get());
  if (art == ChestArt::Bravery) ConfigureBraveryLayout();
}

void UIChestInfo::ConfigureBraveryLayout() {
  PlaceContainer(braveryRectTransform.Get());
  SetShown(infoContainer.Get(), true);
  // All three are hidden first, so at most one of the clock, the matches text and the open text
  // ends up showing.
  SetShown(clock, false);
  SetShown(dailyText, false);
  SetShown(dailyOpenText, false);
  const backend::UserData user = CurrentUser();
  // While it is too early to open, the clock is set to braveryOpenTime, the picture and swords
  // turn grey, and the early return leaves both texts hidden.
  if (!user.GetBraveryIsInTimeToOpen(UIClock::Now())) {
    if (UIClock* c = clock.Get()) {
      c->Owner()->SetActive(true);
      c->EnableClock(true);
      c->Configure(user.braveryOpenTime, nullptr);
    }
    if (IChestSlotView* picture = Picture()) picture->SetGrayscale(true);
    if (engine::Image* swords = swordsImage.Get()) swords->material = grayScaleMaterial;
    return;
  }
  if (IChestSlotView* picture = Picture()) picture->SetGrayscale(false);
  if (engine::Image* swords = swordsImage.Get()) swords->material.clear();
  const std::int32_t required = chestReward_.matchesRequiered;
  // With 10 required and 7 counted, 3 remain; with 9 counted, 1 remains and the singular text is
  // used. From 10 on the open text shows instead.
  const std::int32_t remaining = std::max(0, required - user.matchesToBraveryChest);
  if (user.matchesToBraveryChest < required) {
    if (DropShadowText* text = dailyText.Get()) {
      text->SetText(Localization::GetLocalizedString("OPEN_BATTLE_WIN") + " " + std::to_string(remaining) + " " +
                    Localization::GetLocalizedString(remaining <= 1 ? "BATTLE_CHEST_INSTRUCTIONS_SINGLE" : "BATTLE_CHEST_INSTRUCTIONS"));
      text->Owner()->SetActive(true);
    }
  } else if (DropShadowText* text = dailyOpenText.Get()) {
    text->SetText(Localization::GetLocalizedString("OPEN_BATTLE_CHEST"));
    text->Owner()->SetActive(true);
  }
}

void UIChestInfo::ConfigureProgressBar() {
  UIProgressBar* bar = progressBar.Get();
  if (bar == nullptr) return;
  if (art_ != ChestArt::Bravery) {
    bar->Owner()->SetActive(false);
    return;
  }
  bar->Owner()->SetActive(true);
  bar->Configure(CurrentUser().matchesToBraveryChest, chestReward_.matchesRequiered);
}

void UIChestInfo::ConfigureClaimButton(bool isBravery, bool isLocked, bool ignoreStarsAndTime) {
  const backend::UserData user = CurrentUser();
  bool enabled = false;
  // A locked chest is refused in each case. Bravery asks for enough matches, ignoreStarsAndTime
  // for nothing more, and otherwise both stars and time must suffice: 4 stars of 5 keep the button
  // locked even when the chest opens right now.
  if (isBravery) {
    enabled = user.matchesToBraveryChest >= chestReward_.matchesRequiered && !isLocked;
  } else if (ignoreStarsAndTime) {
    enabled = !isLocked;
  } else {
    const bool onTime = chestReward_.openInTime.value_or("") == RightNow || UIClock::Now().IsAfter(user.nextChestWaiting);
    enabled = !isLocked && user.stars >= chestReward_.starsRequiredToOpen && onTime;
  }
  if (engine::Button* button = claimButton.Get()) {
    button->interactable = enabled;
    // An empty material name takes off the disabled look left by an earlier call.
    if (auto* image = button->GetComponent<engine::Image>()) image->material = enabled ? std::string() : disabledMaterial;
  }
  if (DropShadowText* text = buttonClaimText.Get()) text->SetText(Localization::GetLocalizedString(enabled ? ClaimKey : LockedKey));
}

void UIChestInfo::SetButtonColorGreen() {
  if (engine::Button* button = claimButton.Get()) {
    if (auto* image = button->GetComponent<engine::Image>()) image->sprite = greenButtonSprite;
  }
}

void UIChestInfo::SetButtonColorYellow() {
  if (engine::Button* button = claimButton.Get()) {
    if (auto* image = button->GetComponent<engine::Image>()) image->sprite = yellowButtonSprite;
  }
}

void UIChestInfo::OnClaimPressed() {
  engine::Button* button = claimButton.Get();
  if (button == nullptr || !button->IsInteractable()) return;
  if (callback_) {
    // The callback may configure this pop-up again; it runs on a copy.
    const OpenCallback callback = callback_;
    callback(chestReward_, false);
  }
  Hide(true);
}

void UIChestInfo::OnChancesPressed() {
  engine::Button* button = chancesButton.Get();
  if (button == nullptr || !button->IsInteractable()) return;
  try {
    // The result is not needed here, as Open logs a refused address itself. Exceptions are caught
    // so that they do not leave the click handler.
    ChestProbabilityPage::Open(ChestProbabilityPage::Address(ChestProbabilityPage::BaseAddress(),
                                                             Localization::GetCurrentLocale().GetLanguageCode()));
  } catch (const std::exception& e) {
    engine::Logger::LogError(std::string("UIChestInfo: the probability page failed to open: ") + e.what());
  }
}

void UIChestInfo::RebuildLayouts() {
  for (engine::SceneObject* root : {extraRarityCardsRect.Get(), content.Get()}) {
    if (root == nullptr) continue;
    if (auto* group = root->GetComponent<engine::HorizontalOrVerticalLayoutGroup>()) group->Layout();
  }
}

void UIChestInfo::Show() {
  MainMenuPopUp::Show();
  RebuildLayouts();
}

void UIChestInfo::Hide(bool immediate) {
  MainMenuPopUp::Hide(immediate);
  // Stops a second claim while the picture fades. Show does not turn the button on again;
  // ConfigureClaimButton does.
  if (engine::Button* button = claimButton.Get()) button->interactable = false;
  IChestSlotView* picture = Picture();
  if (immediate) {
    if (picture != nullptr) picture->SetAlpha(0);
    Owner()->SetActive(false);
  } else if (picture != nullptr) {
    // The owner stays active for the fade; OnClosedPopUp switches it off.
    picture->FadeOut(PictureFadeTime);
  }
}

void UIChestInfo::OnClosePressed() {
  MainMenuPopUp::OnClosePressed();
  Hide(false);
}

void UIChestInfo::OnOpened() {
  MainMenuPopUp::OnOpened();
  // Reads the user data again, so the bar shows the match count as of opening and not as of
  // Configure.
  ConfigureProgressBar();
}

void UIChestInfo::OnClosedPopUp() {
  MainMenuPopUp::OnClosedPopUp();
  Owner()->SetActive(false);
}

}  // namespace client::metagame
