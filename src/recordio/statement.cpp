// The statements of the record services: each borrows its unit's connection for one call.
#include "recordio/statement.h"

#include <span>

#include "recordio/formatted.h"
#include "recordio/free-form.h"
#include "recordio/recordio.h"

namespace recordio {

bool Statement::put(std::string_view chars) {
    return transfer::write_bytes(*this, *connection_, chars.data(), static_cast<int>(chars.size()));
}
bool Statement::end_record() { return transfer::end_write_record(*this, *connection_); }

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
    if (!transfer::read_chars(*this, *connection_, n)) return false;
    next_ = reinterpret_cast<const char*>(connection_->buffer + connection_->position);
    end_ = next_ + n;
    return true;
}

bool Statement::next_record() {
    close_window();
    return transfer::end_read_record(*this, *connection_);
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
        report(f, kind_,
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
std::int16_t run(StatementKind kind, std::int32_t unit, Direction d, Options options,
                 Transfer transfer) {
    Statement s(kind, nullptr, options);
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

std::int16_t write(std::int32_t unit, FormatView format, std::initializer_list<Item> items) {
    return run(StatementKind::write, unit, Direction::write, {},
               [&](Statement& s) { return write_formatted(s, format, span_of(items)); });
}

std::int16_t read(std::int32_t unit, FormatView format, std::initializer_list<Item> items,
                  Options options) {
    return run(StatementKind::read, unit, Direction::read, options, [&](Statement& s) {
        return transfer::begin_read(s, *s.connection()) &&
               read_formatted(s, format, span_of(items));
    });
}

std::int16_t write_list(std::int32_t unit, std::initializer_list<Item> items) {
    return run(StatementKind::write, unit, Direction::write, {},
               [&](Statement& s) { return write_free(s, span_of(items)); });
}

std::int16_t read_list(std::int32_t unit, std::initializer_list<Item> items, Options options) {
    return run(StatementKind::read, unit, Direction::read, options, [&](Statement& s) {
        return transfer::begin_read(s, *s.connection()) && read_free(s, span_of(items));
    });
}

void backspace(std::int32_t unit) {
    run(StatementKind::backspace, unit, Direction::read, {},
        [&](Statement& s) { return transfer::backspace(s, *s.connection()); });
}

void open(std::int32_t unit, std::string_view name) {
    std::string_view prepared = trimmed(name);
    Statement s(StatementKind::open, nullptr, {}, prepared);
    std::int16_t u = 0;
    if (unit_number(s, unit, u)) units::open(s, u, prepared);
}

void close(std::int32_t unit) {
    Statement s(StatementKind::close, nullptr);
    std::int16_t u = 0;
    if (!unit_number(s, unit, u)) return;
    Connection* c = units::connected(u);
    s.set_connection(c ? c : &units::lookup(u, Direction::write));
    units::close(s, u);
}

bool console_is_terminal() { return platform::is_terminal(platform::standard_input); }

}  // namespace recordio
