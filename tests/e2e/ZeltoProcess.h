#pragma once

// Runs the `zelto` program in the test's process, as the end-to-end tests drive it.

#include <string>
#include <vector>

namespace zelto::test {

// A first start's chat as a user answers it: the replies, the camera allowed, the policy accepted on its
// page and the terms agreed; the hand-over to the floor scan follows.
inline constexpr const char* kFirstStart =
    "wait 6s\ntap \"Reply 0\"\nwait 4s\ntap \"Reply 1\"\nwait 1s\ncamera allow\nwait 3s\ntap \"Reply 13\"\n"
    "wait 2s\npage \"accept\"\nwait 4s\ntap \"Reply 22\"\n"
    "until view CoachMarksView 60s\ntap \"Continue Coach Marks Button\"\n";

// `zelto ARGS...`: the exit code, with standard output in `out`.
int RunZelto(std::vector<std::string> args, std::string& out);
// `zelto run` of the script text against the built-in back end, with fresh resources and data folders.
int RunScript(const std::string& script, std::string& out);
// The lines of `text` that hold both `a` and `b`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& a, const std::string& b = {});

}  // namespace zelto::test
