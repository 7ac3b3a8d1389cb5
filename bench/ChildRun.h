#pragma once

// The load benchmarks measure each run in a child process of their own (a fresh heap and a peak of its
// own), started as this same program with other arguments.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct ChildRun {
    bool ok = false;   // started and ended with exit status 0
    int status = 0;    // as waitpid gives it
    std::string text;  // what the child wrote to `figureFd`
};

// Runs /proc/self/exe with `argv` (argv[0] first) and collects what it writes to its descriptor
// `figureFd`; `stdoutFile`, when given, takes its standard output.
ChildRun RunSelf(const std::vector<std::string>& argv, int figureFd, const std::string& stdoutFile = {});

// A figure of this process image's status ("VmHWM:", "VmRSS:"), in kB; 0 when it has none.
long StatusKb(const char* field);

// "1000,20000" as {1000, 20000}.
std::vector<size_t> ParseSizes(std::string_view text);

}  // namespace bench
