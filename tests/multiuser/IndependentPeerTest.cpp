// The simulated hub checked against a hub client that nobody here wrote: a Node script on the npm hub
// client package (tests/multiuser/peer, installed by scripts/install-deps) shares a room with the phone.
// And the whole program against an outside hub: the Node client is the other phone of a shared session.

#include "multiuser/Signaling.h"

#include "app/DemoBackend.h"
#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/TempDataDir.h"

#include "sim/Hub.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelto::test {
namespace {

// Runs the command through the shell with its output thrown away. A shell that can't find node
// exits with 127, which is not 0, so the tests that ask here are skipped instead of failing.
bool NodeAvailable() {
    return std::system("node --version > /dev/null 2>&1") == 0;
}

// Built from the sim folder's path and not the working directory, so the tests can be started from
// anywhere.
std::filesystem::path PeerFolder() {
    return std::filesystem::path(ZELTO_SIM_DIR) / ".." / "tests" / "multiuser" / "peer";
}

// A Node script of the peer folder as a child process; its output is collected line by line on a thread
// of its own. The script is ended when the test is done with it.
class NodeScript {
public:
    // Forks the child, then starts the reader thread. All further contact goes through lock_ and
    // said_: the thread appends output and records the end, and the waiting methods look at both.
    explicit NodeScript(std::vector<std::string> arguments) {
        int fds[2];
        // With no pipe there is no child and no thread: pid_ stays -1 and thread_ is not joinable,
        // so the destructor has nothing to end, and WaitForLine runs to its limit and returns an
        // empty string.
        if (pipe(fds) != 0) return;
        arguments.insert(arguments.begin(), "node");
        pid_ = fork();
        if (pid_ == 0) {
            // Both stdout and stderr go into the pipe, so a script's error trace is part of
            // output() and shows in a failed check.
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            std::vector<char*> argv;
            for (auto& a : arguments) argv.push_back(a.data());
            // execvp finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execvp("node", argv.data());
            // Reached only when execvp failed. _exit leaves out the exit handlers and stdio
            // buffers that the child copied from the test process, and 127 is what a shell reports
            // for a command it can't run.
            _exit(127);
        }
        // The parent must give up its write end: while it is open, read never reports the end of
        // the output, the thread never finishes and the destructor's join hangs.
        close(fds[1]);
        // The descriptor is captured by value because fds is gone once the constructor returns.
        thread_ = std::thread([this, fd = fds[0]] {
            char buffer[512];
            // A read returns whatever has arrived, which may be half a line or several lines. The
            // pieces are simply appended, and WaitForLine looks for the line ends.
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                std::lock_guard hold(lock_);
                output_.append(buffer, static_cast<size_t>(n));
                said_.notify_all();
            }
            close(fd);
            int status = 0;
            // The end of the output comes first, then the exit status is collected, which also
            // keeps the child from staying behind as a zombie.
            waitpid(pid_, &status, 0);
            std::lock_guard hold(lock_);
            // A script ended by a signal, such as the destructor's SIGTERM, has no exit code and
            // counts as -1.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            // Set last and under the lock: whoever sees done_ also sees the full output and the
            // final exit code.
            done_ = true;
            said_.notify_all();
        });
    }
    ~NodeScript() {
        // The signal makes the child exit and so close its end of the pipe, which lets the reader
        // thread run to its end. The join has to follow, since the thread uses the members that
        // are destroyed next.
        if (pid_ > 0 && !Finished(std::chrono::seconds(0))) kill(pid_, SIGTERM);
        if (thread_.joinable()) thread_.join();
    }

