/*
 * Runs this same program again as a child process and gathers what it writes through a pipe, so a
 * benchmark can take each figure in a fresh process. The same code reads memory figures from the
 * process's own status text and splits a list of sizes. None of it keeps state between calls.
 */
#include "bench/ChildRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace bench {

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        // The colon belongs in the field: atol skips the blanks after it and stops at the unit, so
        // "VmRSS:   5120 kB" gives 5120.
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    }
    return 0;
}

ChildRun RunSelf(const std::vector<std::string>& argv, int figureFd, const std::string& stdoutFile) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ChildRun run;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], figureFd);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    std::fflush(stdout);
    pid_t pid = 0;
    bool spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the loop, or read would never see end of file. Reading
    // before waitpid keeps a child that fills the pipe from blocking forever.
    close(pipeFd[1]);
    char buffer[256];
    for (ssize_t n; (n = read(pipeFd[0], buffer, sizeof buffer)) > 0;) run.text.append(buffer, static_cast<size_t>(n));
    close(pipeFd[0]);
    if (!spawned) return run;
    waitpid(pid, &run.status, 0);
    run.ok = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
    return run;
}

std::vector<size_t> ParseSizes(std::string_view text) {
    std::vector<size_t> sizes;
    while (!text.empty()) {
        size_t comma = std::min(text.find(','), text.size());
        sizes.push_back(std::stoul(std::string(text.substr(0, comma))));
        // The last item has no comma, so the min stops the removal at the end of the text.
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return sizes;
}

}  // namespace bench
