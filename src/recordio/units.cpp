// The unit table, the console's connections, opening by name and closing.
#include "recordio/units.h"

#include <array>
#include <memory>

namespace recordio::units {
namespace {

// The table owns the connection through this plain pointer: open releases a new record into it and
// close takes the record back into a unique_ptr. A null pointer marks a free slot, whatever the
// number.
struct Slot {
    std::int16_t number = console_unit;
    Connection* connection = nullptr;
};

// The console's records: one shared record when both standard handles are character devices
// (its handle is switched to 0 for a read and to 1 for a write), two records otherwise.
struct Console {
    // Set on the first call of console(), which fills the records once; later calls return the
    // same two pointers.
    bool ready = false;
    Connection records[2];
    Connection* input = nullptr;
    Connection* output = nullptr;
};

std::array<Slot, slot_count> slots;
Console console_state;

Console& console() {
    Console& con = console_state;
    if (con.ready) return con;
    con.ready = true;
    for (Connection& c : con.records) {
        c.name = "CON";
        c.kind = Kind::device;
        c.size = device_buffer_size;
        c.console = true;
    }
    con.records[0].handle = platform::standard_input;
    con.records[1].handle = platform::standard_output;
    bool shared = platform::is_character_device(platform::standard_input) &&
                  platform::is_character_device(platform::standard_output);
    con.input = &con.records[0];
    con.output = shared ? &con.records[0] : &con.records[1];
    return con;
}

// With a shared record, each call sets the handle anew, so a reference obtained for reading points
// at standard output after a later call for writing. Ask again before each change of direction.
Connection& console_for(Direction d) {
    Console& con = console();
    Connection& c = d == Direction::read ? *con.input : *con.output;
    if (con.input == con.output)
        c.handle = d == Direction::read ? platform::standard_input : platform::standard_output;
    return c;
}

// Folds only the ASCII letters, independent of the locale; other characters compare as they are.
char lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

struct DeviceName {
    std::string_view name;
    platform::Handle handle;
};
// Both are negative, so the test for a handle of 0 or more in open separates the standing handles,
// used as they are, from the two names that need a handle of their own.
constexpr platform::Handle null_device = -2, auxiliary_file = -3;
constexpr DeviceName device_names[] = {
    {"CON", platform::standard_output}, {"USER", platform::standard_output},
    {"PRN", platform::printer},         {"COM1", platform::auxiliary},
    {"LPT1", platform::printer},        {"NUL", null_device},
    {"AUX", auxiliary_file},            {"ERR", platform::standard_error},
    {"LINE", platform::auxiliary},
};

// A name is a device when the part before its last "." is 3 or 4 characters long and is one of
// the table's names; the extension is then cut off.
const DeviceName* device_of(std::string_view name, std::string_view& base) {
    // "prn.txt" gives the base "prn", which matches PRN. "CON.A.B" gives "CON.A", 5 characters
    // long, and is taken as a file name.
    std::size_t dot = name.rfind('.');
    base = dot == std::string_view::npos ? name : name.substr(0, dot);
    if (base.size() != 3 && base.size() != 4) return nullptr;
    for (const DeviceName& d : device_names)
        if (same_name(base, d.name)) return &d;
    return nullptr;
}

// The connection is tested before the number because free slots carry console_unit as their
// number; a search for console_unit must not find one of them.
Slot* slot_of(std::int16_t unit) {
    for (std::size_t i = 1; i < slots.size(); ++i)
        if (slots[i].connection && slots[i].number == unit) return &slots[i];
    return nullptr;
}

Failure open_failure(platform::Reason why) {
    switch (why) {
        case platform::Reason::not_found: return Failure::not_found;
        case platform::Reason::exists: return Failure::already_exists;
        case platform::Reason::invalid: return Failure::share_not_installed;
        case platform::Reason::no_handle: return Failure::too_many_files;
        case platform::Reason::no_reader: return Failure::write_refused;
        default: return Failure::access_not_allowed;
    }
}

// Opens the host file: an existing one as it is, a new one created; read and write, else read
// only, else write only. A pipe or device is opened for its use alone, when that is known.
Outcome open_file(Connection& c, const std::string& host_name, bool must_exist, Use use) {
    const platform::Entry entry = platform::entry_of(host_name.c_str());
    platform::Reason why{};
    if (entry == platform::Entry::special && use != Use::any) {
        const bool input = use == Use::input;
        c.handle = input ? platform::open(host_name.c_str(), false, platform::Access::read_only, why)
                         : platform::open_for_writing_now(host_name.c_str(), why);
        c.access_mode = input ? AccessMode::read : AccessMode::write;
        if (c.handle < 0) return open_failure(why);
        return {};
    }
    // Creation needs a name that was missing at the look-up above; with must_exist, a missing name
    // goes on to fail in the attempts below.
    bool create = !must_exist && entry == platform::Entry::missing;
    if (entry == platform::Entry::regular) c.backing = Backing::existing;
    constexpr std::pair<platform::Access, AccessMode> attempts[] = {
        {platform::Access::read_write, AccessMode::read_write},
        {platform::Access::read_only, AccessMode::read},
        {platform::Access::write_only, AccessMode::write},
    };
    // A file that refuses writing fails the first attempt and is opened by the second with mode
    // read. When all three fail, the reason returned is that of the last, write-only attempt.
    for (auto [access, mode] : attempts) {
        c.handle = platform::open(host_name.c_str(), create, access, why);
        if (c.handle >= 0) {
            c.access_mode = mode;
            if (create) c.flags |= output_use;
            return {};
        }
    }
    return open_failure(why);
}

}  // namespace

// Always yields a connection: a unit without a slot, or one opened under a console name, falls
// through to the console's own record for the direction. Its pending output is therefore shared
// with unit console_unit.
Connection& lookup(std::int16_t unit, Direction direction) {
    if (unit != console_unit)
        if (Slot* slot = slot_of(unit); slot && !(slot->connection->flags & console_by_name))
            return *slot->connection;
    return console_for(direction);
}

Connection* connected(std::int16_t unit) {
    Slot* slot = slot_of(unit);
    return slot ? slot->connection : nullptr;
}

Outcome open(std::int16_t unit, std::string_view name, Use use) {
    constexpr std::size_t name_buffer = 80;
    if (name.size() > name_buffer) return Failure::not_found;
    std::string_view base;
    const DeviceName* device = device_of(name, base);
    // A device is stored without its extension, so "PRN" and "PRN.TXT" count as the same name in
    // the comparisons below.
    std::string_view stored = device ? base : name;

    const std::string host_name(name);
    // This check comes before the unit's present connection is closed, so a refusal leaves that
    // connection as it was. NUL is exempt by name and may be held by several units at once.
    for (std::size_t i = 1; i < slots.size(); ++i) {
        const Slot& other = slots[i];
        if (!other.connection || other.number == unit) continue;
        const Connection& o = *other.connection;
        if ((!same_name(o.name, "NUL") && same_name(o.name, stored)) ||
            (!device && o.kind == Kind::file &&
             platform::is_same_regular_file(host_name.c_str(), o.handle)))
            return Failure::already_connected;
    }
    // A unit that is connected keeps its connection when the name is the same; otherwise it is
    // closed first. Units 5 and 6 start connected to the console.
    Slot* current = slot_of(unit);
    std::string_view current_name;
    if (current)
        current_name = current->connection->name;
    else if (unit == 5 || unit == 6)
        current_name = "CON";
    if (!current_name.empty()) {
        // The existing connection stays untouched and `use` is ignored. From here on a failure
        // leaves the unit without its former connection, because close removes it even when its
        // flush fails.
        if (same_name(current_name, stored)) return {};
        if (Outcome o = close(unit)) return o;
    }

    auto c = std::make_unique<Connection>();
    c->name = std::string(stored);
    // These handles were not opened here. Kind::device also keeps close from closing them, so the
    // standard streams outlive the unit.
    if (device && device->handle >= 0) {
        c->kind = Kind::device;
        c->size = device_buffer_size;
        c->handle = device->handle;
        if (device->handle == platform::standard_output) c->flags |= console_by_name;
    } else if (device && device->handle == auxiliary_file) {
        platform::Reason why{};
        c->handle = platform::duplicate_auxiliary(why);
        if (c->handle < 0) return open_failure(why);
        c->backing = Backing::inherited;
    } else {
        // The null device must already exist: must_exist is true for it, so no file is created
        // under its name.
        const bool null = device != nullptr;
        if (Outcome o = open_file(*c, null ? platform::null_device_name() : host_name, null, use))
            return o;
    }
    for (std::size_t i = 1; i < slots.size(); ++i) {
        if (!slots[i].connection) {
            slots[i] = {unit, c.release()};
            return {};
        }
    }
    // No slot is free: a handle obtained above is closed here, since the record that holds it is
    // about to be destroyed.
    if (c->kind == Kind::file) platform::close(c->handle);
    return Failure::too_many_files;
}

Outcome close(std::int16_t unit, bool keep) {
    Slot* slot = unit == console_unit ? nullptr : slot_of(unit);
    if (!slot) {
        // Closing an unconnected unit succeeds and does nothing, except that the console unit and
        // units 5 and 6 flush the console's output.
        if (unit != console_unit && unit != 5 && unit != 6) return {};
        return transfer::flush(console_for(Direction::write));
    }
    // From here the record is destroyed on every return. The slot is emptied before the flush, so
    // a failed write still leaves the unit disconnected and its slot free.
    std::unique_ptr<Connection> c(slot->connection);
    for (std::size_t i = 1; i < slots.size(); ++i)
        if (slots[i].number == unit) slots[i] = {};
    // Such a record carries no output of its own, as lookup sends its statements to the console's
    // record, which is flushed instead.
    if (c->flags & console_by_name) return transfer::flush(console_for(Direction::write));
    Outcome written = transfer::flush(*c);
    if (c->backing == Backing::replacement) {
        platform::Reason why{};
        // A failed flush turns `keep` into false, so an incomplete replacement does not take the
        // old file's place. The flush's failure is the one returned; a failure here counts only
        // when the flush succeeded. The handle is still needed, hence the close afterwards.
        if (!platform::end_replacement(c->handle, keep && !written, why) && !written)
            written = why == platform::Reason::no_space ? Failure::no_space : Failure::write_refused;
    }
    if (c->kind == Kind::file) platform::close(c->handle);
    return written;
}

// `slot` stays on the slot found, not past it: the caller must close that unit or advance `slot`
// before calling again, or it gets the same unit. When nothing is found, `unit` is unchanged.
bool next_connected(int& slot, std::int16_t& unit) {
    for (; slot < slot_count; ++slot) {
        if (slot >= 1 && slots[static_cast<std::size_t>(slot)].connection) {
            unit = slots[static_cast<std::size_t>(slot)].number;
            return true;
        }
    }
    return false;
}

// Asking goes through console_for, so it also sets up the console on first use and turns a shared
// record to standard output.
bool console_line_pending() { return console_for(Direction::write).flags & line_end_pending; }

}  // namespace recordio::units
