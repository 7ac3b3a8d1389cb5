// The second half of the start-up load: the catalogue from the cache files or from the back end, parsed
// and put into the store on worker threads, the cache written, and the load's end reported. Workers only
// read, parse, build and write; whatever raises an event, calls back or stores a setting is queued to the
// main thread through the hub.

#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/ApiV2.h"
#include "catalogue/BackendSelector.h"
#include "catalogue/CatalogueCache.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "catalogue/Util.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "platform/Json.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

namespace zelto {
namespace fs = std::filesystem;

// Everything a worker of this load needs, taken on the main thread when the catalogue part starts.
struct ApiV2::CatalogueJob {
    Ticket ticket;
    std::shared_ptr<SharedState> shared;
    fs::path catalogueFile;
    fs::path frontPageFile;
    std::string locale;
    std::string versionKey;
    int dataVersion = 0;
    bool hasMarket = false;
    bool assetsOnly = false;
    uint64_t writesAtRead = 0;

    // A cache file that failed is removed, unless a newer catalogue has been written over it since.
    void RemoveFailedCache() const {
        std::error_code ec;
        if (shared->cacheWrites == writesAtRead) fs::remove(catalogueFile, ec);
    }
};

namespace {

std::string NewGuid() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    uint64_t hi = random(), lo = random();
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

void StoreVersion(const std::string& key, int version) {
    engine::PlayerPrefs::SetInt(key, version);
}

}  // namespace

std::string ApiV2::MarketDataVersion() const {
    return std::to_string(_tempLocaleObj ? _tempLocaleObj->DataVersion : 0);
}

void ApiV2::StartCataloguePart() {
    _dwaps.Clear();
    _frontPage.reset();
    const Locale* market = _settings->GetSettingLocale(_locale);
    _tempLocaleObj = market ? std::optional<Locale>(*market) : std::nullopt;
    fs::path data = engine::Application::persistentDataPath();
    pathToFile = (data / CatalogueCache::CatalogueFileName(_locale)).string();
    pathToFP = (data / CatalogueCache::FrontPageFileName(_locale)).string();
    CatalogueCache::RemoveLeftovers(data);

    std::error_code ec;
    if (fs::is_regular_file(pathToFile, ec)) {
        Debug::Log()("<color=orange>=== Load Local Files ===</color>");
        shared_->reportEndAction = false;
        currentVersionLocale = std::to_string(engine::PlayerPrefs::GetInt(CatalogueCache::VersionKey(_locale), 0));
        LoadMainDataPart2(pathToFile);
    }
    DownloadLiveData();
}

// ---- the cached course ----

void ApiV2::LoadMainDataPart2(const std::string& path) {
    auto job = std::make_shared<CatalogueJob>();
    job->ticket = MakeTicket();
    job->shared = shared_;
    job->catalogueFile = path;
    job->frontPageFile = pathToFP;
    job->locale = _locale;
    job->assetsOnly = TilkController::LoadProductsWithAssetsOnly;
    job->writesAtRead = shared_->cacheWrites;
    workers_.Start(engine::ThreadPriority::Highest, [job] { CacheReader(job); });
}

void ApiV2::CacheReader(const std::shared_ptr<CatalogueJob>& job) {
    auto text = CatalogueCache::ReadWholeFile(job->catalogueFile);
    if (!text) {
        Debug::LogWarning()("The cached catalogue could not be read: " + text.error().message);
        job->RemoveFailedCache();
        job->ticket.Queue([](ApiV2& api) { api.ForegroundFallback(); });
        return;
    }
    // The text is read where it lies and freed as soon as its records exist.
    bool partial = false;
    auto data = ReadCatalogueText(text.value(), &partial);
    text.value().Release();
    // A catalogue that came only in part is not used: the whole one is downloaded instead.
    if (partial) {
        job->ticket.Queue([](ApiV2& api) { api.ForegroundFallback(); });
        return;
    }
    // The rest goes on in this same thread, which already runs at the highest priority.
    CachedParse(job, std::move(data));
}

void ApiV2::CachedParse(const std::shared_ptr<CatalogueJob>& job, engine::Result<std::shared_ptr<AllDataBase>> data) {
    // The small front page first: with it the app can start before the store is built.
    bool usableFrontPage = false;
    std::error_code ec;
    if (fs::is_regular_file(job->frontPageFile, ec)) {
        std::shared_ptr<FrontPage> page;
        auto read = CatalogueCache::ReadWholeFile(job->frontPageFile);
        auto parsed =
            read ? ParseFrontPage(read.value().view()) : engine::Result<std::shared_ptr<FrontPage>>(read.error());
        if (parsed) {
            page = parsed.value();
        } else {
            Debug::Log()("Reload");
            fs::remove(job->frontPageFile, ec);
        }
        usableFrontPage = page && page->RootCategories.has_value();
        job->ticket.Queue([page, usableFrontPage](ApiV2& api) {
            api._frontPage = page;
            if (!usableFrontPage) return;
            Debug::LogWarning()("<color=#11A1D0>Loaded from FrontPage first: " + Util::NowText() + "</color>");
            api.EndLoading();
        });
    }

    bool empty = data && data.value()->Products.empty();
    if (!data || empty) {
        if (empty) Debug::Log()("There");
        // A broken or empty cache is dropped and the catalogue fetched in the foreground instead of
        // leaving the load without an end.
        job->RemoveFailedCache();
        job->ticket.Queue([](ApiV2& api) { api.ForegroundFallback(); });
        return;
    }

    auto build = std::make_shared<ProductStoreBuild>(BuildProductStore(std::move(data.value()), job->assetsOnly));
    job->ticket.Queue([build, usableFrontPage](ApiV2& api) {
        size_t categories = build->allData->Categories.size();
        api.PublishStore(std::move(*build));
        if (usableFrontPage) return;
        Debug::Log()("<color=#11A1D0>Load Local Files End: " + Util::NowText() + "</color>");
        auto* hub = TilkController::instance;
        Debug::LogWarning()("<color=orange>Cat Qtd <" + (hub ? hub->Locale() : std::string()) + ">: </color> " +
                            std::to_string(categories));
        api.EndLoading();
    });
    job->ticket.Queue([](ApiV2& api) {
        OnFinishedSecondPart.Raise();
        // A fresh front page for the next start.
        std::string path = api.pathToFP;
        api.SendAuthentication(
            [weak = api.weak_from_this(), path](bool ok) {
                if (auto self = weak.lock(); self && ok) self->DownloadFrontPage(path);
            },
            false);
    });
}

// ---- authentication and download ----

void ApiV2::DownloadLiveData() {
    Debug::Log()("=== currentVersionLocale : " + currentVersionLocale);
    Debug::Log()("=== tempLocaleObj.DataVersion : " + MarketDataVersion());
    if (MarketDataVersion() == currentVersionLocale) return;
    Debug::Log()("<color=orange>=== Authenticate ===</color>");
    refreshRunning_ = true;
    std::weak_ptr<ApiV2> weak = weak_from_this();
    int load = load_;
    SendAuthentication(
        [weak, load](bool ok) {
            auto self = weak.lock();
            if (!self || self->load_ != load) return;
            if (ok) {
                self->DoLoadData(self->currentVersionLocale);
            } else {
                self->refreshRunning_ = false;
            }
        },
        true);
}

void ApiV2::SendAuthentication(std::function<void(bool ok)> onDone, bool reportFailures) {
    std::string label = WithReachability("AUTHENTICATE - ERROR CONNECT", "AUTHENTICATE - NO INTERNET");
    std::string body = "{\n\tAddress: \"" + NewGuid() + "\",\n\tKey: \"" + _settings->APIKey + "\"\n}";
    auto sealed = RijndaelManagedEncryption::EncryptRijndael(body);
    if (!sealed) {
        ReportError("FAIL START", label, sealed.error().message, 0);
        if (reportFailures) FireError(-1);
        onDone(false);
        return;
    }
    std::weak_ptr<ApiV2> weak = weak_from_this();
    int load = load_;
    ApiDownloadChunk().BPost(
        _settings->AuthenticateUrl, _encryptDate, sealed.value(),
        [weak, load, onDone, reportFailures](const std::string& answer) {
            auto self = weak.lock();
            if (!self || self->load_ != load) return;
            auto text = RijndaelManagedEncryption::DecryptRijndael(answer);
            bool broken = false;
            bool failed = self->AuthTest(text ? text.value() : std::string(), broken);
            if (broken) {
                onDone(false);
                return;
            }
            // The cached course's re-authentication only refreshes the front page: an answer without a
            // token ends it quietly.
            if (failed && reportFailures) {
                ReportError("FAIL START",
                            WithReachability("AUTHENTICATE - ERROR CONNECT", "AUTHENTICATE - NO INTERNET"), "", 0);
                self->FireError(-1);
            }
            onDone(!failed);
        },
        [weak, load, onDone, reportFailures](const std::string& message, int status) {
            auto self = weak.lock();
            if (!self || self->load_ != load) return;
            ReportError("FAIL START", WithReachability("AUTHENTICATE - ERROR CONNECT", "AUTHENTICATE - NO INTERNET"),
                        message, status);
            if (reportFailures) self->FireError(-1);
            onDone(false);
        },
        3);
}

bool ApiV2::AuthTest(const std::string& text, bool& broken) {
    broken = false;
    if (text.empty() || text == "null") return true;
    TokenObj record;
    if (auto read = platform::FromJsonInto(text, record); !read) {
        engine::PlatformLog::Log("Reload");
        FireError(-1);
        broken = true;
        return true;
    }
    if (record.Token.empty()) return true;
    CurrToken = record.Token;
    return false;
}

void ApiV2::DoLoadData(const std::string& currentDataVersion) {
    (void)currentDataVersion;
    std::string url =
        _settings->GetCatalogueDataUrl + _locale + "/" + std::to_string(BackendSelector::GetPlatform()) + "/0";
    Debug::Log()("<color=orange>=== Load Live Data ===</color>");
    Debug::Log()("downloadUrl: " + url);

    auto job = std::make_shared<CatalogueJob>();
    job->ticket = MakeTicket();
    job->shared = shared_;
    job->catalogueFile = pathToFile;
    job->locale = _locale;
    job->versionKey = CatalogueCache::VersionKey(_locale);
    job->hasMarket = _tempLocaleObj.has_value();
    job->dataVersion = _tempLocaleObj ? _tempLocaleObj->DataVersion : 0;
    job->assetsOnly = TilkController::LoadProductsWithAssetsOnly;

    std::weak_ptr<ApiV2> weak = weak_from_this();
    int load = load_;
    ApiDownloadChunk().Get<std::string>(
        url, CurrToken, 0,
        [weak, load, job](std::string answer, int) {
            auto self = weak.lock();
            if (!self || self->load_ != load) return;
            if (answer.empty()) {
                self->refreshRunning_ = false;
                ReportError("FAIL START2", "DOWNLOAD DATA", "", 0);
                self->FireError(-1);
                return;
            }
            auto priority =
                self->shared_->reportEndAction ? engine::ThreadPriority::Highest : engine::ThreadPriority::BelowNormal;
            // The answer moves on to the worker: several MB for a large catalogue, not copied again.
            self->workers_.Start(
                priority, [job, answer = std::move(answer)]() mutable { CatalogueReader(job, std::move(answer)); });
        },
        [weak, load](const std::string& message, int status, int) {
            auto self = weak.lock();
            if (!self || self->load_ != load) return;
            self->refreshRunning_ = false;
            ReportError("FAIL START", "DOWNLOAD DATA", message, status);
            self->FireError(-1);
        },
        "application/json", nullptr, 3);
    if (shared_->reportEndAction) DownloadFrontPage(pathToFP);
}

void ApiV2::CatalogueReader(const std::shared_ptr<CatalogueJob>& job, std::string answer) {
    auto json = CatalogueCache::DecodeAnswer(answer);
    std::string().swap(answer);
    if (!json) {
        std::string why = json.error().message;
        // In a background refresh only the report goes out; the cached catalogue stays in use.
        job->ticket.Queue([why](ApiV2& api) {
            api.refreshRunning_ = false;
            ReportError("FAIL START", "DOWNLOAD DATA", why, 0);
            api.FireError(-1);
        });
        return;
    }

    if (!job->shared->reportEndAction) {
        // Background refresh: the new catalogue is only stored, for the next start.
        auto wrote = CatalogueCache::WriteAtomically(job->catalogueFile, json.value().view());
        if (wrote) ++job->shared->cacheWrites;
        std::string why = wrote ? std::string() : wrote.error().message;
        int load = job->ticket.load;
        job->ticket.QueueAlways([job, why, load](ApiV2& api) {
            if (why.empty()) {
                if (job->hasMarket) StoreVersion(job->versionKey, job->dataVersion);
            } else {
                Debug::LogError()("The catalogue could not be stored: " + why);
            }
            if (api.load_ != load) return;
            api.refreshRunning_ = false;
            // The cache failed while this ran in the background: the foreground load starts now.
            if (api.shared_->reportEndAction) {
                api.currentVersionLocale.clear();
                api.DownloadLiveData();
            }
        });
        return;
    }

    // The text stays for the cache file.
    auto data = ReadCatalogueText(json.value());
    if (!data) {
        Debug::Log()("Reload");
        job->ticket.Queue([](ApiV2& api) {
            api.refreshRunning_ = false;
            api.FireError(-1);
        });
        return;
    }
    if (data.value()->Products.empty()) {
        job->ticket.Queue([](ApiV2& api) {
            api.refreshRunning_ = false;
            ReportError("FAIL START", "DOWNLOAD DATA", "the catalogue holds no products", 0);
            api.FireError(-1);
        });
        return;
    }

    auto build = std::make_shared<ProductStoreBuild>(BuildProductStore(std::move(data.value()), job->assetsOnly));
    int load = job->ticket.load;
    job->ticket.QueueAlways([job, build, load](ApiV2& api) {
        if (job->hasMarket) StoreVersion(job->versionKey, job->dataVersion);
        if (api.load_ != load) return;
        api.refreshRunning_ = false;
        api.PublishStore(std::move(*build));
        api.EndLoading();
        OnFinishedSecondPart.Raise();
    });
    auto wrote = CatalogueCache::WriteAtomically(job->catalogueFile, json.value().view());
    if (wrote) {
        ++job->shared->cacheWrites;
    } else {
        Debug::LogError()("The catalogue could not be stored: " + wrote.error().message);
    }
}

void ApiV2::DownloadFrontPage(const std::string& path) {
    std::string url =
        Util::CombineUrl(_settings->FrontPageURL, _locale + "/" + std::to_string(BackendSelector::GetPlatform()));
    ApiDownloadChunk().Get<std::string>(
        url, CurrToken, 0,
        [path](const std::string& answer, int) {
            // The front page is only stored now; it serves the next start.
            auto json = CatalogueCache::DecodeAnswer(answer);
            if (!json) {
                ReportError("FAIL DOWNLOAD FRONT PAGE", json.error().message, "", 0);
                return;
            }
            if (auto wrote = CatalogueCache::WriteAtomically(path, json.value().view()); !wrote) {
                Debug::LogError()("The front page could not be stored: " + wrote.error().message);
            }
        },
        [](const std::string& message, int status, int) {
            ReportError("FAIL DOWNLOAD FRONT PAGE", message, "", status);
        },
        "application/json", nullptr, 3);
}

void ApiV2::ForegroundFallback() {
    shared_->reportEndAction = true;
    // With a refresh download under way, its answer finds the flag set and is read in the foreground.
    if (refreshRunning_) return;
    currentVersionLocale.clear();
    DownloadLiveData();
}

}  // namespace zelto
