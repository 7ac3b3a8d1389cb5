// The stored settings file and the values the app reads back from it: the last visit's time, the
// height and its units, the favourites' ids and the bag's stored session. The file is read as a start
// reads it; the values are then handed to the readers that take them.

#include "browse/FavoriteMenu.h"
#include "engagement/ChatController.h"
#include "engagement/HamburgerMenu.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "shop/StoredStringArray.h"
#include "tests/fuzz/FuzzWorld.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Text.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

namespace {

constexpr const char* kKeys[] = {
    "date_time", "units_m", "units_cm", "units_metric", "us_favorites", "en-us_favorites", "SalesOrderUserIdTEST"};

void CopyIntoTheEngine(const engine::PlayerPrefsStore& store) {
    engine::PlayerPrefs::DeleteAll();
    for (const char* key : kKeys) {
        const auto* value = store.Find(key);
        if (!value) continue;
        if (const int* i = std::get_if<int>(value)) engine::PlayerPrefs::SetInt(key, *i);
        if (const float* f = std::get_if<float>(value)) engine::PlayerPrefs::SetFloat(key, *f);
        if (const std::string* s = std::get_if<std::string>(value)) engine::PlayerPrefs::SetString(key, *s);
    }
}

void LoadTheHeight(zelto::fuzz::FuzzWorld& world) {
    auto& scene = world.engine().scene();
    auto& go = scene.CreateGameObject("Height");
    auto* menu = go.AddComponent<zelto::HamburgerMenu>();
    auto child = [&](const char* name) -> engine::GameObject& { return scene.CreateGameObject(name, &go.transform()); };
    menu->_mInput = child("Large").AddComponent<ui::InputField>();
    menu->_cmInput = child("Small").AddComponent<ui::InputField>();
    menu->_mft = child("LargeUnit").AddComponent<ui::Text>();
    menu->_cmin = child("SmallUnit").AddComponent<ui::Text>();
    menu->_metricButton = child("Metric").AddComponent<ui::Image>();
    menu->_imperialButton = child("Imperial").AddComponent<ui::Image>();
    if (menu->LoadHeight()) {
        // A stored height is shown within the bounds a typed one gets.
        const int large = zelto::HamburgerMenu::WholeNumber(menu->_mInput->text);
        const int small = zelto::HamburgerMenu::WholeNumber(menu->_cmInput->text);
        FUZZ_CHECK(large >= 0 && large <= 9 && small >= 0 && small < 100);
        const bool metric = menu->_isMetric;
        menu->SetUnits(!metric);
        menu->SetUnits(metric);
    }
    scene.Destroy(go);
    world.engine().StepFrames(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = zelto::fuzz::FuzzWorld::Get();
    const auto file = world.scratch() / "playerprefs.txt";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::PlayerPrefsStore store(file);
    CopyIntoTheEngine(store);

    if (auto visit = zelto::ChatController::DateTimeFromBinary(engine::PlayerPrefs::GetString("date_time"))) {
        auto again = zelto::ChatController::DateTimeFromBinary(zelto::ChatController::DateTimeToBinary(*visit));
        FUZZ_CHECK(again && *again == *visit);
    }
    LoadTheHeight(world);
    (void)zelto::FavoriteMenu::StoredEntries("en-us");
    (void)zelto::StoredStringArray::Decode(engine::PlayerPrefs::GetString("SalesOrderUserIdTEST"),
                                           "SalesOrderUserIdTEST");

    // What was read is written and read back the same.
    store.Set("fuzz", 1);
    store.Save();
    engine::PlayerPrefsStore again(file);
    for (const char* key : kKeys) {
        const auto* before = store.Find(key);
        const auto* after = again.Find(key);
        FUZZ_CHECK((before == nullptr) == (after == nullptr));
        if (before && after && !std::holds_alternative<float>(*before)) FUZZ_CHECK(*before == *after);
    }
    engine::PlayerPrefs::DeleteAll();
    return 0;
}
