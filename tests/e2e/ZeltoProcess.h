#pragma once

// Runs the `zelto` program in the test's process, as the end-to-end tests drive it.

#include <string>
#include <vector>

namespace zelto::test {

// `zelto ARGS...`: the exit code, with standard output in `out`.
int RunZelto(std::vector<std::string> args, std::string& out);
// `zelto run` of the script text against the built-in back end, with fresh resources and data folders.
int RunScript(const std::string& script, std::string& out);
// The lines of `text` that hold both `a` and `b`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& a, const std::string& b = {});

}  // namespace zelto::test
