// The format compiler: turns a format written in its readable notation, such as
// "(' ', 2F10.5)", into its compiled bytes while the program is compiled.
//
// Notation: the items stand between parentheses, separated by commas; a record break '/' needs
// no comma on either side. Blanks between items are ignored. Items:
//   'text'  literal text; a doubled apostrophe inside stands for one apostrophe
//   [r]A    text of the variable's length;  [r]Aw  text in w columns
//   [r]Iw   integer;  [r]Iw.m  integer with at least m digits
//   [r]Fw.d real with d digits after the point
//   nX      n columns skipped
//   /       record break
// Counts and widths are 1 to max_parameter; d and m may be 0.
//
// Use: `constexpr auto echo_fmt = recordio::format<"(' ', 2F10.5)">;`. A notation that does not
// compile is a compile error naming the fault (a call of a function in format_diagnostic).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recordio/format-code.h"

namespace recordio {

enum class FormatError : std::uint8_t {
    none,
    missing_open_parenthesis,
    missing_close_parenthesis,
    text_after_close,
    unclosed_literal,
    missing_comma,
    empty_item,
    nested_group,
    unknown_descriptor,
    count_not_allowed,
    missing_count,
    zero_count,
    missing_width,
    zero_width,
    missing_digits,
    number_too_large,
    format_too_long,
};

// The outcome of a compilation: the compiled size, or the first fault and where it was found.
struct FormatCheck {
    FormatError error = FormatError::none;
    std::size_t position = 0;
    std::size_t size = 0;
};

namespace format_compiler {

// Collects the compiled bytes; with no output it only counts them.
struct Emitter {
    std::uint8_t* out = nullptr;
    std::size_t size = 0;

    constexpr void byte(std::uint8_t b) {
        if (out) out[size] = b;
        ++size;
    }
    constexpr void parameter(std::int32_t v) {
        if (v >= 0 && v < long_parameter) {
            byte(static_cast<std::uint8_t>(v));
            return;
        }
        byte(long_parameter);
        const auto u = static_cast<std::uint32_t>(v);
        for (int s = 0; s < 4; ++s) byte(static_cast<std::uint8_t>(u >> (8 * s)));
    }
};

class Parser {
public:
    constexpr Parser(std::string_view text, std::uint8_t* out) : text_(text), emit_{out, 0} {}

    constexpr FormatCheck run() {
        skip_blanks();
        if (!at('(')) return fault(FormatError::missing_open_parenthesis);
        ++pos_;
        enum class Last { open, item, comma, slash } last = Last::open;
        for (;;) {
            skip_blanks();
            if (pos_ == text_.size()) return fault(FormatError::missing_close_parenthesis);
            const char c = text_[pos_];
            if (c == ')') {
                if (last == Last::comma) return fault(FormatError::empty_item);
                ++pos_;
                break;
            }
            if (c == ',') {
                if (last == Last::open || last == Last::comma)
                    return fault(FormatError::empty_item);
                last = Last::comma;
                ++pos_;
                continue;
            }
            if (c == '/') {
                emit_.byte(code_byte(FormatCode::record_break, false, 0));
                last = Last::slash;
                ++pos_;
                continue;
            }
            if (last == Last::item) return fault(FormatError::missing_comma);
            if (FormatError e = item(); e != FormatError::none) return fault(e);
            last = Last::item;
        }
        skip_blanks();
        if (pos_ != text_.size()) return fault(FormatError::text_after_close);
        // Reversion resumes at the first item: the back offset is the offset's own position.
        const std::size_t offset_position = emit_.size + 1;
        if (offset_position > 0xFFFF) return fault(FormatError::format_too_long);
        emit_.byte(code_byte(FormatCode::end, false, 0));
        emit_.byte(static_cast<std::uint8_t>(offset_position & 0xFF));
        emit_.byte(static_cast<std::uint8_t>(offset_position >> 8));
        return {FormatError::none, pos_, emit_.size};
    }

private:
    std::string_view text_;
    Emitter emit_;
    std::size_t pos_ = 0;

