#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ContentCatalog.h"
#include "platform/web/HttpClient.h"

namespace web {

// Bundles over HTTP: a read of "catalog.json" is a GET of "<base>/bundles/catalog.json". Reads
// complete when the catalogue polls this source, once a frame. Only paths of plain names reach
// the network; a non-200 answer or a body above the size limit fails the read.
class HttpBundleSource final : public engine::BundleSource {
 public:
  // `base` is the backend's absolute http or https address; throws std::invalid_argument when
  // it is not one.
  explicit HttpBundleSource(std::string base, int timeoutSeconds = 60);
  std::shared_ptr<Read> Fetch(const std::string& path) override;
  void Poll() override;

  // Larger bodies fail the read (default 256 MB).
  std::uint64_t maxBodyBytes = 256ull * 1000 * 1000;
  // How long a poll waits for socket activity (0 on the frame loop; tools and tests wait).
  int pollWaitMs = 0;

 private:
  struct Pending {
    std::shared_ptr<Read> read;
    Future<HttpResponse> response;
  };
  std::string base_;
  int timeoutSeconds_;
  HttpClient client_;
  std::vector<Pending> pending_;
};

}  // namespace web
