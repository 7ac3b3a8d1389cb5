#pragma once

// The catalogue back end's client and the product store, owned by WebAPI.
//
// LoadApiData is the app's one data load: back-end choice, the enciphered market settings, the flags
// bundle, the maintenance text, the market's character-set fonts, the locale and its translation, the
// app-version gate, and then the catalogue: read from the cache files of the data folder, or downloaded
// after authentication, parsed off the main thread and put into the store. It reports to its caller
// through one callback and to the rest of the app through the static events below.
//
// Threads: everything runs on the main thread except the cache reader, the cached parse and the catalogue
// reader, which only read files, parse and build the store's maps aside, write the cache files, and hand
// their results back through the hub's action queue, where the store is taken over whole. The look-ups
// are for the main thread.

#include "catalogue/AllDataBase.h"
#include "catalogue/ProductModel.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RuvoSettings.h"
#include "engine/Worker.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/MainThread.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture2D.h"
#include "platform/Json.h"
#include "platform/ModelBundle.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelto {

class VisualSearchAPI;
enum class MessageState;

class ApiV2 : public std::enable_shared_from_this<ApiV2> {
public:
    using LoadCallback = std::function<void(bool)>;

    // Progress 0 to 1 on the way; -1 on failure (1 when the locale is not offered).
    static inline engine::Event<void(float)> OnProgress;
    // false when a character-set download starts; true once the translation has loaded after one.
    static inline engine::Event<void(bool)> OnLoadLangCharacterSet;
    // The settings passed the version gate; the catalogue part starts.
    static inline engine::Event<void()> OnSettingsLoaded;
    // true when the load is usable, false on failure.
    static inline engine::Event<void(bool)> OnDownloadFinished;
    // The full catalogue is parsed and the store rebuilt; always after an OnDownloadFinished(true).
    static inline engine::Event<void()> OnFinishedSecondPart;
    // The session token of the last authentication; token-bearing requests read it. Never logged.
    static inline std::string CurrToken;

    ApiV2();
    ~ApiV2();
    ApiV2(const ApiV2&) = delete;
    ApiV2& operator=(const ApiV2&) = delete;

    // ---- the load (main thread) ----
    // `sender` runs the load's routines. The callback is called right after each OnDownloadFinished.
    void LoadApiData(LoadCallback callback, engine::Behaviour* sender);
    // Sends the settings request again with this load's address and "X-Cookie" value.
    void DelayGetConfig();
    bool LocaleExist(const std::string& locale) const;
    bool OverrideLocale() const;
    void SetOverrideLocale(bool value);
    std::string GetAppID() const;
    void RedicrectToStorePage(MessageState state);

    const std::string& ApiLocale() const { return _locale; }
    // Tests: the locale as a load would have set it.
    void SetApiLocale(std::string locale) { _locale = std::move(locale); }
    const std::shared_ptr<RuvoSettings>& Settings() const { return _settings; }
    void SetSettings(std::shared_ptr<RuvoSettings> settings) { _settings = std::move(settings); }
    const std::shared_ptr<platform::ModelBundle>& FlagsBundle() const { return _flagsBundle; }

    // ---- the product store (main thread) ----
    const std::shared_ptr<AllDataBase>& AllData() const { return _allData; }
    const std::shared_ptr<FrontPage>& FrontPageModel() const { return _frontPage; }
    const ProductIndex& ProductDictionary() const { return _dwaps; }
    const std::vector<ProductPtr>& ProductList() const;
    const std::vector<CategoryPtr>& AllCategories() const;
    VisualSearchAPI& VSApi() { return *_visualSearch; }

    ProductPtr GetItem(const std::string& id) const;
    ProductPtr GetProductById(const std::string& id, bool useFP) const;
    // "" for an id the store does not know.
    std::string GetProductIDByGlobalProductId(const std::string& globalProductId) const;
    ProductPtr GetProductByGlobalProductId(const std::string& globalProductId) const;
    CategoryPtr GetSeriesOrCollection(const std::string& catId, const std::string& catName);
    // The series' or collection's own list, kept for the run; a new empty one when there is none.
    std::shared_ptr<std::vector<std::string>> GetSeriesOrCollectionProducts(const std::string& catId);
    std::vector<std::string> GetProductGroup(const std::string& groupName) const;
    std::shared_ptr<engine::Texture2D> GetFlag(const std::string& country) const;
    std::string GetShopUrl(const std::string& id) const;
    // The privacy-policy page's local path, once there (PrivacyPolicyDownload.cpp).
    void DownloadPP(std::function<void(const std::string&)> hasCompleted);
    // The catalogue version stored with the cache when the cache was used at this start, else empty.
    const std::string& CurrentVersionLocale() const { return currentVersionLocale; }