    constexpr bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    constexpr bool at_digit() const {
        return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9';
    }
    constexpr void skip_blanks() {
        while (at(' ')) ++pos_;
    }
    constexpr FormatCheck fault(FormatError e) const { return {e, pos_, 0}; }

    // Reads an unsigned number at pos_; the caller has seen a digit there.
    constexpr FormatError number(std::int32_t& value) {
        value = 0;
        while (at_digit()) {
            value = value * 10 + (text_[pos_] - '0');
            if (value > max_parameter) return FormatError::number_too_large;
            ++pos_;
        }
        return FormatError::none;
    }

    constexpr FormatError item() {
        if (at('\'')) return literal();
        if (at('(')) return FormatError::nested_group;
        std::int32_t count = 0;
        const bool counted = at_digit();
        if (counted) {
            if (FormatError e = number(count); e != FormatError::none) return e;
            if (count == 0) return FormatError::zero_count;
            if (at('(')) return FormatError::nested_group;
        }
        if (pos_ == text_.size()) return FormatError::unknown_descriptor;
        const char letter = text_[pos_++];
        switch (letter) {
            case 'X':
                if (!counted) return FormatError::missing_count;
                emit_.byte(code_byte(FormatCode::column_skip, false, 1));
                emit_.parameter(count);
                return FormatError::none;
            case 'A':
            case 'I':
            case 'F': return data(letter, counted, count);
            case '\'':
            case '/': --pos_; return FormatError::count_not_allowed;
            default: --pos_; return FormatError::unknown_descriptor;
        }
    }

    constexpr FormatError data(char letter, bool counted, std::int32_t count) {
        std::int32_t w = 0;
        std::int32_t second = 0;
        int further = 0;
        if (at_digit()) {
            if (FormatError e = number(w); e != FormatError::none) return e;
            if (w == 0) return FormatError::zero_width;
            further = 1;
        } else if (letter != 'A') {
            return FormatError::missing_width;
        }
        if (letter != 'A' && at('.')) {
            ++pos_;
            if (!at_digit()) return FormatError::missing_digits;
            if (FormatError e = number(second); e != FormatError::none) return e;
            further = 2;
        } else if (letter == 'F') {
            return FormatError::missing_digits;
        }
        const FormatCode code = letter == 'A'   ? FormatCode::a
                                : letter == 'I' ? FormatCode::i
                                                : FormatCode::f;
        emit_.byte(code_byte(code, counted, further));
        if (counted) emit_.parameter(count);
        if (further >= 1) emit_.parameter(w);
        if (further == 2) emit_.parameter(second);
        return FormatError::none;
    }

    // A literal's length is stored before its text, so the text is scanned twice: once to
    // measure it, once to store it with each doubled apostrophe made one.
    constexpr FormatError literal() {
        const std::size_t open = ++pos_;
        std::int32_t length = 0;
        for (;;) {
            if (pos_ == text_.size()) {
                pos_ = open - 1;
                return FormatError::unclosed_literal;
            }
            if (text_[pos_] == '\'') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                    pos_ += 2;
                    ++length;
                    continue;
                }
                break;
            }
            ++pos_;
            ++length;
        }
        if (static_cast<std::size_t>(length) >= max_format_size)
            return FormatError::format_too_long;
        const std::size_t close = pos_;
        emit_.byte(code_byte(FormatCode::literal, true, 0));
        emit_.parameter(length);
        for (std::size_t p = open; p < close; ++p) {
            emit_.byte(static_cast<std::uint8_t>(text_[p]));
            if (text_[p] == '\'') ++p;
        }
        ++pos_;
        return FormatError::none;
    }
};

}  // namespace format_compiler

// Compiles the notation into out (which must hold the compiled size), or with out null only
// measures it. Usable at compile time, so tests can check faults with static_assert.
constexpr FormatCheck compile_notation(std::string_view notation, std::uint8_t* out = nullptr) {
    return format_compiler::Parser(notation, out).run();
}

