// The record services as the program's routines see them: statements on numbered units and
// the console, compiled formats, items, the source position and the program stop.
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

// Each statement returns its status: 0 when it completes, the error number of a failure that
// the error return caught, or -1 for an end of file that an option caught. A failure that no
// option catches is reported and ends the run.
std::int16_t write(std::int32_t unit, FormatView format, std::initializer_list<Item> items = {});
std::int16_t read(std::int32_t unit, FormatView format, std::initializer_list<Item> items,
                  Options options = {});
// Free-form statements: a record without a format.
std::int16_t write_list(std::int32_t unit, std::initializer_list<Item> items);
std::int16_t read_list(std::int32_t unit, std::initializer_list<Item> items, Options options = {});

// Opening, closing and repositioning name no option: every failure ends the run.
void open(std::int32_t unit, std::string_view name);
void close(std::int32_t unit);
void backspace(std::int32_t unit);

// Whether the console's input is a terminal, which can be read again after an end of input.
bool console_is_terminal();

}  // namespace recordio
