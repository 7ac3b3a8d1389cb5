#pragma once

// The app's pictures by address, fetched once a run: the first ask for an address sends one GET, the
// answer is decoded on a worker thread (a screen of thumbnails arriving together would otherwise cost
// the main thread a decode each in one frame), and the decoded texture is kept and handed to every later
// ask at once. Asks made while the fetch runs wait for it. A failed fetch, an answer that is a web page
// rather than a picture, or one that does not decode gives no texture and is not kept: the next ask
// fetches again. Kept textures are shared by everyone who asked and must not be changed; the least
// recently asked go once the cache holds more than its bound. Main thread only.

#include "engine/Texture2D.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class HttpRequest;

class ImageCache {
public:
    using Callback = std::function<void(std::shared_ptr<engine::Texture2D> texture)>;

    // An ask still waiting for its picture; Cancel gives it no texture now and tells nobody else. A fetch
    // that nobody waits for any more is aborted, so that it holds nothing open.
    class Ticket {
    public:
        void Cancel();
        bool Waiting() const { return waiting_; }

    private:
        friend class ImageCache;
        Callback callback_;
        bool waiting_ = true;
        ImageCache* cache_ = nullptr;
        std::weak_ptr<bool> alive_;
        std::string url_;
    };

    explicit ImageCache(size_t maxBytes = size_t{256} << 20) : maxBytes_(maxBytes) {}
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The app's cache.
    static ImageCache& Shared();

    // A kept picture is delivered before this returns (and the ticket has ended); otherwise on a later
    // frame, once the fetch has ended.
    std::shared_ptr<Ticket> Get(const std::string& url, Callback callback);
    // Fetches sent so far, kept pictures not counted.
    int64_t Fetches() const { return fetches_; }
    size_t Kept() const { return index_.size(); }
    void Clear();

private:
    struct Pending {
        std::shared_ptr<HttpRequest> request;
        std::vector<std::shared_ptr<Ticket>> tickets;
    };
    using Lru = std::list<std::pair<std::string, std::shared_ptr<engine::Texture2D>>>;

    void Fetch(const std::string& url);
    void AbortUnwanted(const std::string& url);
    void Finish(const std::string& url, std::shared_ptr<engine::Texture2D> texture);
    void Keep(const std::string& url, std::shared_ptr<engine::Texture2D> texture);
    static size_t Cost(const engine::Texture2D& t) { return t.pixels().size() + 256; }

    std::unordered_map<std::string, Pending> pending_;
    Lru lru_;
    std::unordered_map<std::string, Lru::iterator> index_;
    size_t bytes_ = 0;
    size_t maxBytes_;
    int64_t fetches_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
