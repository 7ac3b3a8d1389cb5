#pragma once

// The HTTP client's response cache: answers to GET requests keyed by URL, kept in memory with their
// validators so the next request for the URL can ask the server whether they still hold. Bounded in
// bytes; the least recently used answers go first. Internal to the client; any thread.

#include "platform/HttpClient.h"

#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

class HttpCache {
public:
    struct Entry {
        HttpResponse response;
        std::string etag;
        std::string lastModified;
    };

    explicit HttpCache(size_t maxBytes = size_t{64} << 20, size_t maxEntryBytes = size_t{8} << 20)
        : maxBytes_(maxBytes), maxEntryBytes_(maxEntryBytes) {}

    std::optional<Entry> Find(const std::string& url);
    // Keeps a 200 answer that carries a validator and does not forbid storing; drops the URL otherwise.
    void Store(const std::string& url, const HttpResponse& response);
    // A 304 may bring fresh validators.
    void Refresh(const std::string& url, const HttpResponse& notModified);
    void Clear();

private:
    using Lru = std::list<std::pair<std::string, Entry>>;
    void EraseLocked(const std::string& url);
    static size_t Cost(const Entry& e) { return e.response.body.size() + 512; }

    std::mutex mutex_;
    Lru lru_;
    std::unordered_map<std::string, Lru::iterator> index_;
    size_t bytes_ = 0;
    size_t maxBytes_;
    size_t maxEntryBytes_;
};

}  // namespace platform
