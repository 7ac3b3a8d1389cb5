/*
 * Checks how the command-line program answers bad arguments, bad scripts, signals and a closed
 * output, by its exit code, its text and the files it leaves. Argument and script cases call the
 * program inside the test process, with Zelto collecting both standard streams as strings. The
 * interrupt and closed-output cases fork and exec a separate process, since they need a signal or
 * descriptors of their own. The codes tell the stages apart: 2 for input refused before anything
 * plays, 1 for a script line that fails while playing, and 128 plus the signal number for a run
 * cut short.
 */
#include "app/Program.h"
#include "app/ScriptVerbs.h"
#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/TempDataDir.h"
#include "ui/WebView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

// The list is taken by value because argv needs writable character pointers that stay valid for
// the call. The program name goes in before the pointers are collected, as a later insert could
// move the strings. Only text sent through std::cout and std::cerr is caught, not direct writes to
// descriptors 1 and 2.
Outcome Zelto(std::vector<std::string> args) {
    args.insert(args.begin(), "zelto");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    auto* previousOut = std::cout.rdbuf(out.rdbuf());
    auto* previousErr = std::cerr.rdbuf(err.rdbuf());
    int code = app::RunProgram(static_cast<int>(argv.size()), argv.data());
    // The old buffers go back before out and err are destroyed, or the global streams would point
    // at dead buffers in the next test.
    std::cout.rdbuf(previousOut);
    std::cerr.rdbuf(previousErr);
    return {code, out.str(), err.str()};
}

TEST(ProgramInputTest, BadInputEndsAtOnceWithCodeTwoAndNamesTheProblem) {
    TempDataDir dir("input");
    auto waitInf = dir.Write("inf.session", "until view LiveView 30s\nwait inf\n");
    auto waitNan = dir.Write("nan.session", "# fine so far\nwait nans\n");
    auto unknownVerb = dir.Write("verb.session", "wait 1s\ndance\n");
    // A folder with a script's name tells "is a folder" apart from "cannot read", and the empty
    // folder does the same for resources that exist but hold nothing.
    fs::create_directories(dir.path() / "folder.session");
    fs::create_directories(dir.path() / "empty");
    std::string folder = (dir.path() / "folder.session").string(), empty = (dir.path() / "empty").string();
    // The message is only a part to be found in the error text, so a case may leave out the
    // varying path, as "does not exist" does.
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
    // Lines that are wrong however the session goes: refused before the app starts, naming the line.
    struct BadLine {
        const char* line;
        const char* message;
    } badLines[] = {
        {"wait -2s", "the duration -2s is not a duration such as 2s, 500ms or 1m"},
        {"wait 2 s", "usage: wait DURATION"},
        {"wait 1e300s", "the duration 1e300s is longer than a run can play"},
        {"until view LiveView 1e300s", "the duration 1e300s is longer than a run can play"},
        {"until view LiveView", "usage: until view NAME DURATION"},
        {"camera look 0 50", "usage: camera look YAW PITCH DURATION"},
        {"camera sideways", "usage: camera look YAW PITCH DURATION | camera move DX DY DZ DURATION"},
        {"tap \"Add Button", "a quote is not closed"},
        {"tap Add Button", "usage: tap NAME"},
        {"answer maybe", "usage: answer yes|no|ok|close"},
        {"network 5g", "usage: network wifi|carrier|mobile|none"},
        {"pay maybe", "usage: pay ok|fail | pay say \"TEXT\""},
        {"bag add 100101 two", "N is a whole number from 0, not two"},
        {"pinch 0 1s", "the factor is a number above 0, not 0"},
        {"peer appear conn-1 Ada extra", "usage: peer appear [CONNECTIONID [NAME]]"},
    };
    std::vector<std::string> badScripts;
    for (const auto& bad : badLines) {
        auto file = dir.Write("bad" + std::to_string(badScripts.size()) + ".session",
                              std::string("wait 1s\n") + bad.line + "\nwait 1s\n");
        badScripts.push_back(file.string());
    }
    for (const auto& c : cases) {
        auto outcome = Zelto(c.args);
        EXPECT_EQ(outcome.code, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out.find("\"kind\":\"view\""), std::string::npos) << "nothing played: " << c.message;
    }
    for (size_t i = 0; i < badScripts.size(); ++i) {
        auto outcome = Zelto({"run", "--script", badScripts[i]});
        std::string message = "script line 2 \"" + std::string(badLines[i].line) + "\": " + badLines[i].message;
        EXPECT_EQ(outcome.code, 2) << badLines[i].line;
        EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
        // Stricter than the loop above, which only rules out view lines: here standard output must
        // stay wholly empty.
        EXPECT_EQ(outcome.out, "") << "nothing started: " << badLines[i].line;
    }
    // A line the check lets through, but which names a product the catalogue lacks, fails when it plays.
    std::string out;
    auto place = dir.Write("place.session", "wait 2s\nplace 100221\nwait 1s\nplace abc\nwait 1s\n");
    std::ostringstream err;
    // Only the error stream is swapped here, because RunZelto hands back the output through its
    // own argument.
    auto* previousErr = std::cerr.rdbuf(err.rdbuf());
    int code = RunZelto({"run", "--script", place.string()}, out);
    std::cerr.rdbuf(previousErr);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find("script line 4 \"place abc\": no product abc in the catalogue"), std::string::npos)
        << err.str();
}

