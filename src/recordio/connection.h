// A connection record: one unit's link to a file or a character device, with its buffer, and
// the record transfer over it (file records with CR LF, device records with carriage control,
// reading with the end-of-file rules, and the step back over the record just read).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "recordio/failures.h"
#include "recordio/platform.h"

namespace recordio {

enum class Kind : std::uint8_t { file = 3, device = 8 };

// Flag bits of a connection.
enum Flag : std::uint8_t {
    unwritten = 0x01,        // the buffer holds bytes not yet written
    control_done = 0x02,     // carriage control of the current device record already sent
    // One bit, two facts, told apart by the kind of the connection:
    output_use = 0x08,        // file: the buffer is in output use
    line_end_pending = 0x08,  // device: the line end of the last record is still to be sent
    end_seen = 0x20,         // end of file seen
    console_by_name = 0x40,  // opened by name on the console ("CON", "USER")
    cut_pending = 0x80,      // file: the cut of a rewrite waits for the first bytes written
};

enum class AccessMode : std::uint8_t { read = 1, read_write = 2, write = 3 };

// What the handle of a file connection is.
enum class Backing : std::uint8_t {
    opened,       // the file the name reaches, or the file the opening created
    existing,     // an existing regular file, which output from its start replaces whole
    replacement,  // the file written in the stead of an existing one, renamed over it at the close
    inherited,    // the auxiliary handle as the program inherited it: never cut or repositioned
};

inline constexpr int file_buffer_size = 1024;
inline constexpr int device_buffer_size = 132;

struct Connection {
    std::string name;  // as opened, trimmed; a device's name without its extension
    platform::Handle handle = -1;
    Kind kind = Kind::file;
    std::uint8_t flags = 0;
    //   buffer:  [0 ........ position ........ last] ... size
    //             read: bytes up to last are valid; position is the next to hand out
    //             write: bytes before position wait to be written
    unsigned char buffer[file_buffer_size] = {};
    int position = 0;
    int last = -1;
    int size = file_buffer_size;
    // Offset in the file just past the bytes last transferred, and the offset of buffer[0]
    // while reading (the two differ by the bytes read, which need not all be in the buffer:
    // a dropped end-of-file mark, or an LF added after a last line without one).
    std::int64_t file_offset = 0;
    std::int64_t origin = 0;
    AccessMode access_mode = AccessMode::read_write;
    Backing backing = Backing::opened;
    std::int16_t last_status = 0;
    bool console = false;  // one of the console's own records

    bool is_device() const { return kind == Kind::device; }
    // Where the console's carriage control and line ends go: always standard output.
    platform::Handle output_handle() const { return console ? platform::standard_output : handle; }
    // Whether a read takes typed lines from a terminal-like device (a full line or nothing).
    bool reads_character_device() const;
};

// What a transfer leaves to its statement: nothing when it is done, else the failure it met,
// which the statement raises. A transfer stops at its first failure.
using Outcome = std::optional<Failure>;

// Record transfer over one connection.
namespace transfer {

// The whole of write_bytes, for the cases that its inline part leaves to it.
Outcome write_bytes_through(Connection& c, const char* bytes, int n);
Outcome end_write_record(Connection& c);
// Ends the output use of a connection that a read takes up: a device sends its pending line
// end and begins an empty buffer, a file writes what its buffer holds.
Outcome end_output_use(Connection& c);
inline Outcome begin_read(Connection& c) {
    if (!(c.flags & output_use)) return {};
    return end_output_use(c);
}
// Makes the buffer hold the next bytes to read, filling it when none are left; on a device, a
// line that marks the end of file fails here.
Outcome ready_to_read(Connection& c);
// The bytes that the buffer holds from c.position on, readied first: n of them, at least one.
// The reader moves c.position past those it takes, never past a CR or LF. A file whose buffer
// still holds bytes needs no readying: that common case is inline.
inline Outcome read_chars(Connection& c, int& n) {
    if (c.position > c.last || c.is_device()) {
        if (Outcome o = ready_to_read(c)) return o;
    }
    n = c.last + 1 - c.position;
    return {};
}
Outcome end_read_record(Connection& c);
Outcome backspace(Connection& c);
// Writes what a file's buffer holds, or completes a device's pending line end.
Outcome flush(Connection& c);
// After a failure on a device: forget the end of file and the rest of the buffered line.
void discard_input_line(Connection& c);

// The common case of a write, inline: bytes that fit the buffer of a record already begun (a
// file already in output use, a device record that holds bytes or had its carriage control).
inline Outcome write_bytes(Connection& c, const char* bytes, int n) {
    const bool begun = c.is_device() ? (c.flags & (unwritten | control_done)) != 0
                                     : (c.flags & output_use) != 0;
    if (!begun || n <= 0 || n > c.size - c.position) return write_bytes_through(c, bytes, n);
    std::memcpy(c.buffer + c.position, bytes, static_cast<std::size_t>(n));
    c.position += n;
    c.flags |= unwritten;
    return {};
}

}  // namespace transfer
}  // namespace recordio
