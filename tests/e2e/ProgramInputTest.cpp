#include "app/Program.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code;
    std::string out, err;
};

Outcome Zelto(std::vector<std::string> args) {
    args.insert(args.begin(), "zelto");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    auto* previousOut = std::cout.rdbuf(out.rdbuf());
    auto* previousErr = std::cerr.rdbuf(err.rdbuf());
    int code = app::RunProgram(static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(previousOut);
    std::cerr.rdbuf(previousErr);
    return {code, out.str(), err.str()};
}

TEST(ProgramInputTest, BadInputEndsAtOnceWithCodeTwoAndNamesTheProblem) {
    TempDataDir dir("input");
    auto waitInf = dir.Write("inf.session", "until view LiveView 30s\nwait inf\n");
    auto waitNan = dir.Write("nan.session", "# fine so far\nwait nans\n");
    auto unknownVerb = dir.Write("verb.session", "wait 1s\ndance\n");
    fs::create_directories(dir.path() / "folder.session");
    fs::create_directories(dir.path() / "empty");
    std::string folder = (dir.path() / "folder.session").string(), empty = (dir.path() / "empty").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"run", "--script", waitInf.string()}, "script line 2 \"wait inf\": the duration inf is not a finite number"},
        {{"run", "--script", waitNan.string()},
         "script line 2 \"wait nans\": the duration nans is not a finite number"},
        {{"run", "--script", unknownVerb.string()}, "script line 2 \"dance\": unknown verb dance"},
        {{"run", "--script", folder}, "the script " + folder + " is a folder, not a file"},
        {{"run", "--script", (dir.path() / "none").string()}, "cannot read the script"},
        {{"run", "--script", waitInf.string(), "--fast"}, "unknown option --fast for zelto run"},
        {{"demo", "--script", waitInf.string()}, "unknown option --script for zelto demo"},
        {{"play"}, "unknown command play"},
        {{"run"}, "zelto run needs --script FILE"},
        {{"run", "--script"}, "--script needs a value"},
        {{"run", "--script", unknownVerb.string(), "--resources", empty},
         "the resources folder " + empty + " is empty"},
        {{"run", "--script", unknownVerb.string(), "--resources", (dir.path() / "gone").string()}, "does not exist"},
    };
    for (const auto& c : cases) {
        auto outcome = Zelto(c.args);
        EXPECT_EQ(outcome.code, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out.find("\"kind\":\"view\""), std::string::npos) << "nothing played: " << c.message;
    }
}

TEST(ProgramInputTest, HelpPrintsTheUsageWithEveryVerbToStandardOutput) {
    for (auto args : {std::vector<std::string>{"--help"}, {"run", "--help"}, {"demo", "--help"}}) {
        auto outcome = Zelto(args);
        EXPECT_EQ(outcome.code, 0) << args[0];
        EXPECT_EQ(outcome.err, "");
        for (const char* part : {"zelto demo [--data DIR]", "--local-backend", "wait DURATION", "tap NAME", "hold NAME",
                                 "camera look", "tracking lost", "deeplink", "answer yes|no|ok|close", "quit"})
            EXPECT_NE(outcome.out.find(part), std::string::npos) << part;
    }
}

TEST(ProgramInputTest, TheBuiltInBackEndWorksOnACopyOfTheUsersResources) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    resources.Write("mine.txt", "keep me");
    auto script = scripts.Write("quit.session", "wait 1s # a comment\ntype Nowhere \"# not a comment\"\n");
    auto outcome = Zelto({"run", "--resources", resources.path().string(), "--local-backend", "--data",
                          data.path().string(), "--script", script.string()});
    EXPECT_EQ(outcome.code, 1) << "the quoted # is text, so the line names a field that is not there";
    EXPECT_NE(outcome.err.find("no active input field named Nowhere"), std::string::npos) << outcome.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(resources.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"mine.txt"});
}

TEST(ProgramInputTest, AnInterruptedRunLeavesNoTemporaryFolderBehind) {
    TempDataDir tmp("tmp"), scripts("scripts");
    auto script = scripts.Write("long.session", "wait 100000m\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("TMPDIR", tmp.path().c_str(), 1);
        int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        execl(ZELTO_PROGRAM, "zelto", "run", "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto scratch = [&] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tmp.path())) ++n;
        return n;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (scratch() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(scratch(), 2u) << "resources and data";
    // The run is under way and done writing its start-up files (slow under sanitizers and a loaded machine).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    EXPECT_EQ(scratch(), 0u);
}

}  // namespace
}  // namespace zelto::test
