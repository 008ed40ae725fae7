#include "client/analytics/publisher/TelvarnMetrics.h"

#include "client/analytics/publisher/TelvarnDefaults.h"
#include "client/analytics/publisher/TelvarnWorker.h"
#include "client/shell/JsonWriter.h"

namespace client::telvarn {
namespace {

Json::Value Tag(const std::string& name, const std::string& value) {
  return Json::Dictionary{{"tagVal", value.substr(0, 99)}, {"tagName", name.substr(0, 99)}};
}

}  // namespace

TelvarnMetrics::TelvarnMetrics(TelvarnWorker& worker, std::string address)
    : worker_(worker), address_(std::move(address)) {}

std::vector<std::string> TelvarnMetrics::VersionParts(const std::string& version) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (parts.size() < 3) {
    if (start > version.size()) {
      parts.emplace_back();
      continue;
    }
    const std::size_t dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    start = dot == std::string::npos ? version.size() + 1 : dot + 1;
  }
  return parts;
}

std::string TelvarnMetrics::Body(const std::string& name, std::uint32_t ratePercent, const Tags& tags, int value) {
  const std::vector<std::string> v = VersionParts(TelvarnDefaults::ClientModuleVersion());
  const std::string bundle = TelvarnDefaults::BundleId();
  Json::Dictionary instance{{"value", ratePercent == 0 ? 0 : value * 100 / static_cast<int>(ratePercent)}};
  if (!tags.empty()) {
    Json::List list;
    for (const auto& [tagName, tagValue] : tags) list.push_back(Tag(tagName, tagValue));
    instance.emplace_back("tags", std::move(list));
  }
  const Json::Dictionary global{{"appId", "osktelvarn"},
                                {"appVersion", v[0] + "." + v[1] + "." + v[2]},
                                {"environment", "production"},
                                {"platform", TelvarnDefaults::Platform()},
                                {"extraTags", Json::List{Tag("bundleId", bundle), Tag("major", v[0]), Tag("minor", v[1]),
                                                         Tag("patch", v[2])}}};
  const Json::Dictionary event{{"name", "osktelvarn." + name}, {"type", "counter"}, {"instances", Json::List{instance}}};
  return Json::Serialize(Json::Dictionary{{"global", global}, {"events", Json::List{event}}});
}

void TelvarnMetrics::Count(const std::string& name, std::uint32_t ratePercent, const Tags& tags, int value) {
  if (address_.empty()) return;
  worker_.Post([this, name, ratePercent, tags, value] {
    if (ratePercent < 100) {
      std::lock_guard lock(mutex_);
      if (std::uniform_int_distribution<std::uint32_t>(0, 99)(random_) >= ratePercent) return;
    }
    (void)worker_.Post(address_, Body(name, ratePercent, tags, value), {{"Content-Type", "text/plain; charset=utf-8"}});
    std::lock_guard lock(mutex_);
    ++sent_;
  });
}

std::size_t TelvarnMetrics::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

}  // namespace client::telvarn
