#pragma once

// Asynchronous steps run strictly one after another: a step gets a completion that it calls exactly once
// (true = success); the next step starts only then, and the first false ends the run with false. A list
// whose steps all succeed, or that has none, ends with true. Main thread.

#include <functional>
#include <memory>
#include <vector>

namespace zelto {

class SyncList : public std::enable_shared_from_this<SyncList> {
public:
    using Done = std::function<void(bool)>;
    using Step = std::function<void(Done)>;

    std::vector<Step> list;
    size_t idx = 0;

    void Add(Step step) { list.push_back(std::move(step)); }
    void Execute(Done onCompleted) {
        idx = 0;
        RunNext(std::move(onCompleted));
    }
    // The steps' callbacks hold the list, so a run keeps it alive until it reports.
    void RunNext(Done onCompleted) {
        if (idx >= list.size()) {
            onCompleted(true);
            return;
        }
        Step step = list[idx++];
        step([self = shared_from_this(), onCompleted](bool ok) {
            if (ok) {
                self->RunNext(onCompleted);
            } else {
                onCompleted(false);
            }
        });
    }
};

}  // namespace zelto
