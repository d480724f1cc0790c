// Runs plovek on a data file and plovek-informe with a command line, each as a child process in
// a temporary directory, and the one model of the string that the tests check both against.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child.h"

namespace testing_support {

// Runs `executable` with `args` in `dir`, `input` on its standard input.
inline ChildResult run_program(const TempDir& dir, const std::string& executable,
                               const std::vector<std::string>& args, const std::string& input = "") {
    int in[2];
    if (pipe(in) != 0) std::abort();
    const std::string out_name = dir.file(".stdout"), err_name = dir.file(".stderr");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        int out = open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd = 3; fd < 64; ++fd) close(fd);
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    signal(SIGPIPE, SIG_IGN);
    // The child may end before it reads its input; its status tells the rest.
    const ssize_t written = ::write(in[1], input.data(), input.size());
    static_cast<void>(written);
    close(in[1]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ChildResult r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = dir.read(".stdout");
    r.err = dir.read(".stderr");
    return r;
}

inline ChildResult run_informe(const TempDir& dir, const std::vector<std::string>& args,
                               const std::string& input = "") {
    return run_program(dir, PLOVEK_INFORME_EXE, args, input);
}

// Writes `data` to `stem`.dat, has plovek compute it into `stem`.txt and returns that file.
inline std::string plovek_results(const TempDir& dir, const std::string& stem,
                                  const std::string& data) {
    dir.write(stem + ".dat", data);
    const ChildResult r = run_plovek(dir, stem + ".dat\n" + stem + ".txt\n0\n");
    EXPECT_EQ(r.status, 0) << "plovek on [" << data << "]: " << r.err;
    return dir.read(stem + ".txt");
}

// A string of insulators as the tests describe it; data() is its data file for plovek.
struct StringCase {
    double CA = 1.0, N = 0.0;
    std::vector<double> CT, CC;

    std::string data() const {
        std::string s = "* caso de prueba\n" + std::to_string(CA) + " " + std::to_string(N) + "\n";
        for (std::size_t k = 0; k < CT.size(); ++k) {
            s += std::to_string(CT[k]) + " " + std::to_string(CC[k]) + "\n";
        }
        return s;
    }
};

// The voltage across every insulator, earthed end first, from the nodal equations solved in
// double precision by elimination along the band.
inline std::vector<double> model_voltages(const StringCase& c) {
    const std::size_t NN = c.CT.size();
    std::vector<double> diag(NN), rhs(NN), x(NN);
    for (std::size_t k = 0; k < NN; ++k) {
        diag[k] = c.CT[k] + c.CC[k] + 2.0 * c.CA;
        rhs[k] = c.CC[k] + (k + 1 == NN ? c.CA : 0.0);
    }
    for (std::size_t k = 1; k < NN; ++k) {
        const double w = -c.CA / diag[k - 1];
        diag[k] -= w * -c.CA;
        rhs[k] -= w * rhs[k - 1];
    }
    for (std::size_t k = NN; k-- > 0;) {
        x[k] = (rhs[k] + (k + 1 < NN ? c.CA * x[k + 1] : 0.0)) / diag[k];
    }
    std::vector<double> v;
    double below = 0.0;
    for (std::size_t k = 0; k < NN; ++k) {
        v.push_back(x[k] - below);
        below = x[k];
    }
    v.push_back(1.0 - below);
    return v;
}

// The lines of a text, without their line ends (LF or CR LF).
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) lf = text.size();
        std::string line = text.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}

}  // namespace testing_support
