/*
 * Checks the trace writer by reading back what it leaves in a string stream. With the second
 * constructor argument true it writes aligned lines for people, and with false one JSON object per
 * line. Each test builds its own stream and trace, so no output carries over between them.
 */
#include "sim/Trace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// std::getline drops the newline and gives no empty entry after a final one, so three emitted
// records count as exactly three lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TraceTest, PrettyLinesStartTheirFieldsInOneColumnWhateverTheKind) {
    std::ostringstream out;
    sim::Trace trace(out, true);
    for (const char* kind : {"view", "roomdesign", "manipulation"})
        trace.Emit(1.5, kind, {{"event", std::string("x")}});
    auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) EXPECT_EQ(line.find("event="), lines[0].find("event=")) << line;
    // "manipulation" has 12 letters and two spaces after it. As the column is the same for each
    // kind, "view" with its 4 letters needs ten spaces.
    EXPECT_NE(lines[2].find("manipulation  event=x"), std::string::npos) << lines[2];
}

TEST(TraceTest, TextsAreTracedAsTheUserReadsThemWithoutRichTextTags) {
    struct Case {
        const char* text;
        const char* traced;
    } cases[] = {
        {"<color=orange>Language to load: </color>en-us : <color=green>Ok</color>", "Language to load: en-us : Ok"},
        {"Your bag<sup>(2)", "Your bag(2)"},
        {"<b>street</b><size=20><#A8A8A8> town", "street town"},
        {"Delivery(<color=#0058ABFF><link='0'><u>PC</color></link></u>)", "Delivery(PC)"},
        {"a < b and 2<3 > 1", "a < b and 2<3 > 1"},
        {"<unclosed", "<unclosed"},
        {"ignored: <data>/rooms/a.jpg", "ignored: <data>/rooms/a.jpg"},
    };
    // Known tags vanish, closed or not, as the lone <sup> shows. A bracket pair that is no such
    // tag stays, as in "2<3 > 1" and "<data>".
    for (const auto& c : cases) {
        std::ostringstream out;
        sim::Trace trace(out, false);
        trace.Emit(0, "log", {{"message", std::string(c.text)}});
        EXPECT_EQ(out.str(), std::string(R"({"t":0.0,"kind":"log","message":")") + c.traced + "\"}\n") << c.text;
    }
}

TEST(TraceTest, AFailedWriteCallsTheHandler) {
    std::ostringstream out;
    sim::Trace trace(out, false);
    int failures = 0;
    trace.OnWriteFailed([&] { ++failures; });
    trace.Emit(0, "view", {});
    EXPECT_EQ(failures, 0);
    // Setting badbit makes the next write fail without a real device. The zero count before it
    // shows that a good write leaves the handler alone.
    out.setstate(std::ios::badbit);
    trace.Emit(0, "view", {});
    EXPECT_EQ(failures, 1);
}

}  // namespace
}  // namespace zelto::test
