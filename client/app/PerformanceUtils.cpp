/*
 * Sorts the device by its memory and records the outcome in static values that other code reads,
 * so ApplyQualitySettings has to run before they are used.
 */
#include "client/app/PerformanceUtils.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

bool& PerformanceUtils::InstantiateViewsOnDemand() {
  static bool onDemand = false;
  return onDemand;
}

int& PerformanceUtils::ContentVariant() {
  static int variant = VariantRetina;
  return variant;
}

int& PerformanceUtils::GraphicsTier() {
  static int tier = -1;
  return tier;
}

bool PerformanceUtils::IsLowEndDevice() {
  const int ram = engine::Engine::Get().GetDevice().systemMemoryMb;
  engine::Logger::Log("Device Info: RAM=" + std::to_string(ram) + "MB");
  // Exactly 4096 MB is not low-end; 4095 MB is.
  return ram < LOW_END_RAM_THRESHOLD_MB;
}

void PerformanceUtils::ApplyQualitySettings() {
  engine::Engine::Get().GetDevice().targetFrameRate = TargetFrameRate;
  if (IsLowEndDevice()) {
    ContentVariant() = VariantHD;
    GraphicsTier() = 0;
    InstantiateViewsOnDemand() = true;
  } else {
    // The tier and the on-demand switch are not touched here, so they keep any value set earlier;
    // Reset restores all three.
    ContentVariant() = VariantRetina;
  }
}

void PerformanceUtils::Reset() {
  InstantiateViewsOnDemand() = false;
  ContentVariant() = VariantRetina;
  GraphicsTier() = -1;
}

}  // namespace client
