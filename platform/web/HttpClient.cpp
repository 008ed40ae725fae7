/*
 * Runs HTTP transfers on one libcurl multi handle, driven by the calling thread. Send() checks the
 * URL, sets up an easy handle and stores it in a Transfer with the data libcurl points into.
 * Poll() moves the transfers along, takes finished ones out of the map, frees their handles and
 * only then completes their futures. Failures before the start are thrown from Send(), while later
 * ones arrive as an HttpResponse with an Outcome.
 */
#include "platform/web/HttpClient.h"

#include <curl/curl.h>

#include <map>
#include <stdexcept>

namespace web {
namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlGlobal() { curl_global_cleanup(); }
};

// The function-local static initialises libcurl once, on first use, even with several threads. It
// is complete before a client's constructor ends, so a client with static storage is destroyed
// before the global cleanup runs.
void EnsureCurl() { static CurlGlobal global; }

std::string ReasonPhrase(long status) {
  static const std::map<long, const char*> phrases = {
      {400, "Bad Request"},  {401, "Unauthorized"},       {403, "Forbidden"},
      {404, "Not Found"},    {405, "Method Not Allowed"}, {408, "Request Timeout"},
      {409, "Conflict"},     {421, "Misdirected Request"}, {422, "Unprocessable Entity"},
      {429, "Too Many Requests"}, {500, "Internal Server Error"}, {502, "Bad Gateway"},
      {503, "Service Unavailable"}, {504, "Gateway Timeout"}};
  auto it = phrases.find(status);
  // 404 gives "HTTP/1.1 404 Not Found"; a status outside the table, such as 418, gives just
  // "HTTP/1.1 418". The prefix is fixed text, not the protocol version in use.
  return "HTTP/1.1 " + std::to_string(status) + (it == phrases.end() ? "" : std::string(" ") + it->second);
}

// The client's own error texts; a time-out reads exactly "Request timeout".
std::string TransportErrorText(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: return "Unable to complete SSL connection";
    case CURLE_WRITE_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_BAD_CONTENT_ENCODING: return "Failed to receive data";
    default: return curl_easy_strerror(code);
  }
}

// With flags of 0 libcurl assumes no scheme, so "host/path" fails to parse; a scheme that parses
// but is neither http nor https is refused by the second test.
void ValidateUrl(const std::string& url) {
  CURLU* handle = curl_url();
  const CURLUcode parsed = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0);
  char* scheme = nullptr;
  std::string schemeText;
  if (parsed == CURLUE_OK && curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
    schemeText = scheme;
    curl_free(scheme);
  }
  curl_url_cleanup(handle);
  if (parsed != CURLUE_OK || (schemeText != "http" && schemeText != "https")) {
    throw std::invalid_argument("Invalid URL: " + url);
  }
}

// libcurl takes a return value other than the offered size as a write error, so a discarded body
// (null target) must still be reported in full.
size_t WriteBody(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<std::string*>(target);
  if (body != nullptr) body->append(data, size * count);
  return size * count;
}

}  // namespace

struct HttpClient::Impl {
  // Kept on the heap behind a unique_ptr so its address stays the same: libcurl holds raw pointers
  // to Body and to the text in Request.Body until the transfer ends.
  struct Transfer {
    CURL* Easy = nullptr;
    curl_slist* Headers = nullptr;
    HttpRequest Request;
    std::string Body;
    std::chrono::steady_clock::time_point Started;
    Future<HttpResponse> Result;
  };

  CURLM* Multi = nullptr;
  std::map<CURL*, std::unique_ptr<Transfer>> Transfers;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  EnsureCurl();
  impl_->Multi = curl_multi_init();
}

HttpClient::~HttpClient() {
  // Each easy handle leaves the multi handle before it is cleaned up, and its future ends with an
  // error, so its continuations still run.
  for (auto& [easy, transfer] : impl_->Transfers) {
    curl_multi_remove_handle(impl_->Multi, easy);
    curl_slist_free_all(transfer->Headers);
    curl_easy_cleanup(easy);
    transfer->Result.Fail(std::make_exception_ptr(std::runtime_error("web request abandoned")));
  }
  curl_multi_cleanup(impl_->Multi);
}

std::size_t HttpClient::InFlight() const { return impl_->Transfers.size(); }

