// The statements of the record services, each borrowing its unit's connection for one call,
// and the ends of a run: the report of a failure, the program stop and the close of every unit.
#include "recordio/statement.h"

#include <span>
#include <string>

#include "recordio/formatted.h"
#include "recordio/free-form.h"
#include "recordio/recordio.h"

namespace recordio {

bool Statement::put(std::string_view chars) {
    return proceed(
        transfer::write_bytes(*connection_, chars.data(), static_cast<int>(chars.size())));
}
bool Statement::end_record() { return proceed(transfer::end_write_record(*connection_)); }

// The window lies in the connection's buffer, from its position on.
void Statement::close_window() {
    if (!next_) return;
    const char* buffer = reinterpret_cast<const char*>(connection_->buffer);
    connection_->position = static_cast<int>(next_ - buffer);
    next_ = end_ = nullptr;
}

bool Statement::refill() {
    close_window();
    int n = 0;
    if (!proceed(transfer::read_chars(*connection_, n))) return false;
    next_ = reinterpret_cast<const char*>(connection_->buffer + connection_->position);
    end_ = next_ + n;
    return true;
}

bool Statement::next_record() {
    close_window();
    return proceed(transfer::end_read_record(*connection_));
}

bool Statement::fail(Failure f) {
    close_window();
    if (reporting()) return false;
    int number = error_number(f);
    if (connection_) {
        connection_->last_status = static_cast<std::int16_t>(number);
        if (connection_->is_device()) transfer::discard_input_line(*connection_);
    }
    bool end_of_file = f == Failure::end_of_file;
    if (!options_.error_return && (!end_of_file || !options_.end_return))
        report(site_, {number, kind_name(kind_), failure_message(f)},
               kind_ == StatementKind::open || !connection_ ? name_ : connection_->name);
    status_ = static_cast<std::int16_t>(end_of_file ? -1 : number);
    return false;
}

namespace {

using units::Direction;

std::string_view trimmed(std::string_view s) {
    std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Unit numbers are 16 bits; a number outside them names no unit.
bool unit_number(Statement& s, std::int32_t unit, std::int16_t& narrow) {
    if (unit < -32768 || unit > 32767) return s.fail(Failure::unit_out_of_range);
    narrow = static_cast<std::int16_t>(unit);
    return true;
}

// Runs one statement: finds the unit's connection and applies the transfer to it.
template <typename Transfer>
std::int16_t run(Site site, StatementKind kind, std::int32_t unit, Direction d, Options options,
                 Transfer transfer) {
    Statement s(site, kind, nullptr, options);
    std::int16_t u = 0;
    if (unit_number(s, unit, u)) {
        s.set_connection(&units::lookup(u, d));
        transfer(s);
    }
    return s.status();
}

std::span<const Item> span_of(std::initializer_list<Item> items) {
    return {items.begin(), items.size()};
}

}  // namespace

std::int16_t write(Site site, std::int32_t unit, FormatView format,
                   std::initializer_list<Item> items) {
    return run(site, StatementKind::write, unit, Direction::write, {},
               [&](Statement& s) { return write_formatted(s, format, span_of(items)); });
}

std::int16_t read(Site site, std::int32_t unit, FormatView format,
                  std::initializer_list<Item> items, Options options) {
    return run(site, StatementKind::read, unit, Direction::read, options, [&](Statement& s) {
        return s.proceed(transfer::begin_read(*s.connection())) &&
               read_formatted(s, format, span_of(items));
    });
}

std::int16_t write_list(Site site, std::int32_t unit, std::initializer_list<Item> items) {
    return run(site, StatementKind::write, unit, Direction::write, {},
               [&](Statement& s) { return write_free(s, span_of(items)); });
}

std::int16_t read_list(Site site, std::int32_t unit, std::initializer_list<Item> items,
                       Options options) {
    return run(site, StatementKind::read, unit, Direction::read, options, [&](Statement& s) {
        return s.proceed(transfer::begin_read(*s.connection())) && read_free(s, span_of(items));
    });
}

void backspace(Site site, std::int32_t unit) {
    run(site, StatementKind::backspace, unit, Direction::read, {},
        [&](Statement& s) { return s.proceed(transfer::backspace(*s.connection())); });
}

namespace {

// A close that keeps a unit's replacement, or removes it when the run ends by a report.
void close_unit(Site site, std::int32_t unit, bool keep) {
    Statement s(site, StatementKind::close, nullptr);
    std::int16_t u = 0;
    if (!unit_number(s, unit, u)) return;
    if (const Connection* c = units::connected(u)) {
        // The unit's own connection is gone when the close ends: its report names it by name.
        const std::string name = c->name;
        Statement named(site, StatementKind::close, nullptr, {}, name);
        named.proceed(units::close(u, keep));
        return;
    }
    s.set_connection(&units::lookup(u, Direction::write));
    s.proceed(units::close(u, keep));
}

}  // namespace

void open(Site site, std::int32_t unit, std::string_view name, Use use) {
    std::string_view prepared = trimmed(name);
    Statement s(site, StatementKind::open, nullptr, {}, prepared);
    std::int16_t u = 0;
    if (unit_number(s, unit, u)) s.proceed(units::open(u, prepared, use));
}

void close(Site site, std::int32_t unit) { close_unit(site, unit, true); }

bool console_is_terminal() { return platform::is_terminal(platform::standard_input); }

void report(Site site, Reported what, std::string_view name) {
    write_report(site, what, name);
    end_run(site, 1);
}

void end_run(Site site, int status) {
    // Subtle: a failure while the units are closed after a stop is reported, and that report
    // ends the run again; the unit that failed is already out of the table, so the rest are
    // still closed.
    int slot = 1;
    std::int16_t unit = 0;
    while (units::next_connected(slot, unit)) close_unit(site, unit, status != 1);
    Connection& console = units::lookup(units::console_unit, Direction::write);
    Statement s(site, StatementKind::close, &console);
    s.proceed(transfer::flush(console));
    platform::exit(status);
}

void stop(Site site, int status) {
    if (units::console_line_pending()) {
        Connection& console = units::lookup(units::console_unit, Direction::write);
        Statement s(site, StatementKind::write, &console);
        s.proceed(units::close(units::console_unit));
    }
    static constexpr std::string_view text = "Stop - Program terminated.\r\n";
    platform::Reason why{};
    platform::write(platform::standard_output, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<long>(text.size()), why);
    end_run(site, status);
}

}  // namespace recordio
