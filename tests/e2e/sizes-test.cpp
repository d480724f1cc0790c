// Whole runs over the sizes of a case: N as a real, its defaults, and the largest string.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/transcript.h"
#include "support/child.h"

namespace {

using testing_support::TempDir;

std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < file.size();) {
        std::size_t e = file.find("\r\n", p);
        if (e == std::string::npos) break;
        lines.push_back(file.substr(p, e - p));
        p = e + 2;
    }
    return lines;
}

struct SizeCase {
    const char* name;
    std::string case_record;  // CA and N as the data file gives them
    std::string shown;        // record 4 of the header
    int nn;                   // inner nodes: node records read, NN + 1 rows listed
};

// A row is shown by its name in the test listing.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

const SizeCase size_cases[] = {
    {"largest_accepted", "1.0 25.9", "    1.00000  25.90000", 24},
    {"n_is_truncated", "1.0 10.7", "    1.00000  10.70000", 9},
    {"n_zero_gives_ten", "1.0 0", "    1.00000  10.00000", 9},
    {"n_negative_gives_ten", "-3 -1", "    1.00000  10.00000", 9},
    {"n_unset_gives_ten", "2.0,,", "    2.00000  10.00000", 9},
    {"two_insulators", "1.0 2.0", "    1.00000   2.00000", 1},
};

class CaseSize : public ::testing::TestWithParam<SizeCase> {};

// With no stray capacitance the voltage divides evenly: X(I) = I / (NN + 1).
TEST_P(CaseSize, ReadsNnNodeRecordsAndListsNnPlusOneRows) {
    const SizeCase& c = GetParam();
    TempDir dir;
    std::string data = c.case_record + "\n";
    for (int i = 0; i < 30; ++i) data += "0 0\n";  // more than any case reads
    dir.write("ENTRADA.DAT", data);
    auto r = testing_support::run_plovek(dir, "ENTRADA.DAT\nSALIDA.TXT\n0\n");
    ASSERT_EQ(r.status, 0) << r.err;

    const auto lines = lines_of(dir.read("SALIDA.TXT"));
    ASSERT_EQ(lines.size(), std::size_t(10 + c.nn + 3 + c.nn + 1));
    EXPECT_EQ(lines[3], c.shown);
    for (int i = 0; i < c.nn; ++i) EXPECT_EQ(lines[10 + i], "     .00000    .00000");
    const std::string count = (c.nn + 1 < 10 ? " " : "") + std::to_string(c.nn + 1);
    EXPECT_EQ(lines[10 + c.nn],
              " A CONTINUACION PARA CADA NODO DESDE EL 1 AL " + count + " SE INDICA LA POSICION");
    double sum = 0;
    for (int i = 1; i <= c.nn + 1; ++i) {
        const std::string& row = lines[10 + c.nn + 2 + i];
        ASSERT_EQ(row.size(), 46u) << "[" << row << "]";
        EXPECT_EQ(std::stoi(row.substr(1, 10)), i) << "[" << row << "]";
        EXPECT_NEAR(std::stod(row.substr(11, 10)), double(i) / (c.nn + 1), 1e-6) << "[" << row << "]";
        EXPECT_EQ(row.substr(21, 5), "     ");
        EXPECT_EQ(std::stoi(row.substr(26, 5)), i - 1);
        EXPECT_EQ(std::stoi(row.substr(31, 5)), i);
        sum += std::stod(row.substr(36, 10));
    }
    EXPECT_NEAR(sum, 1.0, 3e-5);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CaseSize, ::testing::ValuesIn(size_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