    // The rest of the first line that starts with `prefix`, once said; empty when the script ended first.
    std::string WaitForLine(const std::string& prefix, std::chrono::seconds limit) {
        std::unique_lock hold(lock_);
        std::string found;
        // Each wake-up searches the output from its start, so a line said before this call is
        // found too. With the prefix "connected ", the line "connected abc" gives "abc".
        said_.wait_for(hold, limit, [&] {
            for (size_t at = 0; at < output_.size();) {
                size_t end = output_.find('\n', at);
                // An unfinished line is left for a later wake-up, otherwise an id could be
                // returned cut short.
                if (end == std::string::npos) break;
                if (output_.compare(at, prefix.size(), prefix) == 0) {
                    found = output_.substr(at + prefix.size(), end - at - prefix.size());
                    return true;
                }
                at = end + 1;
            }
            // Asked only after the search, so a line said just before the script ended is still
            // found.
            return done_;
        });
        // Running into the limit gives an empty string as well; Finished tells the two cases
        // apart.
        return found;
    }
    // A limit of zero only asks and does not wait.
    bool Finished(std::chrono::seconds limit) {
        std::unique_lock hold(lock_);
        return said_.wait_for(hold, limit, [&] { return done_; });
    }
    // Stays -1 until the script has ended, so a check against 0 also fails for one still running.
    int exitCode() {
        std::lock_guard hold(lock_);
        return exitCode_;
    }
    std::string output() {
        std::lock_guard hold(lock_);
        return output_;
    }

private:
    std::mutex lock_;
    std::condition_variable said_;
    std::string output_;
    bool done_ = false;
    int exitCode_ = -1;
    pid_t pid_ = -1;
    std::thread thread_;
};

TEST(IndependentPeerTest, ANodePeerAndThePhoneSeeEachOthersValues) {
    if (!NodeAvailable()) GTEST_SKIP() << "node is not installed";
    const std::filesystem::path script =
        std::filesystem::path(ZELTO_SIM_DIR) / ".." / "tests" / "multiuser" / "peer" / "peer.js";
    ASSERT_TRUE(std::filesystem::exists(script.parent_path() / "node_modules" / "@microsoft" / "signalr"))
        << "the peer's packages are missing: run scripts/install-deps";

    sim::Hub hub;
    SteppedScene s;
    s.CreateHub();
    auto* signaling = s.Create("Signaling").AddComponent<Signaling>();
    signaling->WEBSOCKET_SERVER = hub.BaseUrl();
    s.Load();
    std::vector<std::string> changes;
    auto sub = Signaling::OnRawValueChanged.Subscribe(
        [&](const std::string& key, const std::string& value) { changes.push_back(key + "=" + value); });
    bool connected = false;
    signaling->Setup([&](bool ok) { connected = ok; });
    signaling->StartConnect();
    // The wait comes before the command is put together, because the script gets the phone's
    // connection id as an argument.
    ASSERT_TRUE(s.RunUntilReal([&] { return connected; }));

    std::mutex lock;
    std::string output;
    // exitCode is written before done is set, so it can be read once done is true; output is
    // shared under the lock.
    std::atomic<bool> done{false};
    int exitCode = -1;
    std::string command =
        "node " + script.string() + " " + hub.BaseUrl() + " " + signaling->SignalRConnectionId() + " 2>&1";
    // Reading the script's output blocks, so it has a thread of its own while this one goes on
    // stepping the scene.
    std::thread node([&] {
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) {
            std::lock_guard hold(lock);
            output += buffer;
        }
        int status = pipe ? pclose(pipe) : -1;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        done = true;
    });
    // From the thread's start to the join the checks are EXPECT, not ASSERT: an early return would
    // destroy a joinable thread, which terminates the process.
    auto joined = [&] {
        if (node.joinable()) node.join();
    };

    bool heard =
        s.RunUntilReal([&] { return std::count(changes.begin(), changes.end(), "npm_key=from npm") > 0 || done; }, 30);
    EXPECT_TRUE(heard);
    EXPECT_EQ(signaling->RoomId(), "room-1");
    auto task = signaling->RawInsertOrUpdate("phone_key", "from the phone");
    EXPECT_TRUE(s.RunUntilReal([&] { return task.Done() && done; }, 30));
    // Joined before the lock is taken: the thread needs the same lock to add output, and holding
    // it here would block both.
    joined();
    std::lock_guard hold(lock);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("room room-1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("stored true\n"), std::string::npos) << output;
    EXPECT_NE(output.find("seen phone_key=from the phone\n"), std::string::npos) << output;
    EXPECT_NE(output.find(R"(values {"npm_key":"from npm","phone_key":"from the phone"})"), std::string::npos)
        << output;
    EXPECT_TRUE(task.Done() && task.Result() && *task.Result());
}

