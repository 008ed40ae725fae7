/*
 * Fills the tab's heading and its not-open line with localised text, once the base tab has
 * initialised; an unset text is skipped.
 */
#include "client/metagame/standins/StandInEventsView.h"

#include "client/localization/Localization.h"

namespace client::metagame {

void StandInEventsView::OnInitialize() {
  TabUIView::OnInitialize();
  if (DropShadowText* text = title.Get()) text->SetText(Localization::GetLocalizedString(TitleKey));
  if (DropShadowText* text = message.Get()) text->SetText(Localization::GetLocalizedString(NotOpenKey));
}

}  // namespace client::metagame
