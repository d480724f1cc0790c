// Tests of the ends of a run: the run-time error report (its exact bytes on standard error, the
// exit status, the records still written after it, a second failure that adds nothing), a full
// disk, and the program stop with its new line after a pending console line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "recordio/forked-run.h"
#include "recordio/recordio.h"
#include "recordio/unit-io.h"
#include "support/sandbox.h"

namespace {

using recordio_tests::ForkedOptions;
using recordio_tests::run_forked;
using recordio_tests::write_record;
using testing_support::TempDir;
using testing_support::visible;

// The report starts with a new line of its own. With PLOVEK(67) and A:ENTRADA.DAT its first line
// is "PLOVEK(67) : run-time error F6501: READ(A:ENTRADA.DAT)". A report without a place also lacks
// the " : ", so that row spells out its text.
std::string eof_report(const std::string& where, const std::string& name) {
    return "\r\n" + where + " : run-time error F6501: READ(" + name +
           ")\r\n- end of file encountered\r\n";
}

// The kind is the operation that met the full disk, WRITE or CLOSE, which tells whether the
// failure came at once or only when the buffer was emptied.
std::string full_report(const std::string& where, const std::string& kind,
                        const std::string& name = "/dev/full") {
    return "\r\n" + where + " : run-time error F6422: " + kind + "(" + name +
           ")\r\n- no space left on device\r\n";
}

// The data file of the run, holding one node record: the read after it finds the end of file.
void read_past_the_data() {
    // The temporary stream is destroyed at the end of this statement, so the record is in the file
    // before the unit is opened.
    std::ofstream("A:ENTRADA.DAT", std::ios::binary) << "1.0 0.0\r\n";
    recordio::open({}, 7, "A:ENTRADA.DAT");
    float ct = 0, cc = 0;
    recordio::read_list({"PLOVEK", 63}, 7, {recordio::item(ct), recordio::item(cc)});
    // The only record is used up by the read before, so this one fails, and its 67 is the number
    // the reports show.
    recordio::read_list({"PLOVEK", 67}, 7, {recordio::item(ct), recordio::item(cc)});
}

// On Linux, writes to /dev/full fail for lack of space. The short record stays in the unit's
// buffer, so nothing fails here; the failure waits for the close.
void fill_the_disk() {
    recordio::open({}, 8, "/dev/full");
    write_record(8, " lost");
}

struct EndCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table may not capture anything.
    void (*body)();
    std::string out, err;
    int status;
    std::string results;  // SALIDA.TXT after the run
    // Where output to PRN goes; only the full printer row sets it.
    std::string printer_path;
};

