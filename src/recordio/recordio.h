// The record services as the program's routines see them: statements on numbered units and
// the console, each with its site; compiled formats, items, the reports and the program stop.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "recordio/format-compile.h"
#include "recordio/item.h"
#include "recordio/report.h"
#include "recordio/statement.h"
#include "recordio/text.h"
#include "recordio/units.h"

namespace recordio {

using units::console_unit;
using units::Use;

// Each statement names its site, which a report of its failure shows, and returns its status:
// 0 when it completes, the error number of a failure that the error return caught, or -1 for an
// end of file that an option caught. A failure that no option catches is reported and ends the
// run.
std::int16_t write(Site site, std::int32_t unit, FormatView format,
                   std::initializer_list<Item> items = {});
std::int16_t read(Site site, std::int32_t unit, FormatView format,
                  std::initializer_list<Item> items, Options options = {});
// Free-form statements: a record without a format.
std::int16_t write_list(Site site, std::int32_t unit, std::initializer_list<Item> items);
std::int16_t read_list(Site site, std::int32_t unit, std::initializer_list<Item> items,
                       Options options = {});

// Opening, closing and repositioning name no option: every failure ends the run.
void open(Site site, std::int32_t unit, std::string_view name, Use use = Use::any);
void close(Site site, std::int32_t unit);
void backspace(Site site, std::int32_t unit);

// Whether the console's input is a terminal, which can be read again after an end of input.
bool console_is_terminal();

// Reports a failure of the statement at `site` that names `name` (unless a report has begun,
// which ignores it) and ends the run with exit status 1. For failures of the routines above the
// record services, which give their own number, statement name and message.
[[noreturn]] void report(Site site, Reported what, std::string_view name);

// Ends the run: every unit is closed in slot order, then the console (what they hold is
// written; a failure is reported as a CLOSE at `site`), and the process exits.
[[noreturn]] void end_run(Site site, int status);

// The program stop: completes the console's pending line end, writes the stop text and ends
// the run with the exit status (0 for a run that did all it was asked).
[[noreturn]] void stop(Site site, int status);

}  // namespace recordio
