#pragma once

#include "client/ui/Tabs.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// The main menu's bottom tab bar. Its content is moved in and out by the main-menu singleton,
// which keeps IsVisible; every tab change is reported to the hub.
class FooterMenu : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> content;
  engine::Ref<TabView> battleTab;
  engine::Ref<TabView> collectionTab;
  engine::Ref<TabView> shopTab;
  engine::Ref<TabView> eventsTab;
  engine::Ref<TabView> clansTab;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<TabsView> _tabsView;
  bool IsVisible = false;

  // Subscribes the tab strip's clicks; safe to call again.
  void Init();
  void OnTabChanged(TabView* tab);
  // Tabs that are not set are skipped.
  void SelectTab(TabView* tab);
  void SelectRightTab();
  void SetAlpha(float alpha);
  void EnableCanvasGroup();
  void DisableCanvasGroup();

  [[nodiscard]] TabView* GetBattleTab() const { return battleTab.Get(); }
  [[nodiscard]] TabView* GetCollectionTab() const { return collectionTab.Get(); }
  [[nodiscard]] TabView* GetShopTab() const { return shopTab.Get(); }
  [[nodiscard]] TabView* GetEventsTab() const { return eventsTab.Get(); }
  [[nodiscard]] TabView* GetClansTab() const { return clansTab.Get(); }
  [[nodiscard]] engine::CanvasGroup* GetCanvasGroup() const { return canvasGroup.Get(); }
  [[nodiscard]] TabsView* GetTabsView() const { return _tabsView.Get(); }

 protected:
  void OnDestroy() override;
};

}  // namespace client::metagame