const EndCase end_cases[] = {
    {"end of file on a file read", read_past_the_data, "",
     eof_report("PLOVEK(67)", "A:ENTRADA.DAT"), 1, "", ""},
    {"end of file at the console after a prompt",
     [] {
         // The first character of a console record is not shown, so the expected output starts
         // with NOMBRE. The line is still open when the read fails, and its new line comes out
         // before the run ends.
         write_record(recordio::console_unit, " NOMBRE DEL FICHERO DE DATOS:",
                      recordio::Site{"SUBIMP", 134});
         recordio::Text<36> name;
         recordio::read(recordio::Site{"SUBIMP", 136}, recordio::console_unit,
                        recordio::format<"(A36)">, {recordio::item(name)});
     },
     "NOMBRE DEL FICHERO DE DATOS:\r\n", eof_report("SUBIMP(136)", "CON"), 1, "", ""},
    {"report before any statement line",
     [] {
         // Nothing has created this file, yet the open succeeds and the first read finds the end
         // of file.
         recordio::open({}, 7, "data.txt");
         std::string text;
         recordio_tests::read_record(7, text);
     },
     "", "\r\nrun-time error F6501: READ(data.txt)\r\n- end of file encountered\r\n", 1, "", ""},
    {"buffered records still reach their file",
     [] {
         recordio::open({}, 9, "SALIDA.TXT");
         write_record(9, " first");
         write_record(9, " second");
         // The failure comes from unit 7 while unit 9 holds its records; the end of the run must
         // still write them out.
         read_past_the_data();
     },
     "", eof_report("PLOVEK(67)", "A:ENTRADA.DAT"), 1, " first\r\n second\r\n", ""},
    {"second failure while ending adds nothing",
     [] {
         // Leaves unit 8 with a record that cannot be written, so closing it during the end of the
         // run fails as well. Only the first failure is reported, and unit 9 still keeps its
         // record.
         fill_the_disk();
         recordio::open({}, 9, "SALIDA.TXT");
         write_record(9, " kept");
         read_past_the_data();
     },
     "", eof_report("PLOVEK(67)", "A:ENTRADA.DAT"), 1, " kept\r\n", ""},
    {"full disk at the Close",
     [] {
         fill_the_disk();
         recordio::close(recordio::Site{"SUBIMP", 210}, 8);
     },
     "", full_report("SUBIMP(210)", "CLOSE"), 1, "", ""},
    {"full disk when the buffer is full",
     [] {
         recordio::open({}, 8, "/dev/full");
         // At 1101 characters the record does not fit in the buffer, so the failure comes at this
         // write and carries its place.
         write_record(8, " " + std::string(1100, 'f'), recordio::Site{"PLOVEK", 51});
     },
     "", full_report("PLOVEK(51)", "WRITE"), 1, "", ""},
    {"full printer",
     [] {
         recordio::open({}, 7, "PRN");
         // Even a short record fails at the write here, because printer output is not held back as
         // a disk file's is. The report names PRN, not the path behind it.
         write_record(7, " x", recordio::Site{"PLOVEK", 51});
     },
     "", "\r\nPLOVEK(51) : run-time error F6422: WRITE(PRN)\r\n- no space left on device\r\n", 1,
     "", "/dev/full"},
    {"stop after a pending console line",
     [] {
         write_record(recordio::console_unit, " FIN");
         recordio::stop({}, 0);
     },
     "FIN\r\nStop - Program terminated.\r\n", "", 0, "", ""},
    {"stop with no console line",
     [] {
         recordio::open({}, 9, "SALIDA.TXT");
         write_record(9, " last");
         recordio::stop({}, 0);
     },
     "Stop - Program terminated.\r\n", "", 0, " last\r\n", ""},
    {"stop after a console line closed by its unit",
     [] {
         write_record(6, " FIN");
         // The close already ends the console line, so the stop must not add a second new line.
         recordio::close({}, 6);
         recordio::stop({}, 0);
     },
     "FIN\r\nStop - Program terminated.\r\n", "", 0, "", ""},
    {"full disk at the close of all units after the stop",
     [] {
         fill_the_disk();
         // The stop message comes out before the units are closed, so it appears although the
         // close then fails. The failure also turns the requested status 0 into 1.
         recordio::stop(recordio::Site{"SUBIMP", 212}, 0);
     },
     "Stop - Program terminated.\r\n", full_report("SUBIMP(212)", "CLOSE"), 1, "", ""},
    {"units close in the order of their opening",
     [] {
         // Another spelling of the same device, so the report shows which unit failed first. Unit
         // 9 is opened before unit 8, so closing by unit number would name /dev/full instead.
         recordio::open({}, 9, "/dev/./full");
         write_record(9, " lost");
         fill_the_disk();
         recordio::stop(recordio::Site{"PLOVEK", 99}, 0);
     },
     "Stop - Program terminated.\r\n", full_report("PLOVEK(99)", "CLOSE", "/dev/./full"), 1, "",
     ""},
};

TEST(RunEnd, ReportOrStopGivesItsExactBytes) {
    for (const EndCase& c : end_cases) {
        SCOPED_TRACE(std::string("[") + c.what + "]");
        // A new directory for each row, so SALIDA.TXT can only come from that row's run.
        TempDir dir;
        ForkedOptions options;
        options.printer_path = c.printer_path;
        // The body ends its process, so it runs in a forked child and the test itself goes on.
        auto r = run_forked(dir, options, [&] {
            c.body();
            // Reached only if the body returns, which none may do; the empty notes checked below
            // prove it.
            recordio_tests::note("returned");
        });
        EXPECT_EQ(visible(r.out), visible(c.out));
        EXPECT_EQ(visible(r.err), visible(c.err));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.notes, "") << "the run went on after its end";
        EXPECT_EQ(visible(dir.read("SALIDA.TXT")), visible(c.results));
    }
}

}  // namespace
