// Record transfer over a connection: buffered file records, device records with first-column
// carriage control and a deferred line end, buffered reading with the end-of-file rules, and
// the step back over the record just read.
#include "recordio/connection.h"

#include <cstring>

#include "recordio/statement.h"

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

bool send(Statement& s, platform::Handle h, const unsigned char* bytes, int n) {
    platform::Reason why{};
    if (n == 0 || platform::write(h, bytes, n, why)) return true;
    return s.fail(write_failure(why));
}

// A file's buffered bytes go to the file, and a cut that waits for them is made after them.
bool write_file_buffer(Statement& s, Connection& c) {
    platform::Reason why{};
    if (c.flags & unwritten) {
        int n = c.position;
        c.flags &= ~unwritten;
        c.position = 0;
        c.last = -1;
        if (!platform::write(c.handle, c.buffer, n, why)) return s.fail(write_failure(why));
        c.file_offset += n;
        c.origin = c.file_offset;
    }
    if (!(c.flags & cut_pending)) return true;
    c.flags &= ~cut_pending;
    if (!platform::truncate(c.handle, c.file_offset, why)) return s.fail(write_failure(why));
    return true;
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
bool begin_file_output(Statement& s, Connection& c) {
    std::int64_t p = logical_position(c);
    if (p != c.file_offset && !platform::seek(c.handle, p)) return s.fail(Failure::write_refused);
    platform::Reason why{};
    if (c.access_mode == AccessMode::read && !platform::truncate(c.handle, p, why))
        return s.fail(write_failure(why));
    c.file_offset = c.origin = p;
    c.position = 0;
    c.last = -1;
    c.flags |= writing | cut_pending;
    return true;
}

// Subtle: the control character itself is never sent, and the control completes a pending
// line end in the same bytes.
bool send_carriage_control(Statement& s, Connection& c, unsigned char first) {
    static constexpr unsigned char double_space[] = {CR, LF, CR, LF};
    static constexpr unsigned char new_page[] = {CR, LF, FF, BS, blank, CR};
    static constexpr unsigned char overprint[] = {CR};
    bool pending = c.flags & writing;
    c.flags &= ~writing;
    const unsigned char* bytes;
    int n;
    switch (first) {
        case '0': bytes = double_space + (pending ? 0 : 2), n = pending ? 4 : 2; break;
        case '1': bytes = new_page, n = sizeof new_page; break;
        case '+': bytes = overprint, n = sizeof overprint; break;
        default: bytes = crlf, n = pending ? 2 : 0; break;
    }
    return send(s, c.output_handle(), bytes, n);
}

// Sends the device record built so far: its first piece goes after its carriage control.
bool send_device_piece(Statement& s, Connection& c) {
    int from = 0;
    if (!(c.flags & control_done)) {
        if (c.position == 0) return true;
        if (!send_carriage_control(s, c, c.buffer[0])) return false;
        c.flags |= control_done;
        from = 1;
    }
    int n = c.position - from;
    c.position = 0;
    c.flags &= ~unwritten;
    return send(s, c.output_handle(), c.buffer + from, n);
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
bool fill(Statement& s, Connection& c) {
    bool record_open = c.last >= 0 && c.buffer[c.last] != LF;
    c.origin = c.file_offset;
    c.position = 0;
    c.last = -1;
    int n = 0;
    bool ended = false;
    while (n < c.size) {
        platform::Reason why{};
        long r = platform::read(c.handle, c.buffer + n, c.size - n, why);
        if (r < 0) return s.fail(Failure::read_refused);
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
            return true;
        }
        c.flags |= end_seen;
        return s.fail(Failure::end_of_file);
    }
    if (c.is_device() && n == c.size && c.reads_character_device() &&
        !std::memchr(c.buffer, LF, static_cast<std::size_t>(n))) {
        drop_rest_of_typed_line(c);
        return s.fail(Failure::terminal_overflow);
    }
    if (ended && c.buffer[n - 1] != LF) c.buffer[n++] = LF;
    c.last = n - 1;
    return true;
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

bool write_bytes_through(Statement& s, Connection& c, const char* bytes, int n) {
    const bool device = c.is_device();
    if (device) {
        begin_device_record(c);
    } else if (!(c.flags & writing) && !begin_file_output(s, c)) {
        return false;
    }
    // A full buffer is sent when another byte comes: a device's as the piece of its record, a
    // file's to the file.
    while (n > 0) {
        if (c.position == c.size && !(device ? send_device_piece(s, c) : write_file_buffer(s, c)))
            return false;
        int room = c.size - c.position;
        int k = n < room ? n : room;
        std::memcpy(c.buffer + c.position, bytes, static_cast<std::size_t>(k));
        c.position += k;
        c.flags |= unwritten;
        bytes += k;
        n -= k;
    }
    return true;
}

bool end_write_record(Statement& s, Connection& c) {
    if (c.is_device()) {
        begin_device_record(c);
        // An empty record is sent as a record of one blank.
        if (c.position == 0 && !(c.flags & control_done)) {
            c.buffer[0] = blank;
            c.position = 1;
        }
        if (!send_device_piece(s, c)) return false;
        c.flags &= ~control_done;
        c.flags |= writing;
        return true;
    }
    return write_bytes(s, c, reinterpret_cast<const char*>(crlf), 2);
}

bool end_output_use(Statement& s, Connection& c) {
    if (c.is_device()) {
        c.flags &= ~writing;
        c.position = 0;
        c.last = -1;
        return send(s, c.output_handle(), crlf, 2);
    }
    if (!write_file_buffer(s, c)) return false;
    c.flags &= ~writing;
    return true;
}

// A device line that holds only the end-of-file mark (then LF or CR LF) is the end of file.
static bool is_end_of_file_line(const Connection& c) {
    int p = c.position;
    if (p > 0 && c.buffer[p - 1] != LF) return false;
    if (c.buffer[p] != eof_mark || p + 1 > c.last) return false;
    unsigned char next = c.buffer[p + 1];
    return next == LF || (next == CR && p + 2 <= c.last && c.buffer[p + 2] == LF);
}

bool ready_to_read(Statement& s, Connection& c) {
    if (c.position > c.last && !fill(s, c)) return false;
    if (c.is_device() && is_end_of_file_line(c)) {
        c.flags |= end_seen;
        return s.fail(Failure::end_of_file);
    }
    return true;
}

bool end_read_record(Statement& s, Connection& c) {
    if (c.is_device() && c.reads_character_device()) {
        c.position = c.last + 1;
    } else {
        for (;;) {
            if (c.position > c.last && !fill(s, c)) return false;
            const void* lf = std::memchr(c.buffer + c.position, LF,
                                         static_cast<std::size_t>(c.last - c.position + 1));
            if (lf) {
                c.position = static_cast<int>(static_cast<const unsigned char*>(lf) - c.buffer) + 1;
                break;
            }
            c.position = c.last + 1;
        }
    }
    if (c.is_device()) c.flags &= ~writing;
    return true;
}

void discard_input_line(Connection& c) {
    c.flags &= ~end_seen;
    if (c.last < 0 || c.position > c.last) return;
    const void* lf = std::memchr(c.buffer + c.position, LF,
                                 static_cast<std::size_t>(c.last - c.position + 1));
    c.position = lf ? static_cast<int>(static_cast<const unsigned char*>(lf) - c.buffer) + 1
                    : c.last + 1;
}

bool backspace(Statement& s, Connection& c) {
    if (c.is_device()) return s.fail(Failure::backspace_on_device);
    if (c.flags & writing) {
        if (!write_file_buffer(s, c)) return false;
        c.flags &= ~writing;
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
                return s.fail(Failure::read_refused);
            bytes = block;
        }
        if (const void* lf = memrchr(bytes, LF, static_cast<std::size_t>(i + 1 - from))) {
            target = from + (static_cast<const unsigned char*>(lf) - bytes) + 1;
            break;
        }
        i = from - 1;
    }
    if (c.last >= 0 && target >= c.origin && target <= c.origin + c.last) {
        c.position = static_cast<int>(target - c.origin);
        if (moved && !platform::seek(c.handle, c.file_offset)) return s.fail(Failure::read_refused);
        return true;
    }
    if (!platform::seek(c.handle, target)) return s.fail(Failure::read_refused);
    c.file_offset = c.origin = target;
    c.position = 0;
    c.last = -1;
    return true;
}

bool flush(Statement& s, Connection& c) {
    if (!(c.flags & writing)) return true;
    if (c.is_device()) {
        c.flags &= ~writing;
        return send(s, c.output_handle(), crlf, 2);
    }
    return write_file_buffer(s, c);
}

}  // namespace transfer
}  // namespace recordio
