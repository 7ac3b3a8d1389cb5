/*
 * Serves model bundles out of a folder on disk and downloads those that are not there. A cached
 * load tries the stored file first; a missing, unreadable or mismatched copy leads on to Download,
 * whose callback checks the body, parses it, stores it and deletes the address's other versions.
 * Every path that ends a request goes through Finish, so a polling caller sees one kind of end for
 * success and failure. The caller owns the request object and the network callbacks hold only weak
 * references, so an answer for a dropped request changes nothing.
 */
#include "platform/BundleCache.h"

#include "engine/Application.h"
#include "engine/Hash.h"
#include "platform/Cipher.h"
#include "platform/HttpClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string UrlKey(const std::string& url) {
    // A file name for an address that nobody can steer into a path.
    const uint64_t h = engine::Fnv1a(url.data(), url.size());
    // Sixteen hex digits and the closing zero. The zero padding keeps the length fixed: a hash of
    // 0x2a becomes fourteen zeros and "2a".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Written aside and renamed into place, so a crash never leaves half a bundle under the final name.
bool WriteAtomically(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The temporary file lies in the target's own folder because a rename replaces a file in one
    // step only within one file system.
    fs::path temp = file;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        // A write may take fewer bytes than it was given, so the loop goes on from what was taken.
        // An error or a zero ends it early, and the short count then fails the size test below.
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The data is flushed before the rename; otherwise a power loss could leave the final name on
    // a file whose content had not reached the disk.
    bool ok = written == bytes.size() && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok) fs::rename(temp, file, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Deletes the stored files of this address except `keep`: with version 3 kept, the same key ending
// in "_2.glb" goes. The paths compare equal because both are built from Folder(). If the folder
// cannot be listed, the loop has nothing to visit.
void RemoveOtherVersions(const std::string& url, const fs::path& keep) {
    std::error_code ec;
    std::string prefix = UrlKey(url) + "_";
    for (const auto& entry : fs::directory_iterator(BundleCache::Folder(), ec)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(prefix) && entry.path() != keep) fs::remove(entry.path(), ec);
    }
}

// An empty file gives an empty vector, not nullopt; it is left to the CRC check or the parser to
// turn it down.
std::optional<std::vector<uint8_t>> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The query is cut off before the last slash is looked for, so a slash inside it does not count:
// "a/b.glb?x=1/2" gives "b.glb".
std::string NameOf(const std::string& address) {
    std::string path = address.substr(0, address.find_first_of("?#"));
    auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The bundle or the error has to be set before this call, since done_ tells the poller that both
// are final. Progress goes to 1 after a failure too.
void BundleCache::Finish(BundleRequest& r, const std::string& address) {
    if (r.bundle_) r.bundle_->name = NameOf(address);
    r.done_ = true;
    r.progress_ = 1;
    r.request_.reset();
}

std::shared_ptr<BundleRequest> BundleCache::Failed(std::string error) {
    auto r = std::make_shared<BundleRequest>();
    r->error_ = std::move(error);
    Finish(*r, {});
    return r;
}

// The checks form one chain, so the first failure sets the error and the later steps are skipped.
// The returned request is already done.
std::shared_ptr<BundleRequest> BundleCache::LoadFromFile(const fs::path& file, uint32_t crc) {
    auto r = std::make_shared<BundleRequest>();
    auto bytes = ReadAll(file);
    if (!bytes) {
        r->error_ = "bundle file could not be read";
    } else if (crc != 0 && Cipher::Crc32(*bytes) != crc) {
        r->error_ = "CRC Mismatch";
    } else if (auto bundle = ModelBundle::LoadFromMemory(*bytes); !bundle) {
        r->error_ = bundle.error().message;
    } else {
        r->bundle_ = std::move(bundle.value());
    }
    Finish(*r, file.filename().string());
    return r;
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
        // A stored copy that no longer reads, or no longer has the CRC asked for, is dropped and fetched again.
        if (auto bytes = ReadAll(file); bytes && (crc == 0 || Cipher::Crc32(*bytes) == crc)) {
            // Bytes that read well but do not parse as a bundle also fall through to the removal
            // and the download.
            if (auto bundle = ModelBundle::LoadFromMemory(*bytes)) {
                r->bundle_ = std::move(bundle.value());
                r->fromCache_ = true;
                Finish(*r, url);
                return r;
            }
        }
        std::error_code ec;
        fs::remove(file, ec);
    }

    Download(r, url, file, crc);
    return r;
}

// The empty path tells the callback not to store the body, and the CRC of 0 turns the check off.
std::shared_ptr<BundleRequest> BundleCache::DownloadUncached(const std::string& url) {
    auto r = std::make_shared<BundleRequest>();
    Download(r, url, {}, 0);
    return r;
}

void BundleCache::Download(const std::shared_ptr<BundleRequest>& r, const std::string& url, const fs::path& file,
                           uint32_t crc) {
    // The request object owns the HTTP request, which holds these callbacks; a shared pointer
    // captured in them would be a cycle keeping both alive.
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
            // Storing comes after parsing, so a body that does not load as a bundle is not put in
            // the cache. Older versions go only once the new file is in place.
            r->bundle_ = std::move(bundle.value());
            // A bundle that cannot be stored still serves this run; the next one downloads again.
            if (!file.empty() && WriteAtomically(file, answer->body)) RemoveOtherVersions(url, file);
        }
        Finish(*r, url);
    });
    // With a total of 0 the progress stays as it was, which also avoids a division by zero. 512 of
    // 2048 bytes gives 0.25.
    r->request_->SetOnProgress([weak](uint64_t received, uint64_t total) {
        auto r = weak.lock();
        if (r && total > 0)
            r->progress_ = static_cast<float>(static_cast<double>(received) / static_cast<double>(total));
    });
    r->request_->Send();
}

}  // namespace platform
