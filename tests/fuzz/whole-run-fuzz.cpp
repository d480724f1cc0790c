// Fuzz harness of the whole run: arbitrary dialog answers and data-file bytes given to the real
// plovek executable, one child process per input, which must end with the stop or one run-time
// error report, a completed listing holding NN + 1 rows whose voltages add up to 1 when no
// capacitance is negative.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"

namespace {

namespace fs = std::filesystem;
using fuzz::require;

// Outcomes of the runs as extra features for the fuzzer: the child's own coverage is not seen
// here, so inputs that end a run in a new way are kept instead.
constexpr std::size_t feature_count = 1 << 14;
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t features[feature_count];

void feature(std::initializer_list<std::uint64_t> parts) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint64_t p : parts) h = (h ^ p) * 1099511628211ull;
    features[h % feature_count] = 1;
}

struct Places {
    fs::path executable, work, run, answers, out, err, aux, printer;
};

// Each harness process works in a directory named after its process id.
const std::string work_prefix = "plovek-fuzz-";

Places& places() {
    static Places p = [] {
        Places q;
        q.executable = fs::read_symlink("/proc/self/exe").parent_path() / "plovek";
        q.work = fs::temp_directory_path() / (work_prefix + std::to_string(getpid()));
        fs::remove_all(q.work);
        fs::create_directory(q.work);
        q.run = q.work / "run";
        fs::create_directory(q.run);
        q.answers = q.work / "answers";
        q.out = q.work / "stdout";
        q.err = q.work / "stderr";
        q.aux = q.work / "aux";
        q.printer = q.work / "printer";
        return q;
    }();
    return p;
}

void remove_work() {
    std::error_code ec;
    fs::remove_all(places().work, ec);
}

