/*
 * Fills the shop tab's heading and line with localised text on each Init and counts the calls; an
 * unset text is skipped.
 */
#include "client/metagame/standins/StandInShopView.h"

#include "client/localization/Localization.h"

namespace client::metagame {

void StandInShopView::Init() {
  ++initCount_;
  if (DropShadowText* text = title.Get()) text->SetText(Localization::GetLocalizedString(TitleKey));
  if (DropShadowText* text = message.Get()) text->SetText(Localization::GetLocalizedString(NotOpenKey));
}

}  // namespace client::metagame
