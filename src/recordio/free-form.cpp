// The free-form read, a character-by-character scan of values, and the free-form write layout.
#include "recordio/free-form.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "recordio/decimal.h"

namespace recordio {

namespace {

constexpr std::size_t value_capacity = 256;
constexpr std::int32_t repeat_limit = 32767;
constexpr int integer_width = 11;
constexpr int real_width = 15;

enum class Scan : std::uint8_t { plain, parenthesized, quoted };

constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_blank(int c) { return c == ' ' || c == '\t'; }

// The characters that belong to a plain value wherever they stand: all but those that separate,
// delimit or repeat values.
constexpr std::array<bool, 256> plain_value_characters = [] {
    std::array<bool, 256> table{};
    table.fill(true);
    for (unsigned char c : std::string_view(" \t,/()'*")) table[c] = false;
    return table;
}();
// Whether what get gave is a character of a plain value (a record's end is not).
constexpr bool is_plain_value_character(int c) {
    return c != RecordSource::end_of_record &&
           plain_value_characters[static_cast<unsigned char>(c)];
}

// The text of the current value. Characters past the buffer's end are counted out but not kept,
// so a value of any length is read to its end without overrunning the buffer.
class ValueText {
public:
    void clear() {
        size_ = 0;
        cut_off_ = false;
        rest_digits_ = true;
    }
    void add(int c) {
        if (size_ < chars_.size()) {
            chars_[size_++] = static_cast<char>(c);
        } else {
            cut_off_ = true;
            rest_digits_ = rest_digits_ && is_digit(c);
        }
    }
    bool empty() const { return size_ == 0; }
    bool cut_off() const { return cut_off_; }
    std::string_view view() const { return {chars_.data(), size_}; }

    // The text read as an integer. One that did not fit in the buffer is never taken as a
    // number: an optional sign and digits are out of range, anything else is not an integer.
    std::optional<Failure> to_integer(std::int32_t& value) const {
        if (cut_off_) {
            std::int32_t ignored = 0;
            bool kept_digits = convert_integer(view(), ignored) != Failure::invalid_integer;
            return kept_digits && rest_digits_ ? Failure::integer_overflow
                                               : Failure::invalid_integer;
        }
        return convert_integer(view(), value);
    }

private:
    std::array<char, value_capacity> chars_;
    std::size_t size_ = 0;
    bool cut_off_ = false;
    bool rest_digits_ = true;
};

// The state of one free-form read statement; none of it outlives the statement.
class FreeReader {
public:
    explicit FreeReader(RecordSource& source) : source_(source) {}

    bool read(std::span<const Item> items) {
        for (const Item& item : items) {
            for (int i = 0; i < item.count; ++i) {
                if (repeat_ > 0) {
                    --repeat_;
                } else if (separator_ == '/') {
                    return finish();
                } else if (!scan_value()) {
                    return false;
                }
                if (!assign(item, i)) return false;
            }
        }
        return finish();
    }

private:
    // The next read begins at the record after the one in which the last value ended; a value
    // ended by a line end has already moved on to it.
    bool finish() { return ended_by_line_end_ || source_.next_record(); }

    bool end_value(int separator) {
        separator_ = separator;
        return true;
    }

    // Subtle: a line end is passed over as soon as it is met, so ended_by_line_end_ means that
    // the following record has begun.
    bool end_value_at_line_end() {
        ended_by_line_end_ = true;
        return end_value(' ');
    }

