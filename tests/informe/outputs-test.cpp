// The files plovek-informe makes: the table for a spreadsheet, the bar chart (well formed and
// rendered), and the grading-ring data file that plovek turns into an even division.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "informe/analysis.h"
#include "informe/results-file.h"
#include "support/informe-run.h"

namespace {

using testing_support::lines_of;
using testing_support::plovek_results;
using testing_support::run_informe;
using testing_support::run_plovek;
using testing_support::StringCase;
using testing_support::TempDir;

// plovek prints no zero before a bare point, while plovek-informe does: ".272375" becomes
// "0.272375" and "-.428571" becomes "-0.428571". Other texts pass unchanged.
std::string normalised(std::string t) {
    if (t.starts_with("-.")) return "-0" + t.substr(1);
    if (t.starts_with(".")) return "0" + t;
    return t;
}

// Empty fields are kept, also after a trailing separator: "a;;" gives "a", "" and "". The CSV
// check relies on this, because the last row ends in two empty fields. An empty line gives one
// empty field.
std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        // At the last field end is npos; the count is then far too large and substr stops at the
        // end of the line.
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

// A run of spaces makes split return empty fields; dropping them leaves the values of a
// column-aligned record.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    for (const std::string& f : split(line, ' ')) {
        if (!f.empty()) w.push_back(f);
    }
    return w;
}

// Every start tag of the document that begins with `start`, up to its closing '>'.
std::vector<std::string> elements(const std::string& svg, const std::string& start) {
    std::vector<std::string> tags;
    // The search resumes one character after the last match, so the loop moves on even though p is
    // assigned inside the condition.
    for (std::size_t p = 0; (p = svg.find(start, p)) != std::string::npos; ++p) {
        tags.push_back(svg.substr(p, svg.find('>', p) - p));
    }
    return tags;
}

// The value of attribute `name` of a start tag, or an empty text.
std::string attribute(const std::string& tag, const std::string& name) {
    // The leading space and the ="  after the name make the match exact: asking for y finds
    // neither ry nor y1. The 3 added below covers the space, the equals sign and the opening
    // quote.
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return "";
    const std::size_t value = at + name.size() + 3;
    return tag.substr(value, tag.find('"', value) - value);
}

