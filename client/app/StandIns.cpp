#include "client/app/StandIns.h"

#include "client/backend/AppPreferences.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Preferences.h"

namespace client {

int& UserInputLock::ReleaseCount() {
  static int count = 0;
  return count;
}

void ReconnectInformation::Reset() {
  ++ResetCount();
  backend::AppPreferences::SetString(PREFS_KEY, "");
}

int& ReconnectInformation::ResetCount() {
  static int count = 0;
  return count;
}

}  // namespace client