// The program against a back end and hub it did not start (the demo back end of this test process), the
// Node client as the phone nearby: this phone finds it, hosts the room, and the client follows the
// explanations, joins once the anchor is shared, places a product that shows up here, and leaves.
TEST(IndependentPeerTest, TheProgramSharesARoomWithAnotherClientOfAnOutsideHub) {
    if (!NodeAvailable()) GTEST_SKIP() << "node is not installed";
    ASSERT_TRUE(std::filesystem::exists(PeerFolder() / "node_modules" / "@microsoft" / "signalr"))
        << "the peer's packages are missing: run scripts/install-deps";
    TempDataDir resources("resources"), data("data"), scripts("scripts"), backendData("backend");
    auto demo =
        app::DemoBackend::Start(std::filesystem::path(ZELTO_SIM_DIR) / "data", resources.path(), backendData.path());
    ASSERT_TRUE(demo) << demo.error().message;

    // Declared after demo, so it is destroyed first and the script is ended while its hub still
    // exists.
    NodeScript guest({(PeerFolder() / "guest.js").string(), demo.value()->backend().hub().BaseUrl(), "30412286"});
    std::string guestId = guest.WaitForLine("connected ", std::chrono::seconds(20));
    ASSERT_FALSE(guestId.empty()) << guest.output();

    // Written only now because the "peer appear" line needs the id the guest got from the hub.
    // Each "until" has a limit of its own, so a step that doesn't come is noticed there. The last
    // LiveView waits frame the shared session: the disconnected view between them comes up when
    // the guest leaves.
    auto script = scripts.Write("host.session", std::string(kFirstStart) +
                                                    "until view LiveView 30s\n"
                                                    "camera look 0 50 1s\n"
                                                    "camera move 0 0 1.5 3s\n"
                                                    "until scan SCANNED 20s\n"
                                                    "wait 2s\n"
                                                    "tap \"Multi-user Button\"\n"
                                                    "until view MPExplanationView 5s\n"
                                                    "wait 1s\n"
                                                    "peer appear " +
                                                    guestId +
                                                    " Anna\n"
                                                    "tap \"Multi-user Next\"\n"
                                                    "until view MPDeviceFoundView 15s\n"
                                                    "wait 1s\n"
                                                    "tap \"Multi-user Found Next\"\n"
                                                    "until view MPSideBySideExplanationTwo 10s\n"
                                                    "wait 1s\n"
                                                    "tap \"Multi-user Side Two Next\"\n"
                                                    "until view MPScanningExplanationTwo 10s\n"
                                                    "wait 1s\n"
                                                    "tap \"Multi-user Decorate\"\n"
                                                    "until view MultizeltoScanningView 5s\n"
                                                    "camera look 0 50 1s\n"
                                                    "camera move 0 0 -1 2s\n"
                                                    "until view MPPleaseWaitView 30s\n"
                                                    "until view LiveView 20s\n"
                                                    "until view MultizeltoDisconnectedActiveSessionView 30s\n"
                                                    "tap \"Multi-user Friend Left Back\"\n"
                                                    "until view LiveView 5s\n"
                                                    "quit\n");
    std::string out;
    int code = RunZelto(
        {"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script", script.string()},
        out);
    // The result can be ignored: if the guest is still running, its exit code is -1 and the check
    // below fails.
    guest.Finished(std::chrono::seconds(30));
    ASSERT_EQ(code, 0) << out << guest.output();
    EXPECT_EQ(guest.exitCode(), 0) << guest.output();
    // The line end belongs to each text, so "step 1" can't be matched by a longer number.
    for (const char* line : {"step 1\n", "step 2\n", "anchor ua-cloud-anchor-1\n", "joined true\n", "placed true\n"})
        EXPECT_NE(guest.output().find(line), std::string::npos) << line << guest.output();
    EXPECT_FALSE(LinesWith(out, "\"kind\":\"peer\"", "appeared nearby as " + guestId).empty()) << out;
    // The session script doesn't wait for MPConnectedView, so the log of the change away from it
    // is the proof that it was shown.
    EXPECT_FALSE(LinesWith(out, "\"previous\":\"MPConnectedView\"").empty()) << out;
    EXPECT_FALSE(LinesWith(out, "CSSample:PlaceContainer").empty()) << "the guest's product is placed here" << out;
}

}  // namespace
}  // namespace zelto::test