// Each fault of a notation has its own function, so the compile error names the fault. They are
// not constexpr on purpose: calling one while a format is compiled stops the compilation.
namespace format_diagnostic {
inline void missing_open_parenthesis() {}
inline void missing_close_parenthesis() {}
inline void text_after_close_parenthesis() {}
inline void unclosed_literal() {}
inline void missing_comma_between_items() {}
inline void empty_item() {}
inline void groups_are_not_supported() {}
inline void unknown_descriptor() {}
inline void count_not_allowed_here() {}
inline void column_skip_needs_a_count() {}
inline void count_must_be_positive() {}
inline void descriptor_needs_a_width() {}
inline void width_must_be_positive() {}
inline void missing_digit_count() {}
inline void number_too_large() {}
inline void format_too_long() {}
}  // namespace format_diagnostic

consteval void diagnose(FormatError e) {
    using namespace format_diagnostic;
    switch (e) {
        case FormatError::none: return;
        case FormatError::missing_open_parenthesis: missing_open_parenthesis(); return;
        case FormatError::missing_close_parenthesis: missing_close_parenthesis(); return;
        case FormatError::text_after_close: text_after_close_parenthesis(); return;
        case FormatError::unclosed_literal: unclosed_literal(); return;
        case FormatError::missing_comma: missing_comma_between_items(); return;
        case FormatError::empty_item: empty_item(); return;
        case FormatError::nested_group: groups_are_not_supported(); return;
        case FormatError::unknown_descriptor: unknown_descriptor(); return;
        case FormatError::count_not_allowed: count_not_allowed_here(); return;
        case FormatError::missing_count: column_skip_needs_a_count(); return;
        case FormatError::zero_count: count_must_be_positive(); return;
        case FormatError::missing_width: descriptor_needs_a_width(); return;
        case FormatError::zero_width: width_must_be_positive(); return;
        case FormatError::missing_digits: missing_digit_count(); return;
        case FormatError::number_too_large: number_too_large(); return;
        case FormatError::format_too_long: format_too_long(); return;
    }
}

// The notation as a template argument: a string literal without its terminating NUL.
template <std::size_t N>
struct FixedString {
    char chars[N]{};

    consteval FixedString(const char (&s)[N]) {
        for (std::size_t k = 0; k < N; ++k) chars[k] = s[k];
    }
    constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <std::size_t N, std::size_t M>
struct CompiledFormat {
    std::array<std::uint8_t, N> bytes{};
    std::array<FormatItem, M> items{};

    constexpr FormatView view() const { return {bytes.data(), N, items.data()}; }
    constexpr operator FormatView() const { return view(); }
};

template <FixedString S>
consteval std::size_t compiled_size() {
    const FormatCheck check = compile_notation(S.view());
    diagnose(check.error);
    return check.size;
}

template <FixedString S>
consteval std::array<std::uint8_t, compiled_size<S>()> compiled_bytes() {
    std::array<std::uint8_t, compiled_size<S>()> bytes{};
    compile_notation(S.view(), bytes.data());
    return bytes;
}

template <FixedString S>
consteval std::size_t compiled_item_count() {
    const auto bytes = compiled_bytes<S>();
    const std::size_t count = decode_items(bytes.data(), bytes.size());
    if (count == 0) throw "compiled bytes that do not decode";
    return count;
}

template <FixedString S>
consteval CompiledFormat<compiled_size<S>(), compiled_item_count<S>()> compile_format() {
    CompiledFormat<compiled_size<S>(), compiled_item_count<S>()> f{};
    f.bytes = compiled_bytes<S>();
    decode_items(f.bytes.data(), f.bytes.size(), f.items.data());
    return f;
}

template <FixedString S>
inline constexpr CompiledFormat<compiled_size<S>(), compiled_item_count<S>()> format =
    compile_format<S>();

}  // namespace recordio
