/*
 * Runs a second process of this program and weaves its trace into the first one's. Launch forks
 * and executes the program with its standard output on a pipe, and a reader thread collects that
 * output until the pipe closes, then takes the exit status. The output, the exit code and the
 * ended flag are shared with that thread under one mutex. Finish comes before Merge when the whole
 * second trace is wanted, as Merge takes what has been read so far.
 */
#include "app/SecondPhone.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelto::app {
namespace {

// A trace line's simulated time: the JSON form's "t" or the aligned form's first column.
double TimeOf(const std::string& line) {
    // The prefix is five characters long, so {"t":12.5,... is read from the 1 and strtod stops at
    // the comma. A line without a number counts as time 0.
    size_t at = line.rfind("{\"t\":", 0) == 0 ? 5 : 0;
    return std::strtod(line.c_str() + at, nullptr);
}

std::string MarkSecond(const std::string& line, bool pretty) {
    if (pretty) return line + "  phone=2";
    size_t comma = line.find(',');
    // The mark goes in behind the first comma, so the time stays in front: {"t":1.5,"a":1} becomes
    // {"t":1.5,"phone":2,"a":1}.
    if (line.rfind("{\"t\":", 0) != 0 || comma == std::string::npos) return line;
    return line.substr(0, comma + 1) + "\"phone\":2," + line.substr(comma + 1);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

engine::Result<std::unique_ptr<SecondPhone>> SecondPhone::Launch(const std::filesystem::path& script,
                                                                 const std::filesystem::path& resources,
                                                                 const std::string& backendUrl,
                                                                 const std::vector<std::string>& extra) {
    std::vector<std::string> args{
        "zelto", "run", "--script", script.string(), "--resources", resources.string(), "--shared-with", backendUrl};
    args.insert(args.end(), extra.begin(), extra.end());
    int fds[2];
    if (pipe(fds) != 0) return engine::MakeError(engine::ErrorKind::Io, "no pipe for the second phone");
    std::unique_ptr<SecondPhone> phone(new SecondPhone());
    // This very program, also when it was started under another name.
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return engine::MakeError(engine::ErrorKind::Io, "the program's own file is unknown: " + ec.message());
    phone->pid_ = fork();
    if (phone->pid_ < 0) return engine::MakeError(engine::ErrorKind::Io, "the second phone could not be started");
    if (phone->pid_ == 0) {
        // The second phone ends with the first, also when that one is interrupted.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        sigset_t none;
        sigemptyset(&none);
        // A signal mask survives fork and exec, so a SIGTERM blocked here would stay blocked in
        // the new program.
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(self.c_str(), argv.data());
        // Reached when execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // While the parent held this write end, the reader would never see the end of the output.
    close(fds[1]);
    auto* p = phone.get();
    phone->reader_ = std::thread([p, fd = fds[0]] {
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(p->mutex_);
            p->output_.append(buffer, static_cast<size_t>(n));
        }
        close(fd);
        int status = 0;
        waitpid(p->pid_, &status, 0);
        std::lock_guard lock(p->mutex_);
        // A process ended by a signal gets 128 plus its number, so SIGTERM (15) gives 143.
        p->exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        p->ended_ = true;
    });
    return phone;
}

SecondPhone::~SecondPhone() {
    if (!Ended()) kill(pid_, SIGTERM);
    if (reader_.joinable()) reader_.join();
}

bool SecondPhone::Ended() {
    std::lock_guard lock(mutex_);
    return ended_;
}

int SecondPhone::Finish(double limitSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!Ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!Ended()) kill(pid_, SIGTERM);
    // Joining waits for the reader to store the exit code.
    if (reader_.joinable()) reader_.join();
    std::lock_guard lock(mutex_);
    return exitCode_;
}

std::string SecondPhone::Merge(const std::string& firstPhone, bool pretty) {
    std::vector<std::string> first = Lines(firstPhone), second;
    {
        std::lock_guard lock(mutex_);
        second = Lines(output_);
    }
    std::string out;
    size_t i = 0, j = 0;
    while (i < first.size() || j < second.size()) {
        // Both inputs must already be in time order; at equal times the first phone's line goes
        // first.
        bool takeFirst = j >= second.size() || (i < first.size() && TimeOf(first[i]) <= TimeOf(second[j]));
        out += takeFirst ? first[i++] : MarkSecond(second[j++], pretty);
        out += '\n';
    }
    return out;
}

}  // namespace zelto::app
