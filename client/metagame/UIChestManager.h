#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/ChestRecords.h"
#include "client/backend/Results.h"
#include "client/backend/ShopRecords.h"
#include "platform/web/Future.h"

namespace client::metagame {

using EChestSource = backend::ChestData::EChestSource;

// What the chest service asks of the full-screen chest opening view. The main menu hands over
// an adapter of its opening view.
class IChestOpeningView {
 public:
  virtual ~IChestOpeningView() = default;
  // The full-screen tap button that opens the shown chest.
  virtual void SetOpenButtonInteractable(bool value) = 0;
  // The closed chest, before its contents are known.
  virtual void ShowChest(const std::string& type, EChestSource source) = 0;
  virtual void OpenChest(const std::string& type, EChestSource source, const backend::RewardData& rewards, bool openInstantly) = 0;
  // A chest whose contents are known without a backend call.
  virtual void ShowChestOnlyRender(const backend::ChestData& chest, const backend::RewardData& rewards) = 0;
  // True from a shown chest until the view has closed.
  [[nodiscard]] virtual bool GetIsOpen() const = 0;
};

// How a caller describes the chest to open.
struct OpenChestParams {
  std::string chestId;
  // Empty when the caller does not know it: the chest shows once the backend answers.
  std::string chestType;
  // The road reward id, or the chest reward reference of a bought chest.
  std::string rewardId;
  std::shared_ptr<const backend::PurchaseConfirmationData> purchaseData;
  std::function<void()> onCompleted;
  EChestSource chestSource = EChestSource::XpRoad;
  bool openInstantly = false;
};

// The one way to open a chest from any screen of the main menu: shows it in the opening view,
// opens it through the backend operation of its source and hands the rewards to the view. One
// opening at a time: a call while an opening is pending or its chest is still shown is refused
// and gets the running task. Main thread only.
class UIChestManager {
 public:
  static constexpr const char* PLACEHOLDER_CHEST_ID = "66ec2914085dc7586581190b";

  // The backend opening of a source, retried as a whole; `id` is the chest id (Other,
  // Purchase) or the road reward id (XpRoad, TrophyRoad). The road claims arrive as opening
  // results. Tests replace it.
  struct Backend {
    std::function<web::Future<backend::OpenChestResult>(EChestSource source, const std::string& id,
                                                        const backend::PurchaseConfirmationData* purchase)>
        open;
  };
  static Backend& Calls();
  // How the screens reach the main menu's instance; the main menu sets it.
  static std::function<UIChestManager*()>& Locator();

  void Initialize(IChestOpeningView* openingView) { view_ = openingView; }
  [[nodiscard]] IChestOpeningView* GetChestOpeningView() const { return view_; }

  // The player's owned chests, or null when that record is not loaded.
  [[nodiscard]] static const std::vector<backend::ChestData>* GetChestsToOpen();
  // The queue becomes the unopened chests of `chests`, in order.
  const std::vector<backend::ChestData>& HaveChestToOpen(const backend::ChestsData* chests);
  void CheckUnopenedChests(std::function<void()> onCompleted);
  void ShowNextChest();
  // Done once the backend call and its success step are done, not when the player has seen the
  // rewards.
  web::Future<web::Unit> OpenChest(OpenChestParams chestParams);
  // A chest the backend has already opened.
  void OpenChest(const backend::OpenChestResult& result, EChestSource chestSource);

  void OpenStadiumRankChestOnlyRender(const backend::RewardData& rewardData, const std::string& type);
  void ShowShopPackChestOnlyRender(const backend::CardsRewards& cardsRewards, std::int32_t goldAmount, std::int32_t gemsAmount,
                                   const std::string& type);
  void DebugChest();

  [[nodiscard]] const std::vector<backend::ChestData>& GetQueue() const { return chestsToOpen_; }
  [[nodiscard]] std::int32_t GetChestIndex() const { return chestIndex_; }
  [[nodiscard]] bool IsOpening() const;

 private:
  void OnOpened(const backend::OpenChestResult& result, const OpenChestParams& params);
  void ReportTrophyProgression(const backend::RewardData& rewards) const;
  void CallCompletion();
  void SetOpenButton(bool value) const;

  IChestOpeningView* view_ = nullptr;
  std::int32_t chestIndex_ = 0;
  std::vector<backend::ChestData> chestsToOpen_;
  std::function<void()> onCompleted_;
  std::shared_ptr<web::Future<web::Unit>> running_;
  // An answer that arrives after the service is gone does nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace client::metagame
