// Run-time error reports, the source position, the program stop and the end of a run.
#include "recordio/report.h"

#include <charconv>
#include <string>

#include "recordio/platform.h"
#include "recordio/statement.h"
#include "recordio/units.h"

namespace recordio {
namespace {

bool reporting_flag = false;
SourcePosition position;

void write_out(platform::Handle h, std::string_view bytes) {
    platform::Reason why{};
    platform::write(h, reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<long>(bytes.size()), why);
}

}  // namespace

SourcePosition& source_position() { return position; }

void set_position(std::string_view unit, int line) {
    position.unit = unit;
    position.line = static_cast<std::int16_t>(line);
}

bool reporting() { return reporting_flag; }

void report(Failure f, StatementKind kind, std::string_view name) {
    reporting_flag = true;
    char digits[8];
    std::string text = "\r\n";
    if (position.line != 0) {
        auto end = std::to_chars(digits, digits + sizeof digits, position.line).ptr;
        text.append(position.unit).append("(").append(digits, end).append(") : ");
    }
    int number = error_number(f);
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append("run-time error F").append(digits, end).append(kind_text(kind));
    if (number >= 6100) text.append(name).append(")\r\n- ");
    text.append(failure_message(f)).append("\r\n");
    write_out(platform::standard_error, text);
    end_run(1);
}

void end_run(int status) {
    // Subtle: a failure while the units are closed after a stop is reported, and that report
    // ends the run again; the unit that failed is already out of the table, so the rest are
    // still closed.
    units::close_all();
    platform::exit(status);
}

void stop() {
    if (units::console_line_pending()) {
        Statement s(StatementKind::write, &units::lookup(units::console_unit, units::Direction::write));
        units::close(s, units::console_unit);
    }
    write_out(platform::standard_output, "Stop - Program terminated.\r\n");
    end_run(0);
}

}  // namespace recordio
