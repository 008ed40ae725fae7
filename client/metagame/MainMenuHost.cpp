/*
 * Holds the pointer to the installed menu host and answers with a default host while there is
 * none.
 */
#include "client/metagame/MainMenuHost.h"

namespace client::metagame {

namespace {
MainMenuHost defaults;
MainMenuHost* installed = nullptr;
}  // namespace

MainMenuHost& MainMenuHost::Current() { return installed != nullptr ? *installed : defaults; }

void MainMenuHost::Set(MainMenuHost* host) { installed = host; }

}  // namespace client::metagame
