#include "platform/BundleCache.h"

#include "engine/Application.h"
#include "platform/Cipher.h"
#include "platform/HttpClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string UrlKey(const std::string& url) {
    // FNV-1a, 64 bits: a file name for an address that nobody can steer into a path.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : url) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Written aside and renamed into place, so a crash never leaves half a bundle under the final name.
bool WriteAtomically(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) fs::rename(temp, file, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

void RemoveOtherVersions(const std::string& url, const fs::path& keep) {
    std::error_code ec;
    std::string prefix = UrlKey(url) + "_";
    for (const auto& entry : fs::directory_iterator(BundleCache::Folder(), ec)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(prefix) && entry.path() != keep) fs::remove(entry.path(), ec);
    }
}

}  // namespace

void BundleCache::Finish(BundleRequest& r) {
    r.done_ = true;
    r.progress_ = 1;
    r.request_.reset();
}

fs::path BundleCache::Folder() {
    return engine::Application::persistentDataPath() / "BundleCache";
}

fs::path BundleCache::FileFor(const std::string& url, int version) {
    return Folder() / (UrlKey(url) + "_" + std::to_string(version) + ".glb");
}

bool BundleCache::IsVersionCached(const std::string& url, int version) {
    std::error_code ec;
    return fs::is_regular_file(FileFor(url, version), ec);
}

void BundleCache::ClearCache() {
    std::error_code ec;
    fs::remove_all(Folder(), ec);
}

std::shared_ptr<BundleRequest> BundleCache::LoadFromCacheOrDownload(const std::string& url, int version, uint32_t crc) {
    auto r = std::make_shared<BundleRequest>();
    fs::path file = FileFor(url, version);
    if (IsVersionCached(url, version)) {
        auto bundle = ModelBundle::LoadFromFile(file);
        if (bundle) {
            r->bundle_ = std::move(bundle.value());
            r->fromCache_ = true;
            Finish(*r);
            return r;
        }
        // A stored copy that no longer reads is dropped and fetched again.
        std::error_code ec;
        fs::remove(file, ec);
    }

    std::weak_ptr<BundleRequest> weak = r;
    r->request_ = HttpRequest::Create(HttpMethod::Get, url, [weak, url, file, crc](HttpRequest& request) {
        auto r = weak.lock();
        if (!r) return;
        const auto& answer = request.Response();
        if (request.State() != HttpState::Finished || !answer) {
            r->error_ = request.ErrorText().empty() ? std::string(ToString(request.State())) : request.ErrorText();
        } else if (!answer->IsSuccess()) {
            r->error_ = "HTTP/1.1 " + std::to_string(answer->statusCode) + " " + answer->statusText;
        } else if (crc != 0 && Cipher::Crc32(answer->body) != crc) {
            r->error_ = "CRC Mismatch";
        } else if (auto bundle = ModelBundle::LoadFromMemory(answer->body); !bundle) {
            r->error_ = bundle.error().message;
        } else {
            r->bundle_ = std::move(bundle.value());
            // A bundle that cannot be stored still serves this run; the next one downloads again.
            if (WriteAtomically(file, answer->body)) RemoveOtherVersions(url, file);
        }
        Finish(*r);
    });
    r->request_->SetOnProgress([weak](uint64_t received, uint64_t total) {
        auto r = weak.lock();
        if (r && total > 0)
            r->progress_ = static_cast<float>(static_cast<double>(received) / static_cast<double>(total));
    });
    r->request_->Send();
    return r;
}

}  // namespace platform
