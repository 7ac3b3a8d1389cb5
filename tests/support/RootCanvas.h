#pragma once

// A stepped scene with one root canvas over a screen of the given size; the screen goes back to the
// portrait default when the test ends.

#include "engine/Application.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {

class RootCanvasTest : public ::testing::Test {
protected:
    RootCanvasTest(int width, int height) {
        engine::Screen::width = width;
        engine::Screen::height = height;
        auto& go = s.scene().CreateGameObject<ui::RectTransform>("Canvas");
        canvas = go.AddComponent<ui::Canvas>();
        root = static_cast<ui::RectTransform*>(&go.transform());
    }
    ~RootCanvasTest() override {
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
    }

    SteppedScene s;
    ui::Canvas* canvas = nullptr;
    ui::RectTransform* root = nullptr;
};

}  // namespace zelto::test
