/*
 * Keeps responses in a list, most recently used first, with a map from URL to list position and a
 * running byte total, all under one mutex. Find moves a hit to the front; Store replaces the URL's
 * entry and then evicts from the back until the total fits. EraseLocked expects the caller to hold
 * the mutex.
 */
#include "platform/HttpCache.h"

namespace platform {

std::optional<HttpCache::Entry> HttpCache::Find(const std::string& url) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(url);
    if (it == index_.end()) return std::nullopt;
    // splice relinks the node without copying it, so the iterator kept in index_ stays valid.
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->second;
}

void HttpCache::Store(const std::string& url, const HttpResponse& response) {
    Entry entry{response, response.FirstHeader("etag").value_or(""),
                response.FirstHeader("last-modified").value_or("")};
    auto control = response.FirstHeader("cache-control").value_or("");
    bool storable = response.statusCode == 200 && (!entry.etag.empty() || !entry.lastModified.empty()) &&
                    control.find("no-store") == std::string::npos && response.body.size() <= maxEntryBytes_;
    std::lock_guard lock(mutex_);
    EraseLocked(url);
    if (!storable) return;
    entry.response.fromCache = false;
    bytes_ += Cost(entry);
    lru_.emplace_front(url, std::move(entry));
    index_[url] = lru_.begin();
    while (bytes_ > maxBytes_ && !lru_.empty()) {
        // A copy, because EraseLocked destroys the list node that holds the original.
        std::string oldest = lru_.back().first;
        EraseLocked(oldest);
    }
}

void HttpCache::Refresh(const std::string& url, const HttpResponse& notModified) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(url);
    if (it == index_.end()) return;
    if (auto etag = notModified.FirstHeader("etag")) it->second->second.etag = *etag;
    if (auto modified = notModified.FirstHeader("last-modified")) it->second->second.lastModified = *modified;
}

void HttpCache::Clear() {
    std::lock_guard lock(mutex_);
    lru_.clear();
    index_.clear();
    bytes_ = 0;
}

void HttpCache::EraseLocked(const std::string& url) {
    auto it = index_.find(url);
    if (it == index_.end()) return;
    // Cost counts the body and a constant, so validators changed by Refresh can't make this differ
    // from what Store added.
    bytes_ -= Cost(it->second->second);
    lru_.erase(it->second);
    index_.erase(it);
}

}  // namespace platform
