// Runs a piece of the record services as a run of its own, in a child process of the test: its
// current directory a temporary one, standard input from a pipe or a terminal, and standard
// output, standard error, the auxiliary (3) and printer (4) handles captured as exact bytes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "recordio/recordio.h"
#include "support/sandbox.h"

namespace recordio_tests {

using testing_support::TempDir;

struct ForkedOptions {
    // Pieces of standard input, sent one after the other with `pause` between them.
    std::vector<std::string> input;
    std::chrono::milliseconds pause{0};
    // Standard input from a terminal (a pseudo-terminal) instead of a pipe.
    bool terminal = false;
    // Whether descriptors 3 and 4 reach the files .aux and .printer of the directory; when
    // printer_path is given, descriptor 4 reaches that path instead.
    bool devices = true;
    std::string printer_path;
};

struct Forked {
    int status = -1;  // exit status, or -1 when the child did not exit by itself
    std::string out, err, aux, printer;
    std::string notes;  // what the child noted, in order
};

// The descriptor on which a child notes what the parent checks; far above the handles of a run.
inline constexpr int notes_handle = 200;

// Written by the child straight to its notes, not through a unit.
inline void note(std::string_view text) {
    [[maybe_unused]] auto n = ::write(notes_handle, text.data(), text.size());
}

using testing_support::open_terminal;
using testing_support::terminal_available;

// Runs body in the child. When body returns, the run ends as after its last statement
// (every unit is closed) with exit status 0. A child that hangs is stopped after 20 seconds.
inline Forked run_forked(const TempDir& dir, const ForkedOptions& options,
                         const std::function<void()>& body) {
    int in[2] = {-1, -1};
    if (options.terminal ? !open_terminal(in) : pipe(in) != 0) return {};
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        alarm(20);
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        auto create = [](const char* name) {
            return ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        };
        int out = create(".out"), err = create(".err"), notes = create(".notes");
        if (out < 0 || err < 0 || notes < 0) _exit(126);
        dup2(in[0], 0);
        dup2(out, 1);
        dup2(err, 2);
        dup2(notes, notes_handle);
        for (int fd = 3; fd < notes_handle; ++fd) ::close(fd);
        if (options.devices) {
            auto attach = [](int file, int fd) {
                if (file < 0 || dup2(file, fd) != fd) _exit(126);
                if (file != fd) ::close(file);
            };
            attach(create(".aux"), 3);
            attach(options.printer_path.empty() ? create(".printer")
                                                : ::open(options.printer_path.c_str(), O_WRONLY),
                   4);
        }
        body();
        recordio::end_run({}, 0);
    }
    // The parent keeps its end of a terminal's input side open until the child has ended, so
    // that what it writes stays readable whenever the child reads.
    if (!options.terminal) ::close(in[0]);
    signal(SIGPIPE, SIG_IGN);
    for (std::size_t i = 0; i < options.input.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(options.pause);
        const std::string& piece = options.input[i];
        if (!piece.empty() && ::write(in[1], piece.data(), piece.size()) < 0) break;
    }
    if (!options.terminal) ::close(in[1]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (options.terminal) {
        ::close(in[0]);
        ::close(in[1]);
    }
    Forked r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = dir.read(".out");
    r.err = dir.read(".err");
    r.aux = dir.read(".aux");
    r.printer = dir.read(".printer");
    r.notes = dir.read(".notes");
    return r;
}

// The files a run left in the directory, without the child's own captures (names with a dot
// first).
inline std::set<std::string> files_made(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        if (name[0] != '.') names.insert(name);
    }
    return names;
}

}  // namespace recordio_tests
