/*
 * Checks which clips SoundManager plays for a request, and when, by reading the engine's shared
 * audio log. The fixture writes a silent wave for each sound type before loading; requests then go
 * through PlaySound, and time is stepped by hand. Repeat rules depend on previousClip, the sound
 * remembered from the request before.
 */
#include "core/SoundManager.h"
#include "engine/Audio.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

using Sound = SoundManager::SoundType;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts at 1, so type 0 gets no clip. The half second of silence matters as well: the
        // fade-out test counts on that length.
        for (int i = 1; i < SoundManager::kSoundTypeCount; ++i)
            s.WriteResource(std::string(SoundManager::Resource(static_cast<Sound>(i))) + ".wav",
                            engine::AudioClip::SilentWave(0.5));
        auto& go = s.Create("SoundManager");
        source = go.AddComponent<engine::AudioSource>();
        sounds = go.AddComponent<SoundManager>();
        s.Load();
        s.StepFrames(1);
    }
    // The clips played so far, in order.
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        // The log also holds other kinds of record, such as Stop, so only one-shot plays are
        // taken.
        for (auto& r : engine::AudioLog::Records())
            if (r.kind == engine::AudioRecord::Kind::PlayOneShot) out.push_back(r.clip);
        return out;
    }
    // Sends all requests before a single frame runs, with pitch 1, volume 1 and no delay.
    void Request(std::initializer_list<Sound> list) {
        for (Sound t : list) sounds->PlaySound(t, 1, 1, 0);
        s.StepFrames(1);
    }

    SteppedScene s;
    engine::AudioSource* source = nullptr;
    SoundManager* sounds = nullptr;
};

// ScanStart is dropped when it directly follows itself but plays again after another sound.
// SelectedProduct is dropped right after ProductOverlay, so one tap is not heard twice.
// UnfavouriteProduct shares the generic tap clip, and None or a value outside the enum plays
// nothing.
TEST_F(SoundManagerTest, EachRequestPlaysItsClipOnceWithTheRepeatRulesOfScanStartAndSelection) {
    struct Case {
        std::vector<Sound> requests;
        std::vector<std::string> played;
    };
    const std::vector<Case> cases = {
        {{Sound::ScanStart, Sound::ScanStart}, {"room_scan_start"}},
        {{Sound::ScanStart, Sound::GenericTap, Sound::ScanStart},
         {"room_scan_start", "generic_tap", "room_scan_start"}},
        {{Sound::ProductOverlay, Sound::SelectedProduct}, {"product_overlay_tap"}},
        {{Sound::SelectedProduct}, {"select_product"}},
        {{Sound::UnfavouriteProduct}, {"generic_tap"}},
        {{Sound::None, static_cast<Sound>(99)}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.played.empty() ? "nothing" : c.played.front());
        // Both the log and the remembered sound outlive a case, and a leftover ScanStart would
        // silence the next case that begins with one.
        engine::AudioLog::Clear();
        sounds->previousClip = Sound::None;
        for (Sound t : c.requests) sounds->PlaySound(t, 1, 1, 0);
        s.StepFrames(1);
        EXPECT_EQ(Played(), c.played);
    }
}

// ChatHello serves as a marker: it would be overwritten if a muted request still counted as the
// last sound.
TEST_F(SoundManagerTest, WithSoundOffNothingPlaysAndNothingIsRemembered) {
    sounds->previousClip = Sound::ChatHello;
    sounds->SetSoundActive(false);
    Request({Sound::GenericTap});
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(sounds->previousClip, Sound::ChatHello);
}

TEST_F(SoundManagerTest, ADelayedSoundPlaysLaterWithThePitchAndVolumeOfItsRequest) {
    // The arguments after the sound are pitch, volume and delay. The checks at 0.25 s and 0.35 s
    // lie on either side of the 0.3 s delay.
    sounds->PlaySound(Sound::ChatGeneric, 1.5f, 0.4f, 0.3f);
    s.Advance(0.25);
    EXPECT_TRUE(Played().empty());
    s.Advance(0.1);
    ASSERT_EQ(Played(), (std::vector<std::string>{"bot_generic"}));
    auto& r = engine::AudioLog::Records().back();
    EXPECT_FLOAT_EQ(r.pitch, 1.5f);
    EXPECT_FLOAT_EQ(r.volume, 0.4f);
}

TEST_F(SoundManagerTest, ScanCompleteFadesTheSourceOutOverItsLengthThenStopsIt) {
    Request({Sound::ScanComplete});
    EXPECT_EQ(source->clip, sounds->Clip(Sound::ScanComplete));
    s.Advance(0.25);
    // Half of the 0.5 s clip has passed, so the volume should be somewhere near the middle. The
    // wide range leaves room for frame steps.
    EXPECT_GT(source->volume, 0.3f);
    EXPECT_LT(source->volume, 0.7f);
    s.Advance(0.4);
    EXPECT_FLOAT_EQ(source->volume, 1);  // back to where it was, the source stopped
    EXPECT_EQ(engine::AudioLog::Records().back().kind, engine::AudioRecord::Kind::Stop);
}

// Builds its own scene because the fixture would supply both the source and the clips.
TEST(SoundManagerSetupTest, WithoutASourceOrAClipNothingPlays) {
    SteppedScene s;
    LogCapture log;
    auto* sounds = s.Create("SoundManager").AddComponent<SoundManager>();
    s.Load();
    s.StepFrames(1);
    sounds->PlaySound(Sound::GenericTap, 1, 1, 0);
    EXPECT_EQ(log.Count(engine::LogType::Error, "You forgot an audioSrc"), 1u);

    sounds->gameObject().AddComponent<engine::AudioSource>();
    // The source is added after the scene has loaded, so the static pointer is set by hand. That
    // leaves the absent clip as the only reason for silence.
    SoundManager::audioSrc = sounds->GetComponent<engine::AudioSource>();
    sounds->PlaySound(Sound::GenericTap, 1, 1, 0);  // no clip in the resources
    s.StepFrames(2);
    EXPECT_TRUE(engine::AudioLog::Records().empty());
}

}  // namespace
}  // namespace zelto::test
