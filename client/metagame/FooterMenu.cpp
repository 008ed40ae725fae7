/*
 * Forwards clicks on the tab strip to the metagame hub and applies selection, alpha and input
 * changes to the bar. A Ref that is not set turns the matching call into a no-op.
 */
#include "client/metagame/FooterMenu.h"

#include "client/metagame/MetagameEvents.h"

namespace client::metagame {

void FooterMenu::Init() {
  if (TabsView* tabs = _tabsView.Get()) Resubscribe(tabs->EventOnTabClick, Listen(this, &FooterMenu::OnTabChanged));
}

void FooterMenu::OnDestroy() {
  // Binding the same object and method as Init identifies the connection to remove, so the strip
  // cannot call a destroyed menu.
  if (TabsView* tabs = _tabsView.Get()) tabs->EventOnTabClick.Disconnect(Signal<TabView*>::Bind(this, &FooterMenu::OnTabChanged));
}

void FooterMenu::OnTabChanged(TabView* tab) { MetagameEvents::Instance()->EventMainMenuTabChanged.Emit(tab); }

void FooterMenu::SelectTab(TabView* tab) {
  TabsView* tabs = _tabsView.Get();
  // The strip takes a reference, so a null tab has to be stopped here.
  if (tabs != nullptr && tab != nullptr) tabs->SelectTab(*tab);
}

void FooterMenu::SelectRightTab() {
  if (TabsView* tabs = _tabsView.Get()) tabs->SelectRightTab();
}

void FooterMenu::SetAlpha(float alpha) {
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = alpha;
}

void FooterMenu::EnableCanvasGroup() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->interactable = true;
    group->blocksRaycasts = true;
  }
}

// Alpha stays as it is: the bar remains visible but ignores input.
void FooterMenu::DisableCanvasGroup() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->interactable = false;
    group->blocksRaycasts = false;
  }
}

}  // namespace client::metagame
