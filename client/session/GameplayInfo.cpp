/*
 * Keeps one shared slot for the current match record, empty at first.
 */
#include "client/session/GameplayInfo.h"

namespace client {

std::shared_ptr<GameplayInfo>& GameplayInfo::Current() {
  static std::shared_ptr<GameplayInfo> current;
  return current;
}

}  // namespace client
