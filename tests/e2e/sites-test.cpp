// The site that a report names, for every statement of PLOVEK and SUBIMP that can fail in a
// whole run: each row makes one statement fail and expects its routine, line, statement and
// name. Console statements are made to fail by a limit on the size of standard output (a file)
// placed inside the bytes that the statement sends.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "support/child.h"

namespace {

using testing_support::ChildOptions;
using testing_support::run_child;
using testing_support::TempDir;
using testing_support::visible;

const std::string data = "1.0 3.0\n0.2 0.0\n0.2 0.0\n";

struct SiteCase {
    const char* name;
    std::string data;     // ENTRADA.DAT
    std::string typed;    // the answers
    std::string marker;   // with a limit: standard output stops at the first byte of this text
    int data_mode;        // permissions of ENTRADA.DAT (0: as created)
    std::string site;     // the report's first line after its line end
};

const std::string on_con = "ENTRADA.DAT\nCON\n0\n";
const std::string to_nul = "ENTRADA.DAT\nNUL\n0\n";

const SiteCase site_cases[] = {
    {"banner", data, on_con, "INDICAR EL ARCHIVO DE DATOS", 0, "SUBIMP(129) : run-time error F6422: WRITE(CON)"},
    {"results_question", data, on_con, "INDICAR EL ARCHIVO DE SALIDA", 0,
     "SUBIMP(139) : run-time error F6422: WRITE(CON)"},
    {"menu", data, on_con, "Fija el tipo", 0, "SUBIMP(154) : run-time error F6422: WRITE(CON)"},
    {"dots_after_the_dialog", data, on_con, "...", 0,
     "SUBIMP(162) : run-time error F6422: WRITE(CON)"},
    {"data_file_not_readable", data, to_nul, "", 0200,
     "SUBIMP(186) : run-time error F6500: READ(ENTRADA.DAT)"},
    {"data_from_the_console", "", "CON\nNUL\n0\n1 2\n", "", 0,
     "SUBIMP(190) : run-time error F6400: BACKSPACE(CON)"},
    {"case_record", "1.0 x\n", to_nul, "", 0, "PLOVEK(41) : run-time error F6103: READ(ENTRADA.DAT)"},
    {"dimension", "1.0 30.0\n", on_con, "la dimension", 0,
     "PLOVEK(46) : run-time error F6422: WRITE(CON)"},
    {"dimension_exceeded_by", "1.0 30.0\n", on_con, "y los datos", 0,
     "PLOVEK(47) : run-time error F6422: WRITE(CON)"},
    {"dimension_cannot_be_solved", "1.0 30.0\n", on_con, "el problema", 0,
     "PLOVEK(48) : run-time error F6422: WRITE(CON)"},
    {"header", data, on_con, "CALCULO", 0, "PLOVEK(51) : run-time error F6422: WRITE(CON)"},
    {"node_record", "1.0 3.0\n0.2 x\n", to_nul, "", 0,
     "PLOVEK(67) : run-time error F6103: READ(ENTRADA.DAT)"},
    {"echo", data, on_con, "    .20000", 0, "PLOVEK(72) : run-time error F6422: WRITE(CON)"},
    {"zero_pivot", "1.0 2.0\n-2.0 0.0\n", to_nul, "", 0,
     "PLOVEK(76) : run-time error F6700: SOLVE(INVMAT)"},
    {"equations_out_of_range", "1.0 2.0\n3e38 3e38\n", to_nul, "", 0,
     "PLOVEK(76) : run-time error F6701: SOLVE(INVMAT)"},
    {"product_out_of_range", "0.001 2.0\n-3e38 3e38\n", to_nul, "", 0,
     "PLOVEK(79) : run-time error F6701: SOLVE(PRDMAT)"},
    {"heading", data, on_con, "A CONTINUACION", 0, "PLOVEK(80) : run-time error F6422: WRITE(CON)"},
    {"row", data, on_con, "         1", 0, "PLOVEK(90) : run-time error F6422: WRITE(CON)"},
    {"conductor_row", data, on_con, "         3  1.000000", 0,
     "PLOVEK(93) : run-time error F6422: WRITE(CON)"},
    {"end_dots", data, to_nul, "...\r\nFIN", 0, "SUBIMP(170) : run-time error F6422: WRITE(CON)"},
    {"end_line", data, to_nul, "FIN DE LA", 0, "SUBIMP(171) : run-time error F6422: WRITE(CON)"},
    {"data_name", data, to_nul, "     DATOS", 0, "SUBIMP(172) : run-time error F6422: WRITE(CON)"},
    {"results_name", data, to_nul, "RESULTADOS", 0,
     "SUBIMP(173) : run-time error F6422: WRITE(CON)"},
    {"results_to_a_full_device", data, "ENTRADA.DAT\n/dev/full\n0\n", "", 0,
     "SUBIMP(175) : run-time error F6422: CLOSE(/dev/full)"},
    {"line_end_at_the_stop", data, to_nul, "\r\nStop", 0,
     "PLOVEK(96) : run-time error F6422: WRITE(CON)"},
};

void PrintTo(const SiteCase& c, std::ostream* os) { *os << c.name; }

class Sites : public ::testing::TestWithParam<SiteCase> {};

TEST_P(Sites, AReportNamesTheStatementThatFailed) {
    const SiteCase& c = GetParam();
    TempDir dir;
    if (!c.data.empty()) dir.write("ENTRADA.DAT", c.data);
    if (c.data_mode) chmod(dir.file("ENTRADA.DAT").c_str(), static_cast<mode_t>(c.data_mode));
    ChildOptions options;
    options.input = {c.typed};
    if (!c.marker.empty()) {
        // The whole run's standard output tells where the statement's bytes begin.
        const auto whole = run_child(dir, options);
        const std::size_t at = whole.out.find(c.marker);
        ASSERT_NE(at, std::string::npos) << "[" << c.marker << "] in\n" << visible(whole.out);
        options.file_size = static_cast<long>(at);
        dir.write("ENTRADA.DAT", c.data);
    }
    const auto r = run_child(dir, options);
    const std::string line = r.err.substr(0, r.err.find("\r\n", 2));
    EXPECT_EQ(visible(line), visible("\r\n" + c.site)) << visible(r.err);
    EXPECT_EQ(r.status, 1);
    if (!c.marker.empty()) {
        EXPECT_EQ(r.out.size(), static_cast<std::size_t>(options.file_size));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStatement, Sites, ::testing::ValuesIn(site_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