// The fuzzer may end its process without the exit handlers (after a finding, or at its time
// limit), so the directories of harness processes that no longer run are removed at start.
void remove_stale_work() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(work_prefix)) continue;
        const std::string pid = name.substr(work_prefix.size());
        const bool number = !pid.empty() && pid.size() <= 9 &&
                            pid.find_first_not_of("0123456789") == std::string::npos;
        if (!number) continue;
        if (kill(std::stoi(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Run {
    int status = -1;  // exit status, or -1 when the child ended by a signal
    std::string out, err, aux, printer;
};

// Runs the executable in the run directory with the answers on standard input and descriptors
// 3 and 4 on files. A run that does not end within 10 seconds is a finding.
Run run_child() {
    const Places& p = places();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, p.answers.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, p.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, p.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 3, p.aux.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 4, p.printer.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, p.run.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // Sanitizer findings in the child end it with their own exit statuses.
    char asan[] = "ASAN_OPTIONS=exitcode=86:detect_leaks=1:handle_abort=1";
    char ubsan[] = "UBSAN_OPTIONS=exitcode=87:halt_on_error=1:print_stacktrace=1";
    char lsan[] = "LSAN_OPTIONS=exitcode=88";
    char* environment[] = {asan, ubsan, lsan, nullptr};
    std::string program = p.executable.string();
    char* arguments[] = {program.data(), nullptr};
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments, environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    require(spawned == 0, "the executable starts", program);

    int ended = 0;
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd wait_for{pidfd, POLLIN, 0};
        ended = poll(&wait_for, 1, 10000);
        close(pidfd);
    }
    if (pidfd >= 0 && ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        require(false, "a run ends within 10 seconds");
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Run r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = read_file(p.out);
    r.err = read_file(p.err);
    r.aux = read_file(p.aux);
    r.printer = read_file(p.printer);
    return r;
}

constexpr std::string_view stop_text = "Stop - Program terminated.\r\n";

// The run-time error messages by number.
struct Message {
    int number;
    std::string_view text;
};
constexpr Message messages[] = {
    {6100, "INTEGER overflow on input"},
    {6101, "invalid INTEGER"},
    {6102, "REAL indefinite ( uninitialized or previous error )"},
    {6103, "invalid REAL"},
    {6104, "REAL math overflow"},
    {6400, "BACKSPACE illegal on terminal device"},
    {6407, "terminal buffer overflow"},
    {6412, "SHARE not installed"},
    {6413, "file already connected to a different unit"},
    {6414, "access not allowed"},
    {6415, "file already exists"},
    {6416, "file not found"},
    {6417, "too many open files"},
    {6421, "file read-only or locked against writing"},
    {6422, "no space left on device"},
    {6500, "file not open for reading or file locked"},
    {6501, "end of file encountered"},
    {6502, "positive integer expected in repeat field"},
    {6503, "multiple repeat field"},
    {6504, "invalid number in list-directed input"},
    {6700, "singular matrix: a pivot of the elimination is zero"},
    {6701, "value out of range: the nodal equations are nearly singular or too large"},
    {6702, "unit number out of range"},
};
constexpr std::string_view kinds[] = {": BACKSPACE(", ": CLOSE(", ": OPEN(",
                                      ": READ(",      ": WRITE(", ": SOLVE("};

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks that standard error ends with exactly one report and gives its number and line.
// Results on the device ERR share standard error: their records may stand before the report,
// and their pending line end is completed after it, when the units are closed.
void check_report(std::string_view err, int& number, int& line) {
    std::size_t start = 0;
    for (std::string_view unit : {"\r\nPLOVEK(", "\r\nSUBIMP("})
        if (std::size_t at = err.rfind(unit); at != std::string_view::npos)
            start = std::max(start, at);
    require(err.substr(0, start).find("run-time error") == std::string_view::npos,
            "a run reports once", err);
    std::string_view report = err.substr(start);
    if (start > 0 && report.ends_with("\r\n\r\n")) report.remove_suffix(2);
    require(report.starts_with("\r\n"), "a report begins with a line end", report);
    std::string_view rest = report.substr(2);
    line = 0;
    for (std::string_view unit : {"PLOVEK(", "SUBIMP("}) {
        if (!rest.starts_with(unit)) continue;
        std::size_t close = rest.find(") : ");
        require(close != std::string_view::npos &&
                    all_digits(rest.substr(unit.size(), close - unit.size())),
                "a report names its source line", report);
        line = std::stoi(std::string(rest.substr(unit.size(), close - unit.size())));
        rest.remove_prefix(close + 4);
    }
    require(line > 0, "a report names its source unit", report);
    require(
        rest.starts_with("run-time error F") && rest.size() > 20 && all_digits(rest.substr(16, 4)),
        "a report shows its error number", report);
    number = std::stoi(std::string(rest.substr(16, 4)));
    rest.remove_prefix(20);
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                   [&](std::string_view k) { return rest.starts_with(k); });
    require(kind != std::end(kinds), "a report names its statement", report);
    rest.remove_prefix(kind->size());
    const auto message = std::find_if(std::begin(messages), std::end(messages),
                                      [&](const Message& m) { return m.number == number; });
    require(message != std::end(messages), "a report has a known error number", report);
    // The name of the file or device holds no line end: names come from one answer line.
    const std::size_t name_end = rest.find(")\r\n- ");
    require(name_end != std::string_view::npos, "a report names its file", report);
    rest.remove_prefix(name_end + 5);
    require(rest == std::string(message->text) + "\r\n",
            "a report is one report, its message whole", report);
}

// The destination that the close-down names, as the opening recognises it.
enum class Destination { file, console, printer, auxiliary, auxiliary_file, error, none };

Destination destination_of(std::string_view trimmed) {
    std::size_t dot = trimmed.rfind('.');
    std::string base(dot == std::string_view::npos ? trimmed : trimmed.substr(0, dot));
    if (base.size() != 3 && base.size() != 4) return Destination::file;
    for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (base == "CON" || base == "USER") return Destination::console;
    if (base == "PRN" || base == "LPT1") return Destination::printer;
    if (base == "COM1" || base == "LINE") return Destination::auxiliary;
    if (base == "AUX") return Destination::auxiliary_file;
    if (base == "ERR") return Destination::error;
    if (base == "NUL") return Destination::none;
    return Destination::file;
}

std::vector<std::string> lines_of(std::string_view stream) {
    std::vector<std::string> lines;
    std::size_t p = 0;
    while (p < stream.size()) {
        std::size_t e = stream.find("\r\n", p);
        if (e == std::string_view::npos) {
            lines.emplace_back(stream.substr(p));
            break;
        }
        lines.emplace_back(stream.substr(p, e - p));
        p = e + 2;
    }
    return lines;
}

long double field_value(std::string_view field) {
    return std::strtold(std::string(field).c_str(), nullptr);
}

// Checks the listing in the records of a destination, when it holds one. A file keeps each
// record's first column (a blank); a device does not show it. Returns NN + 1, or 0 without a
// listing.
int check_listing(std::string_view stream, bool first_column_kept, bool on_console) {
    const std::string column = first_column_kept ? " " : "";
    const std::string before = column + "A CONTINUACION PARA CADA NODO DESDE EL 1 AL ";
    const std::string after = " SE INDICA LA POSICION";
    const std::vector<std::string> lines = lines_of(stream);
    std::size_t h = 0;
    while (h < lines.size() && !(lines[h].starts_with(before) && lines[h].ends_with(after) &&
                                 lines[h].size() == before.size() + 2 + after.size()))
        ++h;
    if (h == lines.size()) return 0;
    const std::string count_text = lines[h].substr(before.size(), 2);
    const int rows = std::atoi(count_text.c_str());
    require(rows >= 1 && rows <= 25, "the listing counts 1 to 25 nodes", lines[h]);

    std::size_t header_end = h;
    while (header_end > 0 && lines[header_end - 1] != column + "             CC - AL CONDUCTOR")
        --header_end;
    require(header_end > 0, "the listing follows the header", stream.substr(0, 2000));
    bool non_negative = true;
    const std::size_t echoes = h - header_end;
    require(echoes == static_cast<std::size_t>(rows - 1), "the listing follows NN echo records",
            lines[h]);
    for (std::size_t e = header_end; e < h; ++e) {
        const std::string& echo = lines[e];
        require(echo.size() == column.size() + 20, "an echo record of two F10.5 fields", echo);
        non_negative = non_negative && echo.find_first_of("-*") == std::string::npos;
    }

    require(h + 3 + rows <= lines.size(), "the listing has NN + 1 rows", lines[h]);
    long double sum = 0;
    bool sum_known = true;
    for (int k = 1; k <= rows; ++k) {
        const std::string& row = lines[h + 2 + k];
        require(row.size() == column.size() + 45, "a row of the listing has its length", row);
        const std::string_view fields = std::string_view(row).substr(column.size());
        require(std::atoi(std::string(fields.substr(0, 10)).c_str()) == k &&
                    std::atoi(std::string(fields.substr(25, 5)).c_str()) == k - 1 &&
                    std::atoi(std::string(fields.substr(30, 5)).c_str()) == k &&
                    fields.substr(20, 5) == "     ",
                "a row numbers its node and insulator", row);
        const std::string_view voltage = fields.substr(35, 10);
        if (voltage.find('*') != std::string_view::npos) sum_known = false;
        sum += field_value(voltage);
        if (k == rows) require(fields.substr(10, 10) == "  1.000000", "the conductor is at 1", row);
    }
    const std::size_t after_rows = h + 3 + static_cast<std::size_t>(rows);
    require(on_console ? after_rows < lines.size() && lines[after_rows] == "..."
                       : after_rows == lines.size(),
            "the listing ends after its NN + 1 rows", stream.substr(0, 4000));
    if (non_negative) {
        require(sum_known, "with no negative capacitance every voltage is shown", lines[h]);
        require(std::fabs(sum - 1) <= 3e-5L, "the voltages add up to 1", stream.substr(0, 4000));
    }
    return rows;
}

void check_run(const Run& r, std::optional<std::string_view> data) {
    feature({1, static_cast<std::uint64_t>(r.status + 1)});
    require(r.status >= 0 && r.status <= 2, "a run ends with status 0, 1 or 2", r.err);
    std::size_t banners = 0;
    for (std::size_t p = r.out.find("SE EJECUTA"); p != std::string::npos;
         p = r.out.find("SE EJECUTA", p + 1))
        ++banners;
    std::size_t menus = 0;
    for (std::size_t p = r.out.find("Fija el tipo"); p != std::string::npos;
         p = r.out.find("Fija el tipo", p + 1))
        ++menus;
    feature({2, std::min<std::size_t>(banners, 16), std::min<std::size_t>(menus, 16)});

    if (r.status == 1) {
        int number = 0, line = 0;
        check_report(r.err, number, line);
        require(r.out.find(stop_text) == std::string::npos, "a run that reports does not stop",
                r.out);
        feature({3, static_cast<std::uint64_t>(number), static_cast<std::uint64_t>(line)});
        return;
    }

    // A stop: the close-down names the destination just before the stop text.
    const std::string tail = "\r\n" + std::string(stop_text);
    require(r.out.ends_with(tail), "a stop ends standard output", r.out);
    const std::size_t named = r.out.size() - tail.size() - 36;
    require(r.out.size() >= tail.size() + 48 && r.out.compare(named - 12, 12, "RESULTADOS: ") == 0,
            "the close-down names the results", r.out);
    const std::string_view held = std::string_view(r.out).substr(named, 36);
    const std::size_t first = held.find_first_not_of(' ');
    const std::string_view trimmed = held.substr(first, held.find_last_not_of(' ') - first + 1);
    const Destination destination = destination_of(trimmed);
    require(destination == Destination::error || r.err.empty(),
            "a stop leaves standard error empty", r.err);

    int rows = 0;
    switch (destination) {
        case Destination::file: {
            // The host name ends at a NUL byte.
            const std::string host(trimmed.substr(0, trimmed.find('\0')));
            std::error_code ec;
            const fs::path path = places().run / host;
            // The data file named as the results of a run that wrote nothing holds the input.
            if (!fs::is_regular_file(path, ec)) break;
            const std::string results = read_file(path);
            if (results != data) rows = check_listing(results, true, false);
            break;
        }
        case Destination::console: rows = check_listing(r.out, false, true); break;
        case Destination::printer: rows = check_listing(r.printer, false, false); break;
        case Destination::auxiliary: rows = check_listing(r.aux, false, false); break;
        case Destination::auxiliary_file: rows = check_listing(r.aux, true, false); break;
        case Destination::error: rows = check_listing(r.err, false, false); break;
        case Destination::none: break;
    }
    // Status 0 says that the table was written, 2 that the run stopped without it.
    require(r.status == 0 || rows == 0, "a stop without the table lists no row", r.out);
    require(r.status == 2 || rows > 0 || destination != Destination::console,
            "a stop with status 0 lists the table", r.out);
    feature({4, static_cast<std::uint64_t>(destination), static_cast<std::uint64_t>(rows)});
}

void clear_run_directory() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(places().run, ec))
        fs::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    require(fs::exists(places().executable), "plovek is built next to the harness",
            places().executable.string());
    remove_stale_work();
    std::atexit(remove_work);
    return 0;
}

// An input holds the answers, then optionally a line of only "====" followed by the bytes of
// the data file ENTRADA.DAT; without that line there is no data file. Every "/" of the answers
// becomes "_", so that a run only ever names files in its own directory.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view separator = "====\n";
    std::size_t split = input.starts_with(separator) ? 0 : input.find("\n====\n");
    if (split != 0 && split != std::string_view::npos) ++split;
    std::string answers(input.substr(0, split));
    std::replace(answers.begin(), answers.end(), '/', '_');

    std::optional<std::string_view> data_file;
    if (split != std::string_view::npos) data_file = input.substr(split + separator.size());

    clear_run_directory();
    write_file(places().answers, answers);
    if (data_file) write_file(places().run / "ENTRADA.DAT", *data_file);
    check_run(run_child(), data_file);
    return 0;
}
