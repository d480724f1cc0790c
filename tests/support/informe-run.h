// Runs plovek on a data file and plovek-informe with a command line, each as a child process in
// a temporary directory, and the one model of the string that the tests check both against.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child.h"

namespace testing_support {

// Runs `executable` with `args` in `dir`, `input` on its standard input.
inline ChildResult run_program(const TempDir& dir, const std::string& executable,
                               const std::vector<std::string>& args, const std::string& input = "") {
    ChildOptions options;
    options.executable = executable;
    options.arguments = args;
    options.input = {input};
    return run_child(dir, options);
}

inline ChildResult run_informe(const TempDir& dir, const std::vector<std::string>& args,
                               const std::string& input = "") {
    return run_program(dir, PLOVEK_INFORME_EXE, args, input);
}

// Writes `data` to `stem`.dat, has plovek compute it into `stem`.txt and returns that file: a
// whole one, or the header and echo of data that end before the table (exit status 2).
inline std::string plovek_results(const TempDir& dir, const std::string& stem,
                                  const std::string& data) {
    dir.write(stem + ".dat", data);
    const ChildResult r = run_plovek(dir, stem + ".dat\n" + stem + ".txt\n0\n");
    EXPECT_TRUE(r.status == 0 || r.status == 2) << "plovek on [" << data << "]: " << r.err;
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
