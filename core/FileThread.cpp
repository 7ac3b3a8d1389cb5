#include "core/FileThread.h"

#include "core/Debug.h"

#include <algorithm>
#include <fstream>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelto {

namespace {

// Best effort: a thread that cannot lower its priority still writes.
void LowerThreadPriority() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

bool WriteAll(const FileSaveItem& item) {
    std::ofstream out(item.filename, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(item.b.data()), static_cast<std::streamsize>(item.b.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

FileThread::~FileThread() {
    JoinWorker();
}

void FileThread::Awake() {
    instance = this;
}

void FileThread::Start() {
    InvokeRepeating("CheckNextFile", 0.25, 0.25);
}

void FileThread::OnDestroy() {
    // A write in flight is finished, not cut off half-way; the queue is dropped.
    JoinWorker();
    if (instance == this) instance = nullptr;
}

std::function<void()> FileThread::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<FileThread> table{{"CheckNextFile", &FileThread::CheckNextFile}};
    return table.Bind(this, name);
}

void FileThread::SaveFile(FileSaveItem fsi) {
    if (fsi.filename.empty() || fsi.b.empty()) return;
    bool queued =
        std::any_of(list.begin(), list.end(), [&](const FileSaveItem& item) { return item.filename == fsi.filename; });
    if (queued) return;
    list.push_back(std::move(fsi));
}

void FileThread::CheckNextFile() {
    if (!isDone.load() || list.empty()) return;
    isDone.store(false);
    FileSaveItem item = std::move(list.front());
    list.erase(list.begin());
    JoinWorker();  // the previous worker has set isDone and is ending
    worker_ = std::thread([this, item = std::move(item)] {
        LowerThreadPriority();
        bool ok = false;
        try {
            ok = WriteAll(item);
        } catch (...) {
            ok = false;
        }
        if (!ok) Debug::LogWarning()("Error on saving file");
        isDone.store(true);
    });
}

void FileThread::JoinWorker() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace zelto
