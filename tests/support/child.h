// Runs the real plovek executable as a child process in a temporary directory: answers on a
// pipe or a terminal (optionally in pieces with pauses), standard output and error captured as
// exact bytes, and the child's descriptors and limits set as a test asks.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/sandbox.h"

namespace testing_support {

struct ChildResult {
    int status = -1;  // exit status, or -1 when the child did not exit normally
    std::string out, err;
};

struct ChildOptions {
    // Pieces of standard input, written one after the other with `pause` between them.
    std::vector<std::string> input;
    std::chrono::milliseconds pause{0};
    // Descriptors 3 (auxiliary) and 4 (printer): files of the directory to open for writing,
    // or empty to leave them closed.
    std::string auxiliary, printer;
    std::string executable = PLOVEK_EXE;
    // Its command-line arguments after its name.
    std::vector<std::string> arguments;
    // Standard input from a pseudo-terminal (its echo off) instead of a pipe: the pieces are
    // typed at it, and it stays open until the child has ended.
    bool terminal = false;
    // Standard descriptors (0, 1, 2) that the child starts with closed.
    std::vector<int> closed;
    // Limits of the child when above 0: open descriptors, and the size of a file in bytes.
    long open_files = 0, file_size = 0;
    // Runs in the child just before the program starts, for a setting the fields above lack.
    void (*prepare)() = nullptr;
    // A child still running after this long is killed; its status is then -1.
    std::chrono::seconds time_limit{20};
};


inline ChildResult run_child(const TempDir& dir, const ChildOptions& options) {
    int in[2];
    if (options.terminal ? !open_terminal(in) : pipe(in) != 0) std::abort();
    const std::string out_name = dir.file(".stdout"), err_name = dir.file(".stderr");
    pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        become_ordinary_process();
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        int out = open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd = 3; fd < 64; ++fd) close(fd);
        auto attach = [](const std::string& name, int fd) {
            if (name.empty()) return;
            int f = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (f >= 0 && f != fd) {
                dup2(f, fd);
                close(f);
            }
        };
        attach(options.auxiliary, 3);
        attach(options.printer, 4);
        if (options.prepare) options.prepare();
        auto limit = [](int resource, long value) {
            if (value <= 0) return;
            rlimit r{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
            setrlimit(resource, &r);
        };
        limit(RLIMIT_NOFILE, options.open_files);
        limit(RLIMIT_FSIZE, options.file_size);
        for (int fd : options.closed) close(fd);
        std::vector<char*> argv{const_cast<char*>(options.executable.c_str())};
        for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(options.executable.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    signal(SIGPIPE, SIG_IGN);
    for (std::size_t i = 0; i < options.input.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(options.pause);
        const std::string& piece = options.input[i];
        if (!piece.empty() && ::write(in[1], piece.data(), piece.size()) < 0) break;
    }
    // A terminal stays open while the child runs: its closing would be a hang-up, not an end of
    // input.
    if (!options.terminal) close(in[1]);
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + options.time_limit;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (options.terminal) close(in[1]);
    ChildResult r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = dir.read(".stdout");
    r.err = dir.read(".stderr");
    return r;
}

inline ChildResult run_plovek(const TempDir& dir, const std::string& answers) {
    ChildOptions options;
    options.input = {answers};
    return run_child(dir, options);
}


}  // namespace testing_support
