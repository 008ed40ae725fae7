/*
 * Copies a simulation animation asset into a structure of the client's own, nested the same way:
 * animations, their frames with attach points, and their events. Times and positions keep their
 * raw integers, with no conversion to float. The result is built anew on each call and handed out
 * as const.
 */
#include "client/match/UiAnimationSettingsOf.h"

#include "simulation/units/GeneratedAssets.h"

namespace client {

namespace {

UiAnimationSettings::AttachPoint AttachPointOf(const sim::AttachPoint& point) {
  UiAnimationSettings::AttachPoint out;
  out.Type = static_cast<std::int32_t>(point.Type);
  out.X = point.Position.X.Raw;
  out.Y = point.Position.Y.Raw;
  out.Z = point.Position.Z.Raw;
  return out;
}

}  // namespace

std::shared_ptr<const UiAnimationSettings> UiAnimationSettingsOf(const sim::authoring::AnimationSettingsAsset& asset) {
  auto settings = std::make_shared<UiAnimationSettings>();
  settings->swfAsset = asset.swfAsset;
  // Comes after the swfAsset copy, so without Settings the caller still gets a non-null result
  // that names the clip.
  if (asset.Settings == nullptr) return settings;
  settings->animations.reserve(asset.Settings->animations.size());
  for (const sim::Animation& animation : asset.Settings->animations) {
    UiAnimationSettings::Animation& out = settings->animations.emplace_back();
    out.Name = animation.Name;
    out.Frames.reserve(animation.Frames.size());
    for (const sim::AnimationFrame& frame : animation.Frames) {
      UiAnimationSettings::Frame& f = out.Frames.emplace_back();
      f.Time = frame.Time.Raw;
      f.AttachPoints.reserve(frame.AttachPoints.size());
      for (const sim::AttachPoint& point : frame.AttachPoints) f.AttachPoints.push_back(AttachPointOf(point));
    }
    out.Events.reserve(animation.Events.size());
    for (const sim::AnimationEvent& event : animation.Events) {
      // Filled by position: the time, then the name as its number, so this line depends on the
      // member order of the event type.
      out.Events.push_back({event.Time.Raw, static_cast<std::int32_t>(event.Name)});
    }
  }
  return settings;
}

void ConfigureClipSettings(SwfUIAnimation& player, const sim::authoring::AnimationSettingsAsset& asset) {
  player.clipSettings(UiAnimationSettingsOf(asset));
}

}  // namespace client