    // Takes a finished rebuild over as the store (the rebuild's last step, on the main thread).
    void PublishStore(ProductStoreBuild build);

    // Tests and shutdown: waits for the load's worker threads.
    void JoinWorkers() { workers_.JoinAll(); }

    // A market change starts the series and collection look-ups afresh.
    void ClearSeriesAndCollectionCaches() {
        cachedGetSeriesCollection.clear();
        cachedGetSeriesCollectionProducts.clear();
    }

private:
    // Start-up load (ApiV2Load.cpp).
    void GetConfig();
    void OnSettingsAnswer(const std::string& text);
    engine::Routine DownloadFlags();
    engine::Routine DownloadBundles();
    engine::Routine ShowMaintenanceText();
    engine::Routine DownloadCharacterSet(bool& failed);
    void ApplyCharacterSetFonts();
    void LoadAssets();
    void OnLanguageLoaded(bool ok);
    void LoadMainData();
    void CountryFallback();
    void StartRoutine(engine::Routine routine);

    // Catalogue part (ApiV2Catalogue.cpp).
    // What a worker thread may hold of the load: it reports through the hub's queue to the ApiV2 that
    // started it, and only while that load is the current one.
    struct Ticket {
        std::weak_ptr<ApiV2> api;
        std::shared_ptr<engine::SyncContext> main;
        int load = 0;
        // Dropped when a newer load has started meanwhile (a market change).
        void Queue(std::function<void(ApiV2&)> action) const;
        void QueueAlways(std::function<void(ApiV2&)> action) const;
    };
    // What the load's threads share: read and written from any thread.
    struct SharedState {
        std::atomic<bool> reportEndAction{true};
        std::atomic<uint64_t> cacheWrites{0};  // catalogue files written, so a stale read never deletes a new one
    };
    struct CatalogueJob;

    Ticket MakeTicket() const;
    void StartCataloguePart();
    void DownloadLiveData();
    void SendAuthentication(std::function<void(bool ok)> onDone, bool reportFailures);
    // true when the answer carries no token; `broken` when it is not JSON (the exchange then ends here).
    bool AuthTest(const std::string& text, bool& broken);
    void DoLoadData(const std::string& currentDataVersion);
    void LoadMainDataPart2(const std::string& path);
    void DownloadFrontPage(const std::string& path);
    void ForegroundFallback();
    std::string MarketDataVersion() const;
    static void CacheReader(const std::shared_ptr<CatalogueJob>& job);
    // The records read from the cache file: the front page first, then the store.
    static void CachedParse(const std::shared_ptr<CatalogueJob>& job,
                            engine::Result<std::shared_ptr<AllDataBase>> data);
    static void CatalogueReader(const std::shared_ptr<CatalogueJob>& job, std::string answer);

    // Reports (ApiV2.cpp).
    void FireError(int reportValue);
    void EndLoading();
    static void ReportError(const std::string& name, const std::string& label, const std::string& description,
                            int code);
    static std::string WithReachability(const std::string& reachable, const std::string& unreachable);
    int CheckExistingProducts(const std::vector<std::string>& ids) const;

    // Load state.
    engine::Ref<engine::Behaviour> sender;
    LoadCallback _cachedAction;
    std::shared_ptr<SharedState> shared_ = std::make_shared<SharedState>();  // _reportEndAction lives here
    std::string _locale;
    std::string _dataFixed;
    std::string _encryptDate;
    std::shared_ptr<RuvoSettings> _settings;
    std::optional<Locale> _tempLocaleObj;
    std::shared_ptr<platform::ModelBundle> _flagsBundle;
    std::shared_ptr<platform::ModelBundle> assetBundle;
    bool hasChangeToCharacterSet = false;
    std::string currentVersionLocale;
    std::string pathToFile;
    std::string pathToFP;
    int load_ = 0;                 // the current load's number
    bool refreshRunning_ = false;  // an authentication and catalogue download of this load is under way
    std::shared_ptr<engine::SyncContext> mainThread_;
    engine::Connection storeRedirect_;

    // Store.
    std::shared_ptr<AllDataBase> _allData;
    ProductIndex _dwaps;
    ProductIdMap _globalProductIdToProductIdMappings;
    std::unordered_map<std::string, CategoryPtr> cachedGetSeriesCollection;
    std::unordered_map<std::string, std::shared_ptr<std::vector<std::string>>> cachedGetSeriesCollectionProducts;
    std::shared_ptr<FrontPage> _frontPage;
    std::unique_ptr<VisualSearchAPI> _visualSearch;

    engine::WorkerGroup workers_{"the catalogue reader"};  // last: joined before the rest goes
};

}  // namespace zelto
