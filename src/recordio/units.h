// The unit table: numbered units and their connections, the console's own connections,
// opening by name (with the device names), closing, and the close of every unit at the end.
#pragma once

#include <cstdint>
#include <string_view>

#include "recordio/connection.h"

namespace recordio::units {

// The console unit `*`; also the number of a free slot.
inline constexpr std::int16_t console_unit = -32768;
inline constexpr int slot_count = 21;  // slot 0 is the console's, 1 to 20 hold user units

enum class Direction : std::uint8_t { read, write };

// How an opening will be used. A pipe or device is opened only for that use: a pipe opened
// for reading and writing would never see the end of its data, and one opened for writing
// waits for its reader. Files are opened for reading and writing whatever the use.
enum class Use : std::uint8_t { any, input, output };

// The connection that a statement on the unit uses.
Connection& lookup(std::int16_t unit, Direction direction);
// The connection record that the unit was opened with, if any (the console's otherwise).
Connection* connected(std::int16_t unit);

// Connects the unit to the named file or device. A name that reaches the file of another unit,
// whatever the name, is already connected.
Outcome open(std::int16_t unit, std::string_view name, Use use = Use::any);
// Disconnects the unit, writing what its connection still holds. A replacement is renamed over
// the file it replaces when `keep` and every write succeeded, else removed. The connection is
// gone on return, whatever the outcome.
Outcome close(std::int16_t unit, bool keep = true);
// The unit in the first slot, from `from` on, that holds a connection: the next one to close
// when every unit is closed in slot order. False when no slot from there on holds one.
bool next_connected(int& slot, std::int16_t& unit);

// Whether the console's output waits for its line end.
bool console_line_pending();

}  // namespace recordio::units
