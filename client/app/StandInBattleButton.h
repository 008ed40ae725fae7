#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// Until the meta-game menu exists, the main scene's battle and cancel buttons start and abandon
// a match as the menu will: the tutorial (default deck, delay allowed) before the tutorial is
// completed, the delayed bot match in an arena marked versus-bot, a player match otherwise, each
// with the selected backend deck; cancel abandons the request.
class StandInBattleButton final : public engine::Component {
 public:
  engine::Ref<engine::Button> battleButton;
  engine::Ref<engine::Button> cancelButton;

  void Battle();
  void Cancel();

 protected:
  void Awake() override;
};

}  // namespace client
