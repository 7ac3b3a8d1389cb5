/*
 * Checks how PhotoBehaviour starts and stops the webcam and fits its picture to the canvas.
 * Setting the playing flag takes effect when a frame is stepped, while StopCamera works at once.
 * Sizes are read after a frame as well, since scaling is part of the frame's work.
 */
#include "ar/PhotoBehaviour.h"
#include "engine/WebCamTexture.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

class PhotoBehaviourTest : public ::testing::Test {
protected:
    PhotoBehaviourTest() {
        auto& screen = s.scene().CreateGameObject<ui::RectTransform>("Screen");
        screen.AddComponent<ui::Canvas>();
        auto& canvas = s.scene().CreateGameObject<ui::RectTransform>("Photo Area", &screen.transform());
        static_cast<ui::RectTransform&>(canvas.transform()).SetSizeDelta({1080, 1920});
        auto& picture = s.scene().CreateGameObject<ui::RectTransform>("Picture", &canvas.transform());
        image = picture.AddComponent<ui::RawImage>();
        // Starts disabled, so that finding it enabled later proves that showing the picture
        // switched it on.
        image->SetEnabled(false);
        photo = s.Create("PhotoBehaviour").AddComponent<PhotoBehaviour>();
        photo->_canvas = static_cast<ui::RectTransform*>(&canvas.transform());
        photo->_image = image;
        s.Load();
        s.StepFrames(1);
    }
    ui::RectTransform& Rect() const { return static_cast<ui::RectTransform&>(image->transform()); }

    SteppedScene s;
    ui::RawImage* image = nullptr;
    PhotoBehaviour* photo = nullptr;
};

TEST_F(PhotoBehaviourTest, PlayingPictureCoversTheCanvasUpright) {
    ASSERT_TRUE(photo->_webcamTexture);
    EXPECT_EQ(image->texture, photo->_webcamTexture->texture());
    photo->SetIsPlaying(true);
    photo->SetIsShowing(true);
    s.StepFrames(1);
    ASSERT_TRUE(photo->_webcamTexture->isPlaying());
    EXPECT_EQ(photo->_webcamTexture->width(), 1280);
    EXPECT_TRUE(image->enabled());
    // 1280 x 720 on 1080 x 1920: fitted to the height.
    EXPECT_NEAR(Rect().sizeDelta().x, 3413.33f, 0.01f);
    // The height takes the canvas's 1920 and the width keeps the picture's shape: 1920 * 1280 /
    // 720 = 3413.33.
    EXPECT_EQ(Rect().sizeDelta().y, 1920);
    EXPECT_NEAR(Rect().localEulerAngles().z, 270, 1e-3);  // minus the 90 degrees video rotation

    // Stretched anchors would make the size relative to the parent, so the still image has to be
    // brought back to centred anchors before its fixed size holds.
    Rect().SetAnchors({0, 0}, {1, 1});
    PhotoBehaviour::ScaleStillImage(image);
    EXPECT_EQ(Rect().anchorMin(), glm::vec2(0.5f));
    EXPECT_EQ(Rect().anchorMax(), glm::vec2(0.5f));
    EXPECT_EQ(Rect().sizeDelta(), PhotoBehaviour::_stillImageSize);
}

TEST_F(PhotoBehaviourTest, ClearingPlayingStopsTheCameraInTheNextFrame) {
    photo->SetIsPlaying(true);
    s.StepFrames(1);
    photo->SetIsPlaying(false);
    photo->StopCamera();  // already cleared: does nothing
    EXPECT_TRUE(photo->_webcamTexture->isPlaying());
    s.StepFrames(1);
    EXPECT_FALSE(photo->_webcamTexture->isPlaying());

    photo->SetIsPlaying(true);
    s.StepFrames(1);
    // With the flag still set, StopCamera stops the texture without waiting for a frame and clears
    // the flag itself.
    photo->StopCamera();
    EXPECT_FALSE(photo->_webcamTexture->isPlaying());
    EXPECT_FALSE(photo->IsPlaying());
}

TEST_F(PhotoBehaviourTest, RecalcSizeScalesAgainAtTheLateStep) {
    photo->SetIsPlaying(true);
    s.StepFrames(1);
    photo->_canvas->SetSizeDelta({1920, 1080});  // the canvas turned wide
    photo->RecalcSize();
    s.StepFrames(1);
    // Fitting to the new height of 1080 gives a width of 1080 * 1280 / 720 = 1920, which fills the
    // wide canvas exactly.
    EXPECT_EQ(Rect().sizeDelta().x, 1920);
    EXPECT_NEAR(Rect().sizeDelta().y, 1080, 1e-3);
    // The request is used up by the late step, so the scaling is not repeated for it.
    EXPECT_FALSE(photo->_rotateOnce);
}

}  // namespace
}  // namespace zelto::test