    // Scans the next value into value_, scan_ and separator_, taking a repeat count into repeat_.
    bool scan_value() {
        value_.clear();
        scan_ = Scan::plain;
        count_given_ = false;
        ended_by_line_end_ = false;
        for (;;) {
            int c = 0;
            if (!source_.get(c)) return false;
            // Most characters are those of a plain value: the rest of their run is taken at once.
            if (scan_ == Scan::plain && is_plain_value_character(c)) {
                auto add = [this](int ch) { value_.add(ch); };
                add(c);
                source_.take_while(is_plain_value_character, add);
                continue;
            }
            if (c == RecordSource::end_of_record) {
                if (!source_.next_record()) return false;
                if (scan_ == Scan::plain && (count_given_ || !value_.empty())) {
                    return end_value_at_line_end();
                }
                continue;
            }
            if (scan_ == Scan::quoted) {
                if (c != '\'') {
                    value_.add(c);
                    continue;
                }
                int after = 0;
                if (!source_.get(after)) return false;
                if (after == '\'') {
                    value_.add('\'');
                    continue;
                }
                if (after == RecordSource::end_of_record) {
                    return source_.next_record() && end_value_at_line_end();
                }
                return end_value(after == '\t' ? ' ' : after);
            }
            bool first = value_.empty() && scan_ == Scan::plain;
            switch (c) {
            case ' ':
            case '\t':
                if (scan_ == Scan::parenthesized || (value_.empty() && !count_given_)) {
                    // Passed over with the blanks and tabs that follow.
                    source_.take_while(is_blank, [](int) {});
                    continue;
                }
                return end_value(' ');
            case ',':
                if (scan_ == Scan::parenthesized) break;
                if (value_.empty() && !count_given_ && separator_ == ' ') {
                    separator_ = ',';
                    continue;
                }
                return end_value(',');
            case '/':
                return end_value('/');
            case '(':
                if (!first) break;
                scan_ = Scan::parenthesized;
                continue;
            case ')':
                if (scan_ != Scan::parenthesized) break;
                return end_value(' ');
            case '\'':
                if (!first) break;
                scan_ = Scan::quoted;
                continue;
            case '*':
                if (!take_repeat_count()) return false;
                continue;
            default:
                break;
            }
            value_.add(c);
        }
    }

    // The value text so far is a repeat count; the value itself follows the asterisk.
    bool take_repeat_count() {
        if (count_given_) return source_.fail(Failure::multiple_repeat);
        std::int32_t count = 0;
        if (auto failure = value_.to_integer(count)) return source_.fail(*failure);
        if (count < 1) return source_.fail(Failure::repeat_not_positive);
        repeat_ = static_cast<std::int16_t>(std::min(count, repeat_limit) - 1);
        count_given_ = true;
        value_.clear();
        return true;
    }

    // Gives the current value to element i of item; an empty value leaves it unchanged.
    bool assign(const Item& item, int i) {
        if (value_.empty()) return true;
        if (item.cls == ItemClass::character) {
            std::string_view text = value_.view();
            std::size_t length = static_cast<std::size_t>(item.length);
            std::size_t taken = std::min(text.size(), length);
            std::copy_n(text.begin(), taken, item.chars(i));
            std::fill_n(item.chars(i) + taken, length - taken, ' ');
            return true;
        }
        if (scan_ != Scan::plain) return source_.fail(Failure::invalid_list_number);
        std::optional<Failure> failure;
        if (item.cls == ItemClass::real) {
            float value = 0.0f;
            failure = convert_real(value_.view(), value);
            if (!failure) item.real(i) = value;
        } else {
            std::int32_t value = 0;
            failure = value_.to_integer(value);
            if (!failure) item.integer(i) = value;
        }
        return failure ? source_.fail(*failure) : true;
    }

    RecordSource& source_;
    int separator_ = ',';
    std::int16_t repeat_ = 0;
    ValueText value_;
    Scan scan_ = Scan::plain;
    bool count_given_ = false;
    bool ended_by_line_end_ = false;
};

// Places text right-justified in a field of width columns; a longer text is placed whole.
bool put_right_justified(RecordSink& sink, std::string_view text, int width) {
    std::array<char, 32> blanks;
    blanks.fill(' ');
    std::size_t pad = text.size() < static_cast<std::size_t>(width) ? width - text.size() : 0;
    return sink.put({blanks.data(), pad}) && sink.put(text);
}

}  // namespace

bool read_free(RecordSource& source, std::span<const Item> items) {
    return FreeReader(source).read(items);
}

bool write_free(RecordSink& sink, std::span<const Item> items) {
    if (!sink.put(" ")) return false;
    for (const Item& item : items) {
        for (int i = 0; i < item.count; ++i) {
            std::array<char, 32> digits;
            char* end = digits.data();
            switch (item.cls) {
            case ItemClass::character:
                if (!sink.put({item.chars(i), static_cast<std::size_t>(item.length)})) return false;
                continue;
            case ItemClass::integer:
                end = std::to_chars(digits.data(), digits.data() + digits.size(), item.integer(i)).ptr;
                if (!put_right_justified(sink, {digits.data(), end}, integer_width)) return false;
                continue;
            case ItemClass::real:
                end = std::to_chars(digits.data(), digits.data() + digits.size(), item.real(i)).ptr;
                if (!put_right_justified(sink, {digits.data(), end}, real_width)) return false;
                continue;
            }
        }
    }
    return sink.end_record();
}

}  // namespace recordio
