// Record transfer over a connection: buffered file records, device records with first-column
// carriage control and a deferred line end, buffered reading with the end-of-file rules, and
// the step back over the record just read.
#include "recordio/connection.h"

#include <algorithm>
#include <cstring>

namespace recordio {

bool Connection::reads_character_device() const {
    return platform::is_character_device(console ? platform::standard_input : handle);
}

namespace transfer {
namespace {

constexpr unsigned char CR = 13, LF = 10, FF = 12, BS = 8, blank = 32, eof_mark = 26;
constexpr unsigned char crlf[] = {CR, LF};

Failure write_failure(platform::Reason why) {
    return why == platform::Reason::no_space ? Failure::no_space : Failure::write_refused;
}

Outcome send(platform::Handle h, const unsigned char* bytes, int n) {
    platform::Reason why{};
    if (n == 0 || platform::write(h, bytes, n, why)) return {};
    return write_failure(why);
}

// A file's buffered bytes go to the file, and a cut that waits for them is made after them.
Outcome write_file_buffer(Connection& c) {
    platform::Reason why{};
    if (c.flags & unwritten) {
        int n = c.position;
        c.flags &= ~unwritten;
        c.position = 0;
        c.last = -1;
        if (!platform::write(c.handle, c.buffer, n, why)) return write_failure(why);
        c.file_offset += n;
        c.origin = c.file_offset;
    }
    if (!(c.flags & cut_pending)) return {};
    c.flags &= ~cut_pending;
    if (!platform::truncate(c.handle, c.file_offset, why)) return write_failure(why);
    return {};
}

// The logical position of a file being read: the offset of the next byte the records hand out.
std::int64_t logical_position(const Connection& c) {
    std::int64_t p = c.origin + (c.last < 0 ? 0 : c.position);
    return p < c.file_offset ? p : c.file_offset;
}

// A file turns to output use: the first write after opening or after reading cuts the file at
// the logical position, so a rewritten file ends with the last record written.
// Subtle: the cut waits until the first bytes of the output go to the file and is made just
// after them, which leaves the same file. The host makes a file that is cut to nothing and then
// written go to disk at its close, a wait longer than the whole computation of a case. A file
// open for reading only is cut at once, so that its write fails here.
Outcome begin_file_output(Connection& c) {
    std::int64_t p = logical_position(c);
    c.position = 0;
    c.last = -1;
    if (c.backing == Backing::inherited) {
        c.flags |= output_use;
        return {};
    }
    // Output from the start of an existing file that may be written goes to a replacement,
    // which the close renames over it when every write has succeeded. Where none can be made
    // (a folder that may not be written), the file is rewritten in place.
    if (c.backing == Backing::existing && p == 0 && c.access_mode != AccessMode::read) {
        platform::Reason why{};
        const platform::Handle replacement =
            platform::begin_replacement(c.name.c_str(), c.handle, why);
        if (replacement >= 0) {
            platform::close(c.handle);
            c.handle = replacement;
            c.backing = Backing::replacement;
            c.file_offset = c.origin = 0;
            c.flags |= output_use;
            return {};
        }
    }
    if (p != c.file_offset && !platform::seek(c.handle, p)) return Failure::write_refused;
    platform::Reason why{};
    if (c.access_mode == AccessMode::read && !platform::truncate(c.handle, p, why))
        return write_failure(why);
    c.file_offset = c.origin = p;
    c.flags |= output_use | cut_pending;
    return {};
}

// Subtle: the control character itself is never sent, and the control completes a pending
// line end in the same bytes.
Outcome send_carriage_control(Connection& c, unsigned char first) {
    static constexpr unsigned char double_space[] = {CR, LF, CR, LF};
    static constexpr unsigned char new_page[] = {CR, LF, FF, BS, blank, CR};
    static constexpr unsigned char overprint[] = {CR};
    bool pending = c.flags & line_end_pending;
    c.flags &= ~line_end_pending;
    const unsigned char* bytes;
    int n;
    switch (first) {
        case '0': bytes = double_space + (pending ? 0 : 2), n = pending ? 4 : 2; break;
        case '1': bytes = new_page, n = sizeof new_page; break;
        case '+': bytes = overprint, n = sizeof overprint; break;
        default: bytes = crlf, n = pending ? 2 : 0; break;
    }
    return send(c.output_handle(), bytes, n);
}

// Sends the device record built so far: its first piece goes after its carriage control.
Outcome send_device_piece(Connection& c) {
    int from = 0;
    if (!(c.flags & control_done)) {
        if (c.position == 0) return {};
        if (Outcome o = send_carriage_control(c, c.buffer[0])) return o;
        c.flags |= control_done;
        from = 1;
    }
    int n = c.position - from;
    c.position = 0;
    c.flags &= ~unwritten;
    return send(c.output_handle(), c.buffer + from, n);
}

// Subtle: a typed line longer than the buffer is rejected whole. Its rest is still with the
// device (a read of a terminal gives at most one line), so it is read and dropped here, and the
// next read takes a new line.
void drop_rest_of_typed_line(const Connection& c) {
    unsigned char rest[device_buffer_size];
    for (;;) {
        platform::Reason why{};
        long r = platform::read(c.handle, rest, sizeof rest, why);
        if (r <= 0 || std::memchr(rest, LF, static_cast<std::size_t>(r))) return;
    }
}

// Fills the buffer from the host. A short read that is not the end of the data is followed by
// further reads until the buffer is full or holds an LF, so that a line written in pieces by a
// slow writer stays one record. The end of the data is a read of zero bytes.
Outcome fill(Connection& c) {
    bool record_open = c.last >= 0 && c.buffer[c.last] != LF;
    c.origin = c.file_offset;
    c.position = 0;
    c.last = -1;
    int n = 0;
    bool ended = false;
    while (n < c.size) {
        platform::Reason why{};
        long r = platform::read(c.handle, c.buffer + n, c.size - n, why);
        if (r < 0) return Failure::read_refused;
        if (r == 0) {
            ended = true;
            break;
        }
        c.file_offset += r;
        n += static_cast<int>(r);
        if (std::memchr(c.buffer + n - r, LF, static_cast<std::size_t>(r))) break;
    }
    while (n > 0 && (c.buffer[n - 1] == eof_mark || c.buffer[n - 1] == 0)) --n;
    if (n == 0) {
        // A last record without a line end that filled the previous buffer still ends here.
        if (ended && record_open) {
            c.buffer[0] = LF;
            c.last = 0;
            return {};
        }
        c.flags |= end_seen;
        return Failure::end_of_file;
    }
    if (c.is_device() && n == c.size && c.reads_character_device() &&
        !std::memchr(c.buffer, LF, static_cast<std::size_t>(n))) {
        drop_rest_of_typed_line(c);
        return Failure::terminal_overflow;
    }
    if (ended && c.buffer[n - 1] != LF) c.buffer[n++] = LF;
    c.last = n - 1;
    return {};
}

// Reads the bytes [from, from + n) of the file into out, for the search of a step back.
bool read_file_block(Connection& c, std::int64_t from, unsigned char* out, int n) {
    platform::Reason why{};
    if (!platform::seek(c.handle, from)) return false;
    int got = 0;
    while (got < n) {
        long r = platform::read(c.handle, out + got, n - got, why);
        if (r <= 0) return false;
        got += static_cast<int>(r);
    }
    return true;
}

// A device record begins in an empty buffer, whatever a read left there.
void begin_device_record(Connection& c) {
    if (c.flags & (unwritten | control_done)) return;
    c.position = 0;
    c.last = -1;
}

}  // namespace

Outcome write_bytes_through(Connection& c, const char* bytes, int n) {
    const bool device = c.is_device();
    if (device) {
        begin_device_record(c);
    } else if (!(c.flags & output_use)) {
        if (Outcome o = begin_file_output(c)) return o;
    }
    // A full buffer is sent when another byte comes: a device's as the piece of its record, a
    // file's to the file.
    while (n > 0) {
        if (c.position == c.size) {
            if (Outcome o = device ? send_device_piece(c) : write_file_buffer(c)) return o;
        }
        int room = c.size - c.position;
        int k = n < room ? n : room;
        std::memcpy(c.buffer + c.position, bytes, static_cast<std::size_t>(k));
        c.position += k;
        c.flags |= unwritten;
        bytes += k;
        n -= k;
    }
    return {};
}

Outcome end_write_record(Connection& c) {
    if (c.is_device()) {
        begin_device_record(c);
        // An empty record is sent as a record of one blank.
        if (c.position == 0 && !(c.flags & control_done)) {
            c.buffer[0] = blank;
            c.position = 1;
        }
        if (Outcome o = send_device_piece(c)) return o;
        c.flags &= ~control_done;
        c.flags |= line_end_pending;
        return {};
    }
    return write_bytes(c, reinterpret_cast<const char*>(crlf), 2);
}

Outcome end_output_use(Connection& c) {
    if (c.is_device()) {
        c.flags &= ~line_end_pending;
        c.position = 0;
        c.last = -1;
        return send(c.output_handle(), crlf, 2);
    }
    if (Outcome o = write_file_buffer(c)) return o;
    c.flags &= ~output_use;
    return {};
}

// A line typed at the console's terminal that ends in the end-of-file mark, just before its LF
// or CR LF, is the end of file (a line of the mark alone among them). Elsewhere the mark is an
// ordinary character, but for the trailing marks of a read, which fill drops.
static bool is_end_of_file_line(const Connection& c) {
    const int p = c.position;
    if (p > 0 && c.buffer[p - 1] != LF) return false;
    const unsigned char* line = c.buffer + p;
    const auto* lf = static_cast<const unsigned char*>(
        std::memchr(line, LF, static_cast<std::size_t>(c.last - p + 1)));
    if (!lf) return false;
    const auto* end = lf > line && lf[-1] == CR ? lf - 1 : lf;
    return end > line && end[-1] == eof_mark && c.console &&
           platform::is_terminal(platform::standard_input);
}

Outcome ready_to_read(Connection& c) {
    if (c.position > c.last) {
        if (Outcome o = fill(c)) return o;
    }
    if (c.is_device() && is_end_of_file_line(c)) {
        c.flags |= end_seen;
        return Failure::end_of_file;
    }
    return {};
}

Outcome end_read_record(Connection& c) {
    if (c.is_device() && c.reads_character_device()) {
        c.position = c.last + 1;
    } else {
        for (;;) {
            if (c.position > c.last) {
                if (Outcome o = fill(c)) return o;
            }
            const void* lf = std::memchr(c.buffer + c.position, LF,
                                         static_cast<std::size_t>(c.last - c.position + 1));
            if (lf) {
                c.position = static_cast<int>(static_cast<const unsigned char*>(lf) - c.buffer) + 1;
                break;
            }
            c.position = c.last + 1;
        }
    }
    if (c.is_device()) c.flags &= ~line_end_pending;
    return {};
}

void discard_input_line(Connection& c) {
    c.flags &= ~end_seen;
    if (c.last < 0 || c.position > c.last) return;
    const void* lf = std::memchr(c.buffer + c.position, LF,
                                 static_cast<std::size_t>(c.last - c.position + 1));
    c.position = lf ? static_cast<int>(static_cast<const unsigned char*>(lf) - c.buffer) + 1
                    : c.last + 1;
}

Outcome backspace(Connection& c) {
    if (c.is_device()) return Failure::backspace_on_device;
    if (c.flags & output_use) {
        if (Outcome o = write_file_buffer(c)) return o;
        c.flags &= ~output_use;
    }
    // Search back for the LF that ends the record before the one just read, starting with the
    // byte before that record's own LF: through the buffered bytes, then through blocks read from
    // the file below them.
    std::int64_t target = 0;
    unsigned char block[file_buffer_size];
    bool moved = false;
    for (std::int64_t i = logical_position(c) - 2; i >= 0;) {
        // The bytes from..i, searched from i down.
        std::int64_t from;
        const unsigned char* bytes;
        if (c.last >= 0 && i >= c.origin && i <= c.origin + c.last) {
            from = c.origin;
            bytes = c.buffer;
        } else {
            from = i + 1 > file_buffer_size ? i + 1 - file_buffer_size : 0;
            moved = true;
            if (!read_file_block(c, from, block, static_cast<int>(i + 1 - from)))
                return Failure::read_refused;
            bytes = block;
        }
        using Backwards = std::reverse_iterator<const unsigned char*>;
        const Backwards first(bytes + (i + 1 - from)), last(bytes);
        if (const auto lf = std::find(first, last, LF); lf != last) {
            target = from + (lf.base() - bytes);
            break;
        }
        i = from - 1;
    }
    if (c.last >= 0 && target >= c.origin && target <= c.origin + c.last) {
        c.position = static_cast<int>(target - c.origin);
        if (moved && !platform::seek(c.handle, c.file_offset)) return Failure::read_refused;
        return {};
    }
    if (!platform::seek(c.handle, target)) return Failure::read_refused;
    c.file_offset = c.origin = target;
    c.position = 0;
    c.last = -1;
    return {};
}

Outcome flush(Connection& c) {
    if (c.is_device()) {
        if (!(c.flags & line_end_pending)) return {};
        c.flags &= ~line_end_pending;
        return send(c.output_handle(), crlf, 2);
    }
    if (!(c.flags & output_use)) return {};
    return write_file_buffer(c);
}

}  // namespace transfer
}  // namespace recordio
