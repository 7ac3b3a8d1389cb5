/*
 * Keeps typed settings in a map in memory and persists them as a text file, one escaped entry a
 * line. The store reads the file once, on construction; setting and deleting change only the map
 * and mark it dirty, and a save rewrites the whole file from the map. The static functions at the
 * end forward to the store that the current engine holds.
 */
#include "engine/PlayerPrefs.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {
namespace {

// One entry a line: type letter, tab, escaped key, tab, escaped value.
std::string Escape(std::string_view s) {
    // Tabs and line breaks separate fields and entries, so none may appear raw in a key or value.
    // The backslash is escaped too, or a stored backslash followed by t would read back as a tab.
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A lone backslash at the very end is kept as it is, which also keeps the read of the next
        // character in range.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::string FloatText(float f) {
    std::ostringstream s;
    // Nine significant digits tell any two floats apart; the stream's default of six would lose
    // precision.
    s.precision(9);
    s << f;
    return s.str();
}

}  // namespace

PlayerPrefsStore::PlayerPrefsStore(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

// Fills the map directly, not through Set, so a fresh store is not dirty. If a key occurs twice,
// the later line wins.
void PlayerPrefsStore::Load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        auto t1 = line.find('\t');
        auto t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t1 != 1 || t2 == std::string::npos) continue;  // a damaged line is skipped, the rest still loads
        // For i, tab, volume, tab, 7 the tabs are at 1 and 8: the key is the 6 characters from 2,
        // the value starts at 9.
        std::string key = Unescape(std::string_view(line).substr(2, t2 - 2));
        std::string value = Unescape(std::string_view(line).substr(t2 + 1));
        // stoi and stof throw on text that is no number or is out of range; caught inside the
        // loop, that costs only the one entry.
        try {
            switch (line[0]) {
                case 'i':
                    values_[key] = std::stoi(value);
                    break;
                case 'f':
                    values_[key] = std::stof(value);
                    break;
                case 's':
                    values_[key] = value;
                    break;
                default:
                    break;
            }
        } catch (const std::exception&) {
            PlatformLog::Warning("Stored setting " + key + " could not be read");
        }
    }
}

void PlayerPrefsStore::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    // Variants of different types compare unequal, so replacing int 1 with float 1 still counts as
    // a change.
    if (it != values_.end() && it->second == value) return;
    values_[std::string(key)] = std::move(value);
    dirty_ = true;
}

// The pointer leads into the map and is valid until that entry is erased.
const PlayerPrefsStore::Value* PlayerPrefsStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void PlayerPrefsStore::Delete(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PlayerPrefsStore::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

void PlayerPrefsStore::Save() {
    dirty_ = false;
    // With an empty path the settings live in memory only.
    if (file_.empty()) return;
    std::ostringstream out;
    for (auto& [key, value] : values_) {
        // The indices follow the order of types in Value, and the letters must match those Load
        // switches on.
        char type = value.index() == 0 ? 'i' : value.index() == 1 ? 'f' : 's';
        std::string text = value.index() == 0   ? std::to_string(std::get<int>(value))
                           : value.index() == 1 ? FloatText(std::get<float>(value))
                                                : std::get<std::string>(value);
        out << type << '\t' << Escape(key) << '\t' << Escape(text) << '\n';
    }
    // Write beside and rename, so a crash mid-write never leaves a half file.
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    auto temp = file_;
    // Appended to the full name, so the temporary file shares the folder and the rename does not
    // cross filesystems.
    temp += ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        // The stored session's cookies are among the values: the owner's only.
        std::error_code modeError;
        std::filesystem::permissions(temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     modeError);
        f << out.str();
        if (!f) {
            PlatformLog::Error("Stored settings could not be written");
            return;
        }
    }
    std::filesystem::rename(temp, file_, ec);
    if (ec) PlatformLog::Error("Stored settings could not be written: " + ec.message());
}

namespace {
PlayerPrefsStore& store() {
    return Engine::Current().prefs();
}
}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) {
    store().Set(key, value);
}
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    auto* v = store().Find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    store().Set(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    auto* v = store().Find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}
void PlayerPrefs::SetString(std::string_view key, std::string value) {
    store().Set(key, std::move(value));
}
std::string PlayerPrefs::GetString(std::string_view key, std::string defaultValue) {
    auto* v = store().Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : defaultValue;
}
// Ignores the type: after SetInt of a key this is true, though GetFloat of it returns the default.
bool PlayerPrefs::HasKey(std::string_view key) {
    return store().Has(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    store().Delete(key);
}
void PlayerPrefs::DeleteAll() {
    store().DeleteAll();
}
// Writes even when nothing has changed, unlike SaveIfDirty.
void PlayerPrefs::Save() {
    store().Save();
}

}  // namespace engine
