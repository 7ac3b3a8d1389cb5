/*
 * Checks how the settings address is put together: a Base64 text in the resources holds entries
 * split by semicolons, the chosen back end is the index into them, and the platform number follows
 * after a slash. Both choices are static and shared between tests, so the fixture sets them before
 * each test and puts them back afterwards.
 */
#include "catalogue/BackendSelector.h"

#include "platform/Cipher.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zelto::BackendSelector;

class BackendSelectorTest : public ::testing::Test {
protected:
    BackendSelectorTest() {
        BackendSelector::backEndSelected = static_cast<int>(zelto::BACKEND::PROD);
        BackendSelector::platformSelected = static_cast<int>(zelto::PLATFORM::IOS);
        std::string list = "https://trunk.settings.test;https://staging.settings.test;https://prod.settings.test";
        // The line break after the encoded text must not disturb decoding; the next list written
        // below has none.
        scene.WriteResource("backendurls.txt", platform::Cipher::Base64Encode(platform::AsBytes(list)) + "\n");
    }
    ~BackendSelectorTest() override {
        BackendSelector::backEndSelected = static_cast<int>(zelto::BACKEND::PROD);
        BackendSelector::platformSelected = static_cast<int>(zelto::PLATFORM::IOS);
    }

    zelto::test::SteppedScene scene;
};

TEST_F(BackendSelectorTest, UrlIsTheChosenEntryAndThePlatformNumber) {
    EXPECT_EQ(BackendSelector::Url().value(), "https://prod.settings.test/1");
    BackendSelector::SetPlatform(static_cast<int>(zelto::PLATFORM::ANDROID));
    EXPECT_EQ(BackendSelector::GetPlatform(), 2);
    EXPECT_EQ(BackendSelector::Url().value(), "https://prod.settings.test/2");
    BackendSelector::SetBackend(1);
    EXPECT_EQ(BackendSelector::GetBackend(), 1);
    EXPECT_EQ(BackendSelector::IdxUrl(), 1);
    EXPECT_EQ(BackendSelector::Url().value(), "https://staging.settings.test/2");
}

TEST_F(BackendSelectorTest, UrlIsReadAnewEachTime) {
    // PROD is index 2 counted from zero, which picks "c", and IOS adds 1, giving "c/1".
    scene.WriteResource("backendurls.txt", platform::Cipher::Base64Encode(platform::AsBytes("a;b;c;d")));
    EXPECT_EQ(BackendSelector::Url().value(), "c/1");
}

TEST_F(BackendSelectorTest, AChoicePastTheListOrAnUnreadableListIsAnError) {
    // The list has three entries, so 3 is the first index past its end and -1 lies before its
    // start.
    for (int backend : {3, -1}) {
        BackendSelector::SetBackend(backend);
        auto url = BackendSelector::Url();
        ASSERT_FALSE(url) << backend;
        EXPECT_EQ(url.error().message.find("settings.test"), std::string::npos);  // no address in the text
    }
    // Back to a valid index, so that the error can come from the unreadable list alone.
    BackendSelector::SetBackend(2);
    scene.WriteResource("backendurls.txt", "not*base64");
    EXPECT_FALSE(BackendSelector::Url());
    zelto::test::SteppedScene bare;  // no list at all
    auto missing = BackendSelector::Url();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, engine::ErrorKind::NotFound);
}

}  // namespace
