// The unit table: numbered units and their connections, the console's own connections,
// opening by name (with the device names), closing, and the close of every unit at the end.
#pragma once

#include <cstdint>
#include <string_view>

#include "recordio/connection.h"

namespace recordio {
class Statement;

namespace units {

// The console unit `*`; also the number of a free slot.
inline constexpr std::int16_t console_unit = -32768;
inline constexpr int slot_count = 21;  // slot 0 is the console's, 1 to 20 hold user units

enum class Direction : std::uint8_t { read, write };

// The connection that a statement on the unit uses.
Connection& lookup(std::int16_t unit, Direction direction);
// The connection record that the unit was opened with, if any (the console's otherwise).
Connection* connected(std::int16_t unit);

// Connects the unit to the named file or device; failures are raised through the statement.
bool open(Statement& s, std::int16_t unit, std::string_view name);
// Disconnects the unit, writing what its connection still holds.
bool close(Statement& s, std::int16_t unit);
// Closes the units in slot order, then the console. Failures are reported as a CLOSE.
void close_all();

// Whether the console's output waits for its line end.
bool console_line_pending();

}  // namespace units
}  // namespace recordio
