#include "platform/ImageCache.h"

#include "engine/MainThread.h"
#include "engine/Worker.h"
#include "platform/HttpClient.h"

#include <deque>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// The decoder: one worker at a time takes the answers waiting, in the order they came. Starting a thread
// for each picture cost the main thread a thread start for each answer of a screen of thumbnails
// arriving together, and set them all against it for the processor. Each picture keeps a ticket of its
// own, opened when its answer came, so the results still post in the answers' order and a simulated
// clock holds until the last is decoded. Those still running are joined at exit.
class Decoder {
public:
    using Done = std::function<void(std::shared_ptr<engine::Texture2D>)>;

    static Decoder& Shared() {
        static Decoder decoder;
        return decoder;
    }

    // Main thread: `done` is posted with the texture, or null when the bytes do not decode.
    void Decode(std::vector<uint8_t> bytes, Done done) {
        Job job{std::move(bytes), std::move(done), engine::MainThread::Current()->BeginWork("a picture's decoding")};
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(job));
            if (std::exchange(running_, true)) return;
        }
        workers_.Start(engine::ThreadPriority::Normal, [this] { Run(); });
    }

private:
    struct Job {
        std::vector<uint8_t> bytes;
        Done done;
        engine::SyncContext::Work ticket;
    };

    void Run() {
        for (;;) {
            Job job;
            {
                std::lock_guard lock(mutex_);
                if (waiting_.empty()) {
                    running_ = false;
                    return;
                }
                job = std::move(waiting_.front());
                waiting_.pop_front();
            }
            auto texture = std::make_shared<engine::Texture2D>();
            if (!texture->LoadImage(job.bytes)) texture = nullptr;
            job.ticket.Post(
                [done = std::move(job.done), texture = std::move(texture)]() mutable { done(std::move(texture)); });
            job.ticket.End();
        }
    }

    std::mutex mutex_;
    std::deque<Job> waiting_;
    bool running_ = false;
    engine::WorkerGroup workers_{"a picture's decoding"};
};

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
        Decoder::Shared().Decode(answer->body, [this, alive, url](std::shared_ptr<engine::Texture2D> texture) {
            if (auto on = alive.lock(); on && *on) Finish(url, std::move(texture));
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
