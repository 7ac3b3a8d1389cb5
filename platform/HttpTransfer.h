#pragma once

// One transfer of the HTTP client, on its worker thread: the curl handle of a request, its header and
// body set-up, and the answer as it arrives. Internal to the client.

#include "platform/HttpCache.h"
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

namespace http_detail {
std::string Lower(std::string_view text);
bool SameName(std::string_view a, std::string_view b);
// Header-line trim: space and tab before, and space, tab and the line end after.
std::string_view Trim(std::string_view text);
// HTTP/2 answers carry no reason phrase; callers still get the usual text for the code.
const char* StandardReason(int code);
}  // namespace http_detail

struct HttpTransfer {
    std::shared_ptr<HttpRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    std::string formBody;
    HttpResponse response;
    std::optional<HttpCache::Entry> cached;
    int attempt = 0;
    bool wantsProgress = false;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    HttpTransfer() = default;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    ~HttpTransfer();

    // Makes the curl handle for the request; the cache adds its validators to a GET that may use it.
    bool Configure(HttpCache& cache);

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* user);
    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    void AddHeader(const std::string& name, const std::string& value);
    void RemoveHeader(const std::string& name);
    void SetBody(bool hasContentType);
};

}  // namespace platform