TEST(ProgramInputTest, HelpPrintsTheUsageWithEveryVerbToStandardOutput) {
    // The first element spells out its type so that the type of the whole list can be deduced; the
    // others convert to it.
    for (auto args : {std::vector<std::string>{"--help"}, {"run", "--help"}, {"demo", "--help"}}) {
        auto outcome = Zelto(args);
        // Zelto worked on a copy, so args[0] is still the first argument and not the program name.
        EXPECT_EQ(outcome.code, 0) << args[0];
        EXPECT_EQ(outcome.err, "");
        // The verb forms below are searched with a line break and two spaces in front, so a form
        // merely mentioned inside another sentence does not count.
        for (const char* part : {"zelto demo [--data DIR]", "--local-backend"})
            EXPECT_NE(outcome.out.find(part), std::string::npos) << part;
        // Every form of the verb table, which is what the script check holds lines to.
        for (const auto& form : app::ScriptVerbForms())
            EXPECT_NE(outcome.out.find("\n  " + std::string(form.form)), std::string::npos) << form.form;
    }
    // And the table names every verb the reader registers: a run refuses to start otherwise.
    std::string out;
    EXPECT_EQ(RunScript("quit\n", out), 0) << out;
}

TEST(ProgramInputTest, TheBuiltInBackEndWorksOnACopyOfTheUsersResources) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    // One file is enough to keep the folder from being refused as empty, and it is the mark by
    // which a change would show.
    resources.Write("mine.txt", "keep me");
    // Were the quoted # taken for a comment, the quote would stay open and the run would end with
    // code 2 before starting. Code 1 therefore proves both readings of # at once.
    auto script = scripts.Write("quit.session", "wait 1s # a comment\ntype Nowhere \"# not a comment\"\n");
    auto outcome = Zelto({"run", "--resources", resources.path().string(), "--local-backend", "--data",
                          data.path().string(), "--script", script.string()});
    EXPECT_EQ(outcome.code, 1) << "the quoted # is text, so the line names a field that is not there";
    EXPECT_NE(outcome.err.find("no active input field named Nowhere"), std::string::npos) << outcome.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(resources.path())) names.push_back(entry.path().filename());
    // An exact match of the listing shows that nothing was added beside the user's file. With a
    // single entry expected, the unspecified order of directory iteration does not matter.
    EXPECT_EQ(names, std::vector<std::string>{"mine.txt"});
}

