// Run-time error reports, the current source position, the program stop and the end of a run.
#pragma once

#include <cstdint>
#include <string_view>

#include "recordio/failures.h"

namespace recordio {

// The current source position: set by the routines as they run, shown by every report.
struct SourcePosition {
    std::string_view unit;
    std::int16_t line = 0;
};
SourcePosition& source_position();
void set_position(std::string_view unit, int line);

// Set when a report begins; from then on every failure is ignored.
bool reporting();

// Writes the report of a failure of a statement of the given kind, naming the file or device,
// and ends the run with exit status 1.
[[noreturn]] void report(Failure f, StatementKind kind, std::string_view name);

// Ends the run: every unit is closed (what they hold is written), then the process exits.
[[noreturn]] void end_run(int status);

// The program stop: completes the console's pending line end, writes the stop text and ends
// the run with exit status 0.
[[noreturn]] void stop();

}  // namespace recordio
