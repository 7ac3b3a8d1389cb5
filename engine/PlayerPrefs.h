#pragma once

// Stored settings: key-value preferences persisted to a file in the data folder. Written through at the end
// of the frame after a change, and on Save and quit. Main thread only.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PlayerPrefsStore {
public:
    explicit PlayerPrefsStore(std::filesystem::path file);

    using Value = std::variant<int, float, std::string>;

    void Set(std::string_view key, Value value);
    const Value* Find(std::string_view key) const;
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    void Delete(std::string_view key);
    void DeleteAll();
    void Save();
    void SaveIfDirty() {
        if (dirty_) Save();
    }

private:
    void Load();
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
};

// The running engine's stored settings, with the usual typed access (a value of another type reads as
// the default).
class PlayerPrefs {
public:
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetString(std::string_view key, std::string value);
    static std::string GetString(std::string_view key, std::string defaultValue = "");
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();
};

}  // namespace engine