Future<HttpResponse> HttpClient::Send(HttpRequest request) {
  ValidateUrl(request.Url);
  auto transfer = std::make_unique<Impl::Transfer>();
  // Moved in first, since the options below must point into the stored request, not into the
  // parameter.
  transfer->Request = std::move(request);
  const HttpRequest& r = transfer->Request;
  CURL* easy = curl_easy_init();
  if (easy == nullptr) throw std::runtime_error("Cannot create a web request");
  transfer->Easy = easy;

  curl_easy_setopt(easy, CURLOPT_URL, r.Url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.ReadBody ? &transfer->Body : nullptr);
  if (r.TimeoutSeconds >= 1) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(r.TimeoutSeconds));

  if (r.Method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (r.Method == "POST" || r.Method == "PUT" || (r.Method != "GET" && r.Body)) {
    // POSTFIELDS makes the request a POST; CUSTOMREQUEST swaps only the method word, so a PUT or a
    // DELETE carries its body the same way.
    if (r.Method == "POST") curl_easy_setopt(easy, CURLOPT_POST, 1L);
    else curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.Method.c_str());
    const std::string* body = r.Body ? &*r.Body : nullptr;
    // An explicit size lets the body hold zero bytes; with no body, size 0 and "" send an empty
    // one rather than have libcurl ask a read callback.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body ? body->data() : "");
  } else if (r.Method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.Method.c_str());
  }

  bool hasContentType = false;
  for (const auto& [name, value] : r.Headers) {
    if (curl_strequal(name.c_str(), "Content-Type")) hasContentType = true;
    // "Name;" is libcurl's way of sending a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    transfer->Headers = curl_slist_append(transfer->Headers, line.c_str());
  }
  // libcurl would label every POST body as a form; a request without a type sends none.
  if (!hasContentType) transfer->Headers = curl_slist_append(transfer->Headers, "Content-Type:");
  // An empty "Expect:" drops that header, so a large body is not held back for a 100 Continue.
  transfer->Headers = curl_slist_append(transfer->Headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->Headers);

  transfer->Started = std::chrono::steady_clock::now();
  if (curl_multi_add_handle(impl_->Multi, easy) != CURLM_OK) {
    // The transfer is not in the map yet, so neither Poll() nor the destructor would free these.
    curl_slist_free_all(transfer->Headers);
    curl_easy_cleanup(easy);
    throw std::runtime_error("Cannot start a web request");
  }
  auto result = transfer->Result;
  impl_->Transfers.emplace(easy, std::move(transfer));
  return result;
}

void HttpClient::Poll(int waitMs) {
  if (impl_->Transfers.empty()) return;
  int running = 0;
  if (waitMs > 0) curl_multi_poll(impl_->Multi, nullptr, 0, waitMs, nullptr);
  curl_multi_perform(impl_->Multi, &running);

  std::vector<std::pair<std::unique_ptr<Impl::Transfer>, CURLcode>> finished;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(impl_->Multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto it = impl_->Transfers.find(message->easy_handle);
    if (it == impl_->Transfers.end()) continue;
    finished.emplace_back(std::move(it->second), message->data.result);
    impl_->Transfers.erase(it);
  }

  // Completed after the read loop: a continuation may start new requests.
  for (auto& [transfer, code] : finished) {
    HttpResponse response;
    CURL* easy = transfer->Easy;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t downloaded = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &downloaded);
    response.StatusCode = status;
    response.DownloadedBytes = static_cast<std::uint64_t>(downloaded);
    response.DurationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - transfer->Started).count();
    // Set whatever the result code, so a transfer cut off midway still hands over the part
    // received.
    if (transfer->Request.ReadBody) response.Body = std::move(transfer->Body);
    if (code != CURLE_OK) {
      response.Outcome = (code == CURLE_WRITE_ERROR || code == CURLE_BAD_CONTENT_ENCODING)
                             ? HttpOutcome::DataProcessingError
                             : HttpOutcome::ConnectionError;
      response.ErrorText = TransportErrorText(code);
      // A time-out may strike after the status line came in; the code is reset so that 0 goes with
      // every ConnectionError.
      if (response.Outcome == HttpOutcome::ConnectionError) response.StatusCode = 0;
    } else if (status >= 400) {
      response.Outcome = HttpOutcome::ProtocolError;
      response.ErrorText = ReasonPhrase(status);
    }
    // Set() runs continuations at once, so the handles are released first.
    curl_multi_remove_handle(impl_->Multi, easy);
    curl_slist_free_all(transfer->Headers);
    curl_easy_cleanup(easy);
    transfer->Result.Set(std::move(response));
  }
}

}  // namespace web