// The shell's own lookup decides, through its exit status. The name goes into the command
// unquoted, so it must be a plain word.
bool tool_exists(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Csv, OneRowPerInsulatorWithTheColumnsOfTheResults) {
    TempDir dir;
    const StringCase six{1.0, 6.0, {0.1, 0.1, 0.1, 0.1, 0.1}, {0.0, 0.02, 0.05, 0.15, 0.4}};
    const auto results = lines_of(plovek_results(dir, "seis", six.data()));
    const auto run = run_informe(dir, {"seis.txt", "--csv", "tabla.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string csv = dir.read("tabla.csv");
    const auto rows = lines_of(csv);
    ASSERT_EQ(rows.size(), 7u) << csv;
    // The line ends are counted in the raw text, because rows no longer shows which bytes ended
    // them.
    std::size_t crlf = 0;
    for (std::size_t p = 0; (p = csv.find("\r\n", p)) != std::string::npos; p += 2) ++crlf;
    EXPECT_EQ(crlf, rows.size()) << "every row ends in CR LF, and nothing else ends one";
    EXPECT_EQ(rows[0], "aislador;nodo_inferior;nodo_superior;tension_pu;potencial_nodo_superior_pu;"
                       "CT_nodo_superior;CC_nodo_superior");
    for (int i = 1; i <= 6; ++i) {
        const auto f = split(rows[i], ';');
        // The fields are indexed up to 6 below, so a short row has to stop the test here.
        ASSERT_EQ(f.size(), 7u) << "row [" << rows[i] << "]";
        // With five inner nodes the listing rows start at index 18, after 10 header, 5 echo and 3
        // heading records. Another N in the case would move this offset.
        const auto listed = words(results[18 + i - 1]);  // node, potential, lower, upper, voltage
        EXPECT_EQ(f[0], listed[0]) << "row [" << rows[i] << "]";
        EXPECT_EQ(f[1], listed[2]) << "row [" << rows[i] << "]";
        EXPECT_EQ(f[2], listed[3]) << "row [" << rows[i] << "]";
        EXPECT_EQ(f[3], normalised(listed[4])) << "row [" << rows[i] << "]";
        EXPECT_EQ(f[4], normalised(listed[1])) << "row [" << rows[i] << "]";
        // Insulator i has node i as its upper node, so its CT and CC are in echo record i, from
        // index 10 on. The upper node of insulator 6 is the conductor, which has no echo record.
        if (i < 6) {
            const auto echo = words(results[10 + i - 1]);
            EXPECT_EQ(f[5], normalised(echo[0])) << "row [" << rows[i] << "]";
            EXPECT_EQ(f[6], normalised(echo[1])) << "row [" << rows[i] << "]";
        } else {
            EXPECT_EQ(f[5] + f[6], "") << "the conductor end has no CT or CC: [" << rows[i] << "]";
        }
    }
}

struct ChartCase {
    const char* name;
    StringCase string;
};

void PrintTo(const ChartCase& c, std::ostream* os) { *os << c.name; }

class Chart : public testing::TestWithParam<ChartCase> {};

// The bars stand on one base line, their heights in proportion to the voltages, the even share
// at its place on the same scale.
TEST_P(Chart, BarsInProportionWithTheEvenShareAndTheLabels) {
    const ChartCase& c = GetParam();
    TempDir dir;
    // The test reads and analyses the same listing that the program gets as caso.txt, so the chart
    // is compared with the parsed numbers and not with constants.
    const informe::Results r = informe::read_results(plovek_results(dir, "caso", c.string.data()));
    const informe::Analysis a = informe::analyse(r);
    const auto run = run_informe(dir, {"caso.txt", "--svg", "grafico.svg"});
    ASSERT_EQ(run.status, 0) << "[" << c.name << "] " << run.err;
    const std::string svg = dir.read("grafico.svg");

    char title[96];
    std::snprintf(title, sizeof title, "eficiencia de la cadena %.2f %%</title>", 100.0 * a.efficiency);
    EXPECT_NE(svg.find(title), std::string::npos) << "[" << c.name << "]";
    EXPECT_NE(svg.find(">tierra</text>"), std::string::npos) << "[" << c.name << "]";
    EXPECT_NE(svg.find(">conductor</text>"), std::string::npos) << "[" << c.name << "]";
    EXPECT_NE(svg.find("tension en el aislador (pu)</text>"), std::string::npos) << "[" << c.name << "]";
    EXPECT_NE(svg.find("aislador, numerado desde tierra</text>"), std::string::npos) << "[" << c.name << "]";

    std::vector<double> x, top, height;
    for (const std::string& tag : elements(svg, "<rect class=\"barra\"")) {
        x.push_back(std::stod(attribute(tag, "x")));
        top.push_back(std::stod(attribute(tag, "y")));
        height.push_back(std::stod(attribute(tag, "height")));
    }
    // Equal counts make the indexing by a.most and by i below valid.
    ASSERT_EQ(int(x.size()), a.n) << "[" << c.name << "]";
    const auto uniform = elements(svg, "<line class=\"uniforme\"");
    ASSERT_EQ(uniform.size(), 1u) << "[" << c.name << "]";
    // SVG y grows downwards, so top plus height of a positive bar is the base line. The largest
    // voltage is positive: the voltages add up to the 1 pu of the conductor, so the largest is at
    // least 1/n and the division is sound.
    double base = 0.0, scale = 0.0;  // the y of 0 pu and pixels per pu, from the tallest bar
    const float largest = r.insulators[a.most].voltage.value;
    base = top[a.most] + height[a.most];
    scale = height[a.most] / largest;
    for (int i = 0; i < a.n; ++i) {
        const float v = r.insulators[i].voltage.value;
        const double y_of_v = base - v * scale;
        // A positive bar has its top at the voltage and its foot on the base; a negative one hangs
        // from the base. With base 300 and 200 pixels per pu, -0.4 pu lies at y = 380: top 300,
        // height 80. The tolerance of 0.02 pixels leaves room for rounded coordinates.
        EXPECT_NEAR(v >= 0 ? top[i] : top[i] + height[i], y_of_v, 0.02) << "[" << c.name << "] bar " << i + 1;
        EXPECT_NEAR(v >= 0 ? top[i] + height[i] : top[i], base, 0.02) << "[" << c.name << "] bar " << i + 1;
        if (i > 0) {
            EXPECT_GT(x[i], x[i - 1]) << "[" << c.name << "] bars run from earth to the conductor";
        }
    }
    // The even share is 1/n pu, so its line lies scale / n pixels above the base.
    EXPECT_NEAR(std::stod(attribute(uniform[0], "y1")), base - scale / a.n, 0.02) << "[" << c.name << "]";

    // GTEST_SKIP leaves the test at once, so the checks that need no tool stand above it. A
    // missing tool marks the test skipped, not failed.
    if (!tool_exists("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    EXPECT_EQ(std::system(("xmllint --noout " + dir.file("grafico.svg")).c_str()), 0) << "[" << c.name << "]";
    if (!tool_exists("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    ASSERT_EQ(std::system(("rsvg-convert " + dir.file("grafico.svg") + " -o " + dir.file("grafico.png")).c_str()), 0)
        << "[" << c.name << "]";
    const std::string png = dir.read("grafico.png");
    // The height ends at byte 23, so 24 bytes are needed before be32 may index them.
    ASSERT_GE(png.size(), 24u) << "[" << c.name << "]";
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << "[" << c.name << "]";
    // PNG stores its integers with the high byte first. The cast to unsigned char matters where
    // char is signed: a byte of 0x80 or more would otherwise be sign-extended and spoil the higher
    // bits.
    const auto be32 = [&](std::size_t at) {
        return (unsigned(static_cast<unsigned char>(png[at])) << 24) |
               (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) |
               unsigned(static_cast<unsigned char>(png[at + 3]));
    };
    const auto root = elements(svg, "<svg ");
    ASSERT_EQ(root.size(), 1u) << "[" << c.name << "]";
    // The width is at byte 16 and the height at 20: 8 bytes of signature, then the length and the
    // type of the IHDR chunk, 4 bytes each.
    EXPECT_EQ(be32(16), std::stoul(attribute(root[0], "width"))) << "[" << c.name << "] PNG width";
    EXPECT_EQ(be32(20), std::stoul(attribute(root[0], "height"))) << "[" << c.name << "] PNG height";
}

// The CT and CC lists hold one value per inner node: 24 for N = 25 and none for N = 1.5, which
// leaves a single bar. In the last case CC = -0.8 at node 1 drives the first voltage to -0.428571,
// which exercises the bars below the base line.
INSTANTIATE_TEST_SUITE_P(
    Strings, Chart,
    testing::Values(ChartCase{"tres a tierra", {1.0, 3.0, {0.2, 0.2}, {0.0, 0.0}}},
                    ChartCase{"veinticinco", {1.0, 25.0, std::vector<double>(24, 0.08), std::vector<double>(24, 0.01)}},
                    ChartCase{"un aislador", {1.0, 1.5, {}, {}}},
                    ChartCase{"tensiones negativas", {1.0, 3.0, {0.0, 0.0}, {-0.8, 0.0}}}),
    [](const testing::TestParamInfo<ChartCase>& info) { return "row" + std::to_string(info.index); });

struct RingCase {
    const char* name;
    StringCase string;
    const char* N;  // N as the results of the ring's data file show it
};

void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

class Ring : public testing::TestWithParam<RingCase> {};

TEST_P(Ring, TheRingDataGiveEveryInsulatorAnEvenShare) {
    const RingCase& c = GetParam();
    TempDir dir;
    const informe::Results before = informe::read_results(plovek_results(dir, "caso", c.string.data()));
    const auto run = run_informe(dir, {"caso.txt", "--anillo", "anillo.dat"});
    ASSERT_EQ(run.status, 0) << "[" << c.name << "] " << run.err;
    const std::string ring = dir.read("anillo.dat");
    EXPECT_EQ(ring.front(), '*') << "[" << c.name << "] the file explains itself first";

    // plovek is run on the ring file itself: the first answer names the data and the second the
    // file for the new results, which are read back as after.
    const auto second = run_plovek(dir, "anillo.dat\nanillo.txt\n0\n");
    ASSERT_EQ(second.status, 0) << "[" << c.name << "] " << second.err << "\n" << ring;
    const informe::Results after = informe::read_results(dir.read("anillo.txt"));
    // The insulators number NN + 1, which is not always N: for N = 10.7 there are 9 inner nodes
    // and n is 10.
    const int n = before.NN + 1;
    ASSERT_EQ(after.NN, before.NN) << "[" << c.name << "]";
    EXPECT_EQ(after.CA.text, before.CA.text) << "[" << c.name << "]";
    EXPECT_EQ(after.N.text, c.N) << "[" << c.name << "]";
    for (int k = 1; k <= before.NN; ++k) {
        const informe::NodeData& node = after.nodes[k - 1];
        EXPECT_EQ(node.CT.text, before.nodes[k - 1].CT.text) << "[" << c.name << "] node " << k;
        // In an even division node k stands at k/n, so the current to earth CT k/n must equal CC
        // (1 - k/n) from the conductor, which gives CC = CT k / (n - k). For n = 4 and CT = 0.1
        // that is 0.033333, 0.1 and 0.3.
        const double CC = double(before.nodes[k - 1].CT.value) * k / (n - k);
        // The fixed part of the tolerance is just over half a unit of the fifth decimal, for the
        // printed rounding; the relative part covers float precision.
        EXPECT_NEAR(node.CC.value, CC, 5.1e-6 + 1e-6 * CC) << "[" << c.name << "] node " << k;
    }
    for (const informe::Insulator& ins : after.insulators) {
        EXPECT_NEAR(ins.voltage.value, 1.0 / n, 2e-6) << "[" << c.name << "] insulator " << ins.number;
    }
    const auto summary = run_informe(dir, {"anillo.txt"});
    EXPECT_NE(summary.out.find("Eficiencia de la cadena:    100.00 %"), std::string::npos)
        << "[" << c.name << "] " << summary.out;
}

// Computed from the index and not by adding up, so errors do not accumulate: rising(7, 0.05, 0.05)
// runs from 0.05 to 0.35.
std::vector<double> rising(int count, double first, double step) {
    std::vector<double> v;
    for (int k = 0; k < count; ++k) v.push_back(first + step * k);
    return v;
}

// The list lengths must match the inner nodes that N gives. CA = 2.5 in "ocho" does not change the
// ring's CC, because in an even division the currents through the two neighbouring insulators
// cancel.
INSTANTIATE_TEST_SUITE_P(
    Strings, Ring,
    testing::Values(
        // The ring's CC replaces whatever the string had to the conductor.
        RingCase{"cuatro", {1.0, 4.0, {0.1, 0.1, 0.1}, {0.05, 0.0, 0.2}}, "4.00000"},
        RingCase{"ocho", {2.5, 8.0, rising(7, 0.05, 0.05), std::vector<double>(7, 0.0)}, "8.00000"},
        RingCase{"veinticinco", {1.0, 25.0, rising(24, 0.02, 0.003), rising(24, 0.0, 0.001)}, "25.00000"},
        RingCase{"N = 10.7", {1.0, 10.7, std::vector<double>(9, 0.12), std::vector<double>(9, 0.0)}, "10.70000"},
        // Printed 3.00000 with one inner node: the ring's file says N = 2 to keep that node.
        RingCase{"N casi entero", {1.0, 2.999999, {0.3}, {0.0}}, "2.00000"},
        RingCase{"un aislador", {1.0, 1.5, {}, {}}, "1.50000"}),
    [](const testing::TestParamInfo<RingCase>& info) { return "row" + std::to_string(info.index); });

// The example of the documentation: its results are what plovek makes of the shipped case, and
// its chart is the size that plovek-informe draws.
TEST(Docs, TheExampleResultsAndChartAreCurrent) {
    TempDir dir;
    std::ifstream example(std::string(PLOVEK_SOURCE_DIR) + "/examples/cadena-9.dat", std::ios::binary);
    std::ostringstream data;
    data << example.rdbuf();
    // A file that cannot be opened leaves the text empty, so a missing example stops here and not
    // inside plovek.
    ASSERT_FALSE(data.str().empty());
    const std::string results = plovek_results(dir, "cadena-9", data.str());
    std::ifstream shown(std::string(PLOVEK_SOURCE_DIR) + "/docs/cadena-9-resultados.txt", std::ios::binary);
    std::ostringstream shown_bytes;
    shown_bytes << shown.rdbuf();
    // Both texts are compared byte for byte; the binary mode of the stream keeps the CR LF of the
    // shown file as stored.
    EXPECT_EQ(shown_bytes.str(), results);
    std::ifstream png(std::string(PLOVEK_SOURCE_DIR) + "/docs/cadena-9-informe.png", std::ios::binary);
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    // A read of fewer than 24 bytes sets the fail state, so this catches a missing file as well as
    // a short one before head is used.
    ASSERT_TRUE(png) << "docs/cadena-9-informe.png";
    const auto be32 = [&](int at) {
        return (unsigned(head[at]) << 24) | (unsigned(head[at + 1]) << 16) | (unsigned(head[at + 2]) << 8) |
               unsigned(head[at + 3]);
    };
    EXPECT_EQ(be32(16), unsigned(informe::chart_width));
    EXPECT_EQ(be32(20), unsigned(informe::chart_height));
}

TEST(Ring, GradingCapacitanceBalancesTheEarthCurrentOfEveryNode) {
    // CT k / n to earth against CC (1 - k / n) from the conductor, for every node of 25.
    for (int k = 1; k < 25; ++k) {
        // CT differs from node to node, so a mix-up of k would show. For k = 5, CT is 0.05 and CC
        // must be 0.05 * 5 / 20 = 0.0125; both sides are then 0.01.
        const float CT = 0.01f * float(k);
        const float CC = informe::grading_CC(CT, k, 25);
        EXPECT_NEAR(double(CT) * k / 25.0, double(CC) * (1.0 - k / 25.0), 1e-7) << "node [" << k << "]";
    }
}

}  // namespace
