/*
 * Passes published messages between simulated phones in memory. Each NearbyActivity turns calls by
 * method name into broker operations, and the broker keeps one message per publishing phone and
 * puts found and lost notices into the inboxes of the others, where TakeMessages collects them.
 * The broker calls Deliver while holding its own lock, so the order is broker first, then phone,
 * and a phone must release its lock before it calls the broker.
 */
#include "sim/NearbyBroker.h"

#include <algorithm>

namespace sim {

NearbyActivity::NearbyActivity(std::shared_ptr<NearbyBroker> broker, std::string uuid, std::string deviceName)
    : broker_(std::move(broker)), uuid_(std::move(uuid)), deviceName_(std::move(deviceName)) {}

// The broker holds plain pointers to its phones, so the phone must be removed before its memory
// goes. In return each phone shares ownership of the broker.
NearbyActivity::~NearbyActivity() {
    broker_->Leave(this);
}

// Records each call first, including unknown names and wrong argument counts, which otherwise do
// nothing and return "".
std::string NearbyActivity::Call(const std::string& method, const std::vector<std::string>& arguments) {
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> call{method};
        call.insert(call.end(), arguments.begin(), arguments.end());
        calls_.push_back(std::move(call));
    }
    if (method == "CheckBluetooth") return bluetooth ? "true" : "false";
    if (method == "GetDeviceName") return deviceName_;
    if (method == "StartListening" && arguments.size() == 3) {
        {
            std::lock_guard lock(mutex_);
            // Stored before Listen, because Deliver discards messages while object_ is empty. The
            // inner scope frees the lock that Deliver takes.
            object_ = arguments[0], foundMethod_ = arguments[1], lostMethod_ = arguments[2];
        }
        broker_->Listen(this);
    } else if (method == "StopListening") {
        std::lock_guard lock(mutex_);
        object_.clear(), foundMethod_.clear(), lostMethod_.clear();
    } else if (method == "StartPublishing" && arguments.size() == 1) {
        broker_->Publish(this, arguments[0]);
    } else if (method == "StopPublishing") {
        broker_->Withdraw(this);
    }
    return std::string();
}

// Takes the messages for one object in arrival order and leaves the rest: from a, b, a, asking for
// "a" returns two and keeps b.
std::vector<platform::ActivityBridge::Message> NearbyActivity::TakeMessages(const std::string& object) {
    std::lock_guard lock(mutex_);
    std::vector<Message> out, kept;
    for (auto& m : inbox_) (m.object == object ? out : kept).push_back(std::move(m));
    inbox_ = std::move(kept);
    return out;
}

std::vector<std::vector<std::string>> NearbyActivity::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// The receiver's names are fixed on delivery, so messages already queued survive StopListening or
// a later change of object.
void NearbyActivity::Deliver(const std::string& method, const std::string& message) {
    std::lock_guard lock(mutex_);
    if (object_.empty()) return;  // not listening
    inbox_.push_back({object_, method == "found" ? foundMethod_ : lostMethod_, message});
}

// The broker must itself be owned by a shared_ptr, as shared_from_this requires.
std::shared_ptr<NearbyActivity> NearbyBroker::Join(std::string uuid, std::string deviceName) {
    auto phone = std::make_shared<NearbyActivity>(shared_from_this(), std::move(uuid), std::move(deviceName));
    std::lock_guard lock(mutex_);
    phones_.push_back(phone.get());
    return phone;
}

// Catches a new listener up on what others published earlier. Listening again delivers those
// messages again.
void NearbyBroker::Listen(NearbyActivity* phone) {
    std::lock_guard lock(mutex_);
    for (auto& [publisher, message] : published_)
        if (publisher != phone) phone->Deliver("found", message);
}

void NearbyBroker::Publish(NearbyActivity* phone, const std::string& message) {
    std::lock_guard lock(mutex_);
    // A new message replaces the phone's earlier one; listeners just hear the new one.
    published_[phone] = message;
    Tell(phone, true, message);
}

// Reports the latest message as lost: after publishing "a" and then "b", listeners hear that "b"
// is lost and nothing about "a".
void NearbyBroker::Withdraw(NearbyActivity* phone) {
    std::lock_guard lock(mutex_);
    auto it = published_.find(phone);
    if (it == published_.end()) return;
    // Comes before the erase, since the message is passed by reference into the map entry.
    Tell(phone, false, it->second);
    published_.erase(it);
}

void NearbyBroker::Leave(NearbyActivity* phone) {
    std::lock_guard lock(mutex_);
    if (auto it = published_.find(phone); it != published_.end()) {
        Tell(phone, false, it->second);
        published_.erase(it);
    }
    phones_.erase(std::remove(phones_.begin(), phones_.end(), phone), phones_.end());
}

// The caller must hold the broker's lock, which guards phones_.
void NearbyBroker::Tell(NearbyActivity* except, bool found, const std::string& message) {
    for (auto* phone : phones_)
        if (phone != except) phone->Deliver(found ? "found" : "lost", message);
}

}  // namespace sim
