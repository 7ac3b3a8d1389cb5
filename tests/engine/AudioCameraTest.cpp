/*
 * Checks audio and camera behaviour against values that can be worked out by hand. The audio tests
 * load clips from resources written for the occasion and read what a source played from the audio
 * log; the camera test sends points and rays through one posed camera and a plane.
 */
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

TEST(AudioTest, ClipsComeFromTheResourcesWithTheirLength) {
    SteppedScene s;
    s.WriteResource("Sounds/tap.wav", engine::AudioClip::SilentWave(0.5, 8000, 2));
    // A resource that is not a wave file still loads as a clip, with length 0. A missing resource,
    // or a path that leads out of the resources, gives no clip at all.
    s.WriteResource("Sounds/odd.ogg", "not a wave file");
    auto tap = engine::AudioClip::Load("Sounds/tap");
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->name, "tap");
    EXPECT_NEAR(tap->length, 0.5, 1e-6);
    EXPECT_EQ(tap->channels, 2);
    auto odd = engine::AudioClip::Load("Sounds/odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->length, 0);
    EXPECT_FALSE(engine::AudioClip::Load("Sounds/missing"));
    EXPECT_FALSE(engine::AudioClip::Load("../outside"));
}

TEST(AudioTest, SourcesRecordWhatPlaysAndADisabledOneRefuses) {
    SteppedScene s;
    auto* source = s.Create("Speaker").AddComponent<engine::AudioSource>();
    s.Load();
    // The bytes are empty, so the length of one second is set by hand.
    auto clip = engine::AudioClip::FromBytes("tap", std::vector<uint8_t>(0));
    clip->length = 1;
    source->pitch = 2;
    source->volume = 0.5f;
    source->PlayOneShot(clip, 0.5f);
    EXPECT_TRUE(source->isPlaying());
    s.Advance(0.6);  // at pitch 2 the clip lasts 0.5 s
    EXPECT_FALSE(source->isPlaying());
    // Guards the read of the first record. Its volume is the source's 0.5 times the one-shot's
    // 0.5, giving 0.25.
    ASSERT_EQ(engine::AudioLog::Records().size(), 1u);
    auto& r = engine::AudioLog::Records()[0];
    EXPECT_EQ(r.clip, "tap");
    EXPECT_EQ(r.source, "Speaker");
    EXPECT_FLOAT_EQ(r.pitch, 2);
    EXPECT_FLOAT_EQ(r.volume, 0.25f);

    LogCapture log;
    // A disabled source adds no record, so the count stays at 1, and it logs one warning.
    source->SetEnabled(false);
    source->PlayOneShot(clip);
    EXPECT_EQ(engine::AudioLog::Records().size(), 1u);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "disabled audio source"), 1u);
}

TEST(CameraTest, ScreenPointsRaysAndTheCameraToWorldMatrixAgree) {
    SteppedScene s;
    auto& go = s.Create("Camera");
    auto* camera = go.AddComponent<engine::Camera>();
    go.transform().SetPosition({1, 2, 3});
    go.transform().SetEulerAngles({0, 90, 0});  // looking along +x
    // The point lies 5 units ahead of the camera at (1, 2, 3), so it lands in the middle of the
    // screen with depth 5.
    glm::vec3 ahead = camera->WorldToScreenPoint({6, 2, 3});
    EXPECT_NEAR(ahead.x, camera->pixelWidth() / 2.f, 1e-2f);
    EXPECT_NEAR(ahead.y, camera->pixelHeight() / 2.f, 1e-2f);
    EXPECT_NEAR(ahead.z, 5, 1e-4f);

    // The way back: a ray through the middle of the screen must run along +x.
    auto ray = camera->ScreenPointToRay({camera->pixelWidth() / 2.f, camera->pixelHeight() / 2.f});
    EXPECT_NEAR(glm::dot(ray.direction, glm::vec3(1, 0, 0)), 1, 1e-4f);

    // Camera space looks along -z.
    glm::vec3 view = glm::vec3(camera->cameraToWorldMatrix() * glm::vec4(0, 0, -1, 0));
    EXPECT_NEAR(glm::dot(view, go.transform().forward()), 1, 1e-4f);

    // A floor through the origin facing up. From height 2 a ray straight down meets it after 2
    // units; one pointing up never does.
    engine::Plane floor({0, 1, 0}, {0, 0, 0});
    float enter = 0;
    EXPECT_TRUE(floor.Raycast(engine::Ray{{0, 2, 0}, {0, -1, 0}}, enter));
    EXPECT_NEAR(enter, 2, 1e-5f);
    EXPECT_FALSE(floor.Raycast(engine::Ray{{0, 2, 0}, {0, 1, 0}}, enter));
}

}  // namespace
}  // namespace zelto::test
