#pragma once

namespace sim {

// Installs every layer's component kinds for this process's frames (ComponentTable.h), at their
// fixed type ids. A match installs them through SystemSetup::CreateSystems; anything else that
// builds frames of the whole simulation calls this first. Later calls change nothing.
void InstallMatchComponents();

}  // namespace sim
