#pragma once

// Writes files off the main thread, one at a time. Callers queue a path and its bytes on the main thread;
// four times a second the writer starts one low-priority worker for the oldest queued file once the
// previous write has finished. Files still queued when the app ends are not written. The worker shares
// only `isDone` with the main thread.

#include "engine/Component.h"
#include "engine/Worker.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto {

struct FileSaveItem {
    FileSaveItem(std::vector<uint8_t> bytes, std::string path) : b(std::move(bytes)), filename(std::move(path)) {}

    std::vector<uint8_t> b;
    std::string filename;
};

class FileThread : public engine::Behaviour {
    ENGINE_COMPONENT(FileThread)

public:
    static inline FileThread* instance = nullptr;

    std::vector<FileSaveItem> list;
    std::atomic<bool> isDone{true};

    ~FileThread() override;

    void SaveFile(FileSaveItem fsi);
    void CheckNextFile();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

private:
    void JoinWorker();

    engine::WorkerGroup worker_{"the file thread's write"};
};

}  // namespace zelto
