#pragma once

namespace client {
class Swipe;
}  // namespace client

namespace client::metagame {

// What the pop-up and tab bases need of the main-menu singleton. The singleton installs itself
// with Set when it is created and clears it when it goes; until then the defaults apply: no
// swipe, and the menu's standard slide easing.
class MainMenuHost {
 public:
  virtual ~MainMenuHost() = default;

  // The footer's swipe controller, or none.
  [[nodiscard]] virtual Swipe* GetSwipe() { return nullptr; }
  // The tab slide easing.
  [[nodiscard]] virtual float MenusInterpolationFrequency() const { return 0.5f; }
  [[nodiscard]] virtual float MenusInterpolationAmplitude() const { return 1.5f; }
  [[nodiscard]] virtual float MenusInterpolationPower() const { return 2.2f; }
  // The shared loading indicator that view controllers show while a view is on its way.
  virtual void ShowLoadingView() {}
  virtual void HideLoadingView() {}
  // The footer's shop tab, and the tab to the right of the current one unless it forbids that.
  virtual void OpenShopTab() {}
  virtual void OpenShopFromMainMenu() {}
  // Scrolls the shop to where a currency is sold (its special offer when one is on sale), by
  // the currency's prize type: 3 gold, 1 gems, 6 summon scrolls.
  virtual void GoToShopCurrency(int /*prizeType*/) {}
  // Scrolls the shop to its gold or its gem section.
  virtual void SetShopCoinsPosition(bool /*animated*/) {}
  virtual void SetShopGemsPosition(bool /*animated*/) {}

  // The installed host, or the defaults.
  [[nodiscard]] static MainMenuHost& Current();
  // Installs a host; nullptr goes back to the defaults. The caller keeps ownership.
  static void Set(MainMenuHost* host);
};

}  // namespace client::metagame
