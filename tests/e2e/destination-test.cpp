// Whole runs with the results on a device: the screen, interleaved with the dialog, and the
// printer on descriptor 4; and answers that reach standard input in pieces.
#include <gtest/gtest.h>

#include "e2e/transcript.h"
#include "support/child.h"

namespace {

using namespace e2e;
using testing_support::ChildOptions;
using testing_support::run_child;
using testing_support::TempDir;
using testing_support::visible;

// The records of a results file as a device shows them: each loses its first column, and the
// line ends come before the next record.
std::vector<std::string> split_records(const std::string& file) {
    // The records keep their first column here; the callers drop it with substr(1). Every record
    // must end in \r\n, since the search result is used unchecked, and an empty file gives an
    // empty list.
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < file.size();) {
        std::size_t e = file.find("\r\n", p);
        lines.push_back(file.substr(p, e - p));
        p = e + 2;
    }
    return lines;
}

TEST(Destination, ConsoleResultsInterleaveWithTheDialog) {
    TempDir dir;
    dir.write("ENTRADA.DAT", worked_data);
    std::string shown;
    // On the screen the line end comes before each record, the first one included, so nothing
    // follows the last record until close_down's text.
    for (const auto& r : split_records(worked_results)) shown += "\r\n" + r.substr(1);
    // Blanks around the name, its case and an extension must not hide the device, while close_down
    // gets the name as typed.
    for (const char* name : {"CON", " con ", "Con.txt"}) {
        auto r = testing_support::run_plovek(dir, std::string("ENTRADA.DAT\n") + name + "\n0\n");
        EXPECT_EQ(visible(r.out),
                  visible(dialog + shown + close_down("ENTRADA.DAT", name) + stop_text))
            << "[" << name << "]";
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Destination, PrinterReceivesTheRecordsOnDescriptorFour) {
    std::string printed;
    // The first record goes out bare and each later one brings the line end before it; the last
    // line end is added after the loop. Records " A" and " B" give "A\r\nB\r\n".
    for (const auto& r : split_records(worked_results))
        printed += (printed.empty() ? "" : "\r\n") + r.substr(1);
    printed += "\r\n";
    for (const char* name : {"PRN", "lpt1.dat"}) {
        TempDir dir;
        dir.write("ENTRADA.DAT", worked_data);
        ChildOptions options;
        options.input = {std::string("ENTRADA.DAT\n") + name + "\n0\n"};
        options.printer = dir.file("printer.out");
        auto r = run_child(dir, options);
        EXPECT_EQ(visible(dir.read("printer.out")), visible(printed)) << "[" << name << "]";
        EXPECT_EQ(visible(r.out),
                  visible(dialog + close_down("ENTRADA.DAT", name) + stop_text));
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Destination, PrinterThatIsNotThereEndsWithAReport) {
    TempDir dir;
    dir.write("ENTRADA.DAT", worked_data);
    // No printer is set in the options, and the fault is expected from the first WRITE, not from
    // OPEN.
    auto r = testing_support::run_plovek(dir, "ENTRADA.DAT\nPRN\n0\n");
    EXPECT_EQ(visible(r.err),
              visible("\r\nPLOVEK(51) : run-time error F6421: WRITE(PRN)\r\n"
                      "- file read-only or locked against writing\r\n"));
    EXPECT_EQ(r.status, 1);
}

TEST(Destination, AnswersWrittenInPiecesStayWhole) {
    TempDir dir;
    dir.write("ENTRADA.DAT", worked_data);
    ChildOptions options;
    // The second piece ends one answer and begins the next, so a reader that took one piece for
    // one answer would get both file names wrong.
    options.input = {"ENTR", "ADA.DAT\nSALI", "DA.TXT\n", "1\n"};
    options.pause = std::chrono::milliseconds(50);
    auto r = run_child(dir, options);
    EXPECT_EQ(visible(r.out), visible(dialog + close_down("ENTRADA.DAT", "SALIDA.TXT") + stop_text));
    EXPECT_EQ(visible(dir.read("SALIDA.TXT")), visible(worked_results));
    EXPECT_EQ(r.status, 0);
}

}  // namespace
