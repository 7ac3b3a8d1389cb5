// A shared session of two app processes: the program plays the host's script and starts a second
// `zelto` process as the guest on the same built-in back end, hub, nearby radio and cloud anchors; one
// trace comes out, ordered by time, the guest's lines marked "phone":2. A chair the host places and
// drags, and the guest then drags, stands at one place on both.

#include "tests/e2e/ZeltoProcess.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace zelto::test {
namespace {

bool OfSecondPhone(const std::string& line) {
    return line.find("\"phone\":2,") != std::string::npos;
}

double TimeOf(const std::string& line) {
    return std::stod(line.substr(line.find("\"t\":") + 4));
}

// The phone's lines of `lines`.
std::vector<std::string> Phone(const std::vector<std::string>& lines, int phone) {
    std::vector<std::string> out;
    for (auto& line : lines)
        if (OfSecondPhone(line) == (phone == 2)) out.push_back(line);
    return out;
}

std::string LastMainView(const std::vector<std::string>& lines) {
    std::string view;
    for (auto& line : lines)
        if (line.find("\"kind\":\"view\",\"machine\":\"FSM\"") != std::string::npos)
            view = line.substr(line.find("\"view\":\"") + 8), view = view.substr(0, view.find('"'));
    return view;
}

// Each place where the product came to rest on that phone, in order.
std::vector<glm::vec3> RestingPlaces(const std::vector<std::string>& lines, const std::string& product) {
    std::vector<glm::vec3> places;
    for (auto& line : lines) {
        if (line.find("\"event\":\"product at\",\"product\":\"" + product + "\"") == std::string::npos) continue;
        std::istringstream in(line.substr(line.find("\"at\":\"") + 6));
        glm::vec3 p;
        in >> p.x >> p.y >> p.z;
        places.push_back(p);
    }
    return places;
}

bool StoodAt(const std::vector<glm::vec3>& places, glm::vec3 where) {
    return std::any_of(places.begin(), places.end(), [&](glm::vec3 p) { return glm::distance(p, where) < 0.01f; });
}

TEST(SharedRoomTest, TwoAppProcessesShareARoomAndEachFollowsTheOthersDragOfAChair) {
    std::string scripts = std::string(ZELTO_SOURCE_DIR) + "/sim/scripts/";
    std::string command = std::string(ZELTO_PROGRAM) + " run --script " + scripts + "shared-host.session --phone2 " +
                          scripts + "shared-guest.session";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (size_t i = 1; i < lines.size(); ++i) ASSERT_LE(TimeOf(lines[i - 1]), TimeOf(lines[i])) << lines[i];
    auto host = Phone(lines, 1), guest = Phone(lines, 2);
    ASSERT_FALSE(guest.empty()) << out;

    // The first phone hosts: it goes on to scan and host the anchor; the second waits for it as guest.
    EXPECT_FALSE(
        LinesWith(out, "\"view\":\"MPScanningExplanationTwo\",\"previous\":\"MPSideBySideExplanationTwo\"").empty());
    auto hostWaits = LinesWith(out, "\"view\":\"MPPleaseWaitView\",\"previous\":\"MPSideBySideExplanationTwo\"");
    ASSERT_EQ(hostWaits.size(), 1u) << out;
    EXPECT_TRUE(OfSecondPhone(hostWaits[0]));
    EXPECT_FALSE(Phone(LinesWith(out, "\"previous\":\"MPConnectedView\""), 2).empty()) << "the guest joined";

    // The chair the host placed, where the host dragged it and where the guest dragged it: three places,
    // each within a centimetre of the same place on the other phone.
    auto onHost = RestingPlaces(host, "100221"), onGuest = RestingPlaces(guest, "100221");
    ASSERT_GE(onHost.size(), 3u) << out;
    ASSERT_GE(onGuest.size(), 3u) << out;
    for (auto where : onHost) EXPECT_TRUE(StoodAt(onGuest, where)) << where.x << " " << where.z << "\n" << out;
    for (auto where : onGuest) EXPECT_TRUE(StoodAt(onHost, where)) << where.x << " " << where.z << "\n" << out;
    EXPECT_GT(glm::distance(onHost.front(), onHost[1]), 0.1f) << "the host's drag";
    EXPECT_GT(glm::distance(onHost[1], onHost.back()), 0.1f) << "the guest's drag";

    EXPECT_EQ(LastMainView(host), "LiveView");
    EXPECT_EQ(LastMainView(guest), "LiveView");
}

}  // namespace
}  // namespace zelto::test
