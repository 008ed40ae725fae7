// Linked into the test and benchmark binaries that build frames of the whole simulation: their
// fixtures make contexts of their own system lists, not only through SystemSetup::CreateSystems,
// so every layer's component kinds are installed here before any test runs.
#include "simulation/match/MatchComponents.h"

namespace {

const bool installed = [] {
  sim::InstallMatchComponents();
  return true;
}();

}  // namespace
