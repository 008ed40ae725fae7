#pragma once

namespace client {

// The device-tier decision that later parts read.
class PerformanceUtils {
 public:
  static constexpr int LOW_END_RAM_THRESHOLD_MB = 4096;
  static constexpr int TargetFrameRate = 60;
  // Content variants as the download tool numbers them.
  static constexpr int VariantRetina = 0;
  static constexpr int VariantHD = 1;

  // Set on low-end devices: view controllers build their views when first opened.
  static bool& InstantiateViewsOnDemand();
  // The content variant decided here, for the content downloads.
  static int& ContentVariant();
  // The graphics tier: low-end devices get the first (0); others keep theirs (-1: untouched).
  static int& GraphicsTier();

  // Logs "Device Info: RAM=<n>MB"; below 4096 MB is low-end.
  static bool IsLowEndDevice();
  static void ApplyQualitySettings();
  // Back to the process-start values (tests).
  static void Reset();
};

}  // namespace client
