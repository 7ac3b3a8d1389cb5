#pragma once

// The start-up load against a scripted back end on 127.0.0.1: the enciphered settings (with a test key
// pair), authentication, catalogue and front page as quoted Base64 gzip, UTF-16 translations and a flags
// bundle. A "start" is one engine over a data folder that outlives it, so the next start finds the cache
// files and stored settings the last one left.

#include "catalogue/AllDataBase.h"
#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "core/TilkController.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelto::test {

// Runs the load's routines, as the splash does in the app.
class LoadRunner : public engine::Behaviour {
    ENGINE_COMPONENT(LoadRunner)
};

// Catalogue JSON of products p1..pN (global ids g1..gN), each with a model, in two categories.
std::string CatalogueJson(int products, const std::string& extraProductName = "");
std::string FrontPageJson();
// What the catalogue back end sends: the gzip of the JSON, as Base64 between double quotes.
std::string CatalogueAnswer(const std::string& json);
// A translation file as the back end sends it: UTF-16 little endian with its declaration.
std::string TranslationFile(const std::vector<std::pair<std::string, std::string>>& texts);
std::string FlagsBundle();

class LoadFixture : public ::testing::Test {
protected:
    static constexpr const char* kApiKey = "api-key-not-for-logs";
    static constexpr const char* kToken = "token-not-for-logs";
    static constexpr const char* kClientSecret = "client-secret-not-for-logs";
    static constexpr const char* kPassword = "load-test-password";
    static constexpr const char* kSalt = "load-test-salt";

    LoadFixture();
    ~LoadFixture() override;

    // The settings the back end sends; tests change them before a start.
    RuvoSettings settings;
    std::string Encipher(const std::string& text);
    // Serves `settings` as they are now (enciphered) at the settings address, or `settingsAnswer` when set.
    void ServeSettings();
    std::optional<std::string> settingsAnswer;
    // Stored settings as a start finds them.
    void StorePreference(const std::string& key, const std::string& value);
    void ServeCatalogue(const std::string& locale, const std::string& json);
    void ServeFrontPage(const std::string& locale, const std::string& json);
    void ServeTranslation(const std::string& locale, const std::string& file);
    Ruvo::Api::Settings::Locale& Market(const std::string& name);

    // One start: a new engine over the same folders, its scene, and the load started.
    void Start(bool withHub = true);
    // Objects a test adds to the scene of the next starts, before it wakes.
    std::function<void(engine::Scene&)> extraScene;
    void EndRun();
    // Steps the engine until the predicate holds, bounded in real time.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20);
    bool RunUntilEvent(const std::string& event, double realSeconds = 20);
    // Steps on for a while of simulated time, for what should not happen, and lets the workers end.
    void Settle(double seconds = 1);

    ApiV2& Api();
    TilkController* Hub() { return hub_; }
    engine::Engine& Engine() { return *engine_; }
    std::filesystem::path DataFile(const std::string& name) const { return data_.path() / name; }
    size_t RequestCount(const std::string& path) const { return server.Requests(path).size(); }
    // Events of the current start in order: "progress 0.5", "charset true", "settings", "finished true",
    // "callback true", "second".
    const std::vector<std::string>& Events() const { return events_; }
    size_t CountEvent(const std::string& event) const;

    LocalHttpServer server;
    LogCapture logs;

private:
    TempDataDir data_{"data"};
    TempDataDir resources_{"resources"};
    std::unique_ptr<engine::Engine> engine_;
    TilkController* hub_ = nullptr;
    LoadRunner* runner_ = nullptr;
    engine::ConnectionSet connections_;
    std::vector<std::string> events_;
};

}  // namespace zelto::test
