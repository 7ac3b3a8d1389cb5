#include "core/FileThread.h"

#include "core/Debug.h"

#include <algorithm>
#include <fstream>

namespace zelto {

namespace {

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
    // Best effort: a thread that cannot lower its priority still writes.
    worker_.Start(engine::ThreadPriority::Lowest, [this, item = std::move(item)] {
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
    worker_.JoinAll();
}

}  // namespace zelto
