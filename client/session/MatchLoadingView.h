#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/cards/DeckInfo.h"
#include "client/session/MatchLoadingIcon.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Routine.h"

namespace backend {
struct PreBattleData;
}

namespace client {

// The versus screen shown while a stage loads: both players' names, trophies (medals in the
// colosseum) and decks, and the match's stage randomizers, for at least minLoadingTime seconds.
// A player match takes the opponent from the pre-battle data. Its animator's clips call OnShow,
// OnSwordsImpact, ShowIcons, PlayOut and OnHidden; main thread.
class MatchLoadingView : public LoadingView, public engine::IAnimationEventReceiver {
 public:
  static constexpr std::size_t IconCount = 8;  // 0 the hero, 1..3 the powers, 4..7 the towers

  // Plays "in", "idle" and "out" of the versus animation.
  engine::Ref<engine::VectorAnimationPlayer> swfClipController;
  // Boolean parameters "Show" and "Hide"; its "Show" and "Hide" states are the authored clips.
  engine::Ref<engine::Animator> viewAnimator;
  engine::Ref<engine::CanvasGroup> contentCanvasGroup;
  std::vector<engine::Ref<MatchLoadingIcon>> opponentIcons, localPlayerIcons;
  engine::Ref<DropShadowText> opponentUserName, opponentTrophies, opponentMedals;
  engine::Ref<DropShadowText> localUserName, localTrophies, localMedals;
  engine::Ref<DropShadowText> stageRandomizerTitle, positiveRandomizerText, negativeRandomizerText;
  engine::Ref<engine::SceneObject> loadingTextContainer;
  float minLoadingTime = 10;
  // The opponent's name as shown; read by the stage scene.
  std::string opponentName;

  void Show() override;
  // Waits for the minimum time, then starts the authored hide; OnHidden ends it.
  void Hide() override;
  [[nodiscard]] bool FullyVisible() const override { return state == EState::Visible && _rayHidden; }
  void ReleaseAssets();
  [[nodiscard]] bool GetMinTimeReached() const { return _minTimeReached; }

  // Animation callbacks.
  void OnShow();
  void OnSwordsImpact();
  void ShowIcons();
  void PlayOut();
  void OnHidden() override;
  void OnAnimationEvent(const std::string& function) override;

  // The pre-battle data as this view applies it; also the success step of the pre-battle call.
  void ApplyPreBattleData(const backend::PreBattleData& data);
  // Empties the deck's powers and towers and adds the backend cards found in the card catalogue,
  // by their kind; the hero is replaced only by a hero card.
  static void RebuildDeck(DeckInfo& deck, const std::vector<backend::CardData>& cards);

  [[nodiscard]] const DeckInfo& OpponentDeck() const { return _opponentDeck; }
  [[nodiscard]] bool CanShowMedals() const { return _canShowMedals; }
  [[nodiscard]] const std::string& CurrentArena() const { return _currentArena; }

 protected:
  void OnInitialize() override;

 private:
  engine::Routine DeckRoutine(bool online);
  engine::Routine IconsRoutine();
  engine::Routine MinTimeRoutine();
  engine::Routine HideRoutine();
  void StartAnimation();
  void OnClipCompleted();
  void SetPlayerInfo(DropShadowText* name, DropShadowText* trophies, DropShadowText* medals, const std::string& userName,
                     std::optional<std::int32_t> trophyCount, std::optional<std::int32_t> medalCount);
  void SetLocalPlayerInfo();
  void SetBotInfo();
  void ShowDeckIcons(const DeckInfo& deck, const std::vector<engine::Ref<MatchLoadingIcon>>& icons);
  [[nodiscard]] bool InColiseum() const;

  bool _minTimeReached = false;
  bool _rayHidden = false;
  std::string _currentArena;
  DeckInfo _opponentDeck;
  bool _canShowMedals = true;
  bool playingOut_ = false;
  bool clipListening_ = false;
};

}  // namespace client
