#pragma once

// Records every platform-log line written while it lives, from any thread.

#include "engine/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<engine::LogEntry> entries() const;
    // Lines whose message contains `text` (of one type, or of any when not given).
    size_t Count(std::string_view text) const;
    size_t Count(engine::LogType type, std::string_view text = {}) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear();
    std::string Dump() const;  // for failure messages

private:
    int sink_;
    mutable std::mutex mutex_;
    std::vector<engine::LogEntry> entries_;
};

}  // namespace zelto::test