TEST(ProgramInputTest, AnInterruptedRunLeavesNoTemporaryFolderBehind) {
    TempDataDir tmp("tmp"), scripts("scripts");
    // 1440 minutes is a whole day, so the run cannot end by itself before the signal comes.
    auto script = scripts.Write("long.session", "wait 1440m\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child alone, so its temporary folders land in tmp, where they can be counted.
        // The script lies in another folder and does not disturb the count.
        setenv("TMPDIR", tmp.path().c_str(), 1);
        int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        execl(ZELTO_PROGRAM, "zelto", "run", "--script", script.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output that the
        // child copied from the test process.
        _exit(127);
    }
    auto scratch = [&] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tmp.path())) ++n;
        return n;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls instead of sleeping a fixed time: it goes on as soon as two folders exist and gives up
    // after 20 seconds.
    while (scratch() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(scratch(), 2u) << "resources and data";
    // The run is under way and done writing its start-up files (slow under sanitizers and a loaded machine).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit is required, not death by the signal: the program has to catch SIGINT, clean
    // up and return 130, which is 128 + 2. The folder count is read only after waitpid, when the
    // process has finished.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    EXPECT_EQ(scratch(), 0u);
}

TEST(ProgramInputTest, ARelativeDataFolderIsTakenAsTheWholePathFromTheWorkingFolder) {
    TempDataDir work("work"), scripts("scripts");
    auto script = scripts.Write("first.session", std::string(kFirstStart) + "until view LiveView 30s\nquit\n");
    std::vector<std::string> loads;
    // The subscription lives in this process, so it hears the page loads only because RunZelto
    // plays the session here too. loads is declared first and so outlives it.
    auto watch = ui::WebView::OnActivity.Subscribe([&loads](const std::string& what, const std::string& detail) {
        if (what == "load") loads.push_back(detail);
    });
    auto previous = fs::current_path();
    fs::current_path(work.path());
    // Read back rather than taken from work.path(), because the system reports the working folder
    // with symbolic links resolved and the expected address must match that spelling.
    auto here = fs::current_path();
    std::string out;
    // "data" is also a part of the trace's "<data>", which the page's trace line puts for the folder.
    int code = RunZelto({"run", "--data", "data", "--script", script.string()}, out);
    // Restored before the assertions, since a failed ASSERT returns at once and would leave later
    // tests in the temporary folder.
    fs::current_path(previous);
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.front(), "file://" + (here / "data" / "en-us_pp_" / "pp.html").string()) << "a whole file address";
    EXPECT_TRUE(fs::exists(here / "data" / "playerprefs.txt"));
}

TEST(ProgramInputTest, AClosedStandardOutputStopsTheRunAtItsFirstFailedWrite) {
    TempDataDir scripts("scripts");
    auto script = scripts.Write("long.session", "wait 600m\n");
    auto errors = scripts.path() / "stderr.txt";
    // The read end is closed before the fork so that the child inherits no reader. With one open
    // anywhere, writes would succeed until the pipe filled up. The variable hides the function of
    // the same name, hence ::pipe.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::close(pipe[0]);  // the reader is gone, as when `head` has had its lines
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // An ignored signal stays ignored across exec, so the setting made here still holds in the
    // program that replaces the child.
    if (child == 0) {
        // Writes fail instead of killing the process, as they do once the HTTP library ignores the signal.
        signal(SIGPIPE, SIG_IGN);
        dup2(pipe[1], 1);
        // Errors go to a file, which can be read after the child has ended and cannot fill up and
        // block it as a pipe could.
        int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        execl(ZELTO_PROGRAM, "zelto", "run", "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(pipe[1]);
    int status = 0;
    pid_t done = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With WNOHANG, waitpid returns 0 while the child still runs, so done stays 0 only if the 60
    // seconds pass.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        // The child is killed and reaped before the failure is reported, so no ten-hour run is
        // left behind.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the run played on with nobody reading";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("standard output is closed"), std::string::npos) << text;
}

}  // namespace
}  // namespace zelto::test
