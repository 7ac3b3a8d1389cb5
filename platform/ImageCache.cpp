#include "platform/ImageCache.h"

#include "engine/MainThread.h"
#include "engine/Worker.h"
#include "platform/HttpClient.h"

#include <utility>

namespace platform {
namespace {

// The decoders; each picture gets a thread of its own, and those still running are joined at exit.
engine::WorkerGroup& Decoders() {
    static engine::WorkerGroup decoders;
    return decoders;
}

bool IsWebPage(const HttpResponse& answer) {
    for (const auto& type : answer.HeaderValues("content-type")) {
        if (type == "text/html") return true;
    }
    return false;
}

}  // namespace

void ImageCache::Ticket::Cancel() {
    if (!waiting_) return;
    waiting_ = false;
    // As an aborted fetch ended: with no texture, on a later turn of the loop.
    if (auto callback = std::exchange(callback_, nullptr))
        engine::MainThread::Post([callback = std::move(callback)] { callback(nullptr); });
    if (auto on = alive_.lock(); on && *on && cache_) cache_->AbortUnwanted(url_);
}

void ImageCache::AbortUnwanted(const std::string& url) {
    auto it = pending_.find(url);
    if (it == pending_.end()) return;
    for (const auto& ticket : it->second.tickets)
        if (ticket->waiting_) return;
    // Its end comes back through the request's callback, which gives up the fetch with no texture.
    if (auto request = it->second.request) request->Abort();
}

ImageCache::~ImageCache() {
    *alive_ = false;
}

ImageCache& ImageCache::Shared() {
    static ImageCache cache;
    return cache;
}

std::shared_ptr<ImageCache::Ticket> ImageCache::Get(const std::string& url, Callback callback) {
    auto ticket = std::make_shared<Ticket>();
    if (auto kept = index_.find(url); kept != index_.end()) {
        lru_.splice(lru_.begin(), lru_, kept->second);
        ticket->waiting_ = false;
        if (callback) callback(kept->second->second);
        return ticket;
    }
    ticket->callback_ = std::move(callback);
    ticket->cache_ = this;
    ticket->alive_ = alive_;
    ticket->url_ = url;
    bool first = !pending_.contains(url);
    pending_[url].tickets.push_back(ticket);
    if (first) Fetch(url);
    return ticket;
}

void ImageCache::Fetch(const std::string& url) {
    ++fetches_;
    std::weak_ptr<bool> alive = alive_;
    auto request = HttpRequest::Create(HttpMethod::Get, url, [this, alive, url](HttpRequest& r) {
        if (alive.expired()) return;
        const auto& answer = r.Response();
        if (r.State() != HttpState::Finished || !answer || !answer->IsSuccess() || IsWebPage(*answer)) {
            Finish(url, nullptr);
            return;
        }
        auto context = engine::MainThread::Current();
        Decoders().Start(engine::ThreadPriority::Normal, [this, alive, url, context, bytes = answer->body] {
            auto texture = std::make_shared<engine::Texture2D>();
            if (!texture->LoadImage(bytes)) texture = nullptr;
            context->Post([this, alive, url, texture = std::move(texture)]() mutable {
                if (auto on = alive.lock(); on && *on) Finish(url, std::move(texture));
            });
        });
    });
    request->SetUseCache(true);
    pending_[url].request = request;
    request->Send();
}

void ImageCache::Finish(const std::string& url, std::shared_ptr<engine::Texture2D> texture) {
    auto it = pending_.find(url);
    if (it == pending_.end()) return;
    auto tickets = std::move(it->second.tickets);
    pending_.erase(it);
    if (texture) Keep(url, texture);
    for (const auto& ticket : tickets) {
        if (!ticket->waiting_) continue;
        ticket->waiting_ = false;
        if (auto callback = std::exchange(ticket->callback_, nullptr)) callback(texture);
    }
}

void ImageCache::Keep(const std::string& url, std::shared_ptr<engine::Texture2D> texture) {
    size_t cost = Cost(*texture);
    if (cost > maxBytes_) return;
    bytes_ += cost;
    lru_.emplace_front(url, std::move(texture));
    index_[url] = lru_.begin();
    while (bytes_ > maxBytes_ && !lru_.empty()) {
        bytes_ -= Cost(*lru_.back().second);
        index_.erase(lru_.back().first);
        lru_.pop_back();
    }
}

void ImageCache::Clear() {
    lru_.clear();
    index_.clear();
    bytes_ = 0;
}

}  // namespace platform
