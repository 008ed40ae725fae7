#pragma once

namespace client {

// The widgets of the UI toolkit as components of scene documents; RegisterUiComponents calls it.
void RegisterWidgetComponents();

}  // namespace client
