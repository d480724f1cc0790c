// Output editing of integers, reals and texts, and the placing of fields in a record.
#include "recordio/edit-output.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace recordio {

std::size_t edit_integer(char* out, std::int32_t v, int m) {
    char* p = out;
    const std::uint32_t magnitude =
        v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    if (v < 0) *p++ = '-';
    char digits[10];
    int count = 0;
    if (magnitude != 0)
        count = static_cast<int>(std::to_chars(digits, digits + 10, magnitude).ptr - digits);
    for (int k = count; k < m; ++k) *p++ = '0';
    std::memcpy(p, digits, static_cast<std::size_t>(count));
    return static_cast<std::size_t>(p + count - out);
}

namespace {

// v as 0.d1d2...d16 x 10^exponent with d1 not zero, from the exact double value of v rounded to
// 16 significant digits (to nearest, ties to even). Zero is all zeros with exponent 0.
struct Expansion {
    char digits[16];
    int exponent;
};

Expansion expand(float v) {
    Expansion x{};
    std::memset(x.digits, '0', sizeof x.digits);
    if (v == 0.0f) return x;
    // "d.ddddddddddddddde+XX": the digits stand at 0 and 2..16, the exponent's sign at 18. The
    // text is that of printf's "%.15e" at a fifth of its cost (a run edits a hundred values).
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(v)),
                                    std::chars_format::scientific, 15)
                          .ptr;
    x.digits[0] = text[0];
    std::memcpy(x.digits + 1, text + 2, 15);
    int e = 0;
    std::from_chars(text + 19, end, e);
    x.exponent = (text[18] == '-' ? -e : e) + 1;
    return x;
}

constexpr int significant_limit = 7;

}  // namespace

std::size_t edit_real_f(char* out, float v, int d) {
    if (!std::isfinite(v)) return 0;
    d = std::max(d, 0);
    Expansion x = expand(v);
    int exponent = x.exponent;
    char* p = out;
    // Below 10^-(d+1) in magnitude: the unsigned zero form, with no digit kept.
    if (exponent < -d) {
        if (d == 0) *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', static_cast<std::size_t>(d));
        return static_cast<std::size_t>(p + d - out);
    }
    int n = std::min(d + exponent, significant_limit);
    char kept[significant_limit];
    std::memcpy(kept, x.digits, static_cast<std::size_t>(n));
    if (x.digits[n] >= '5') {
        int k = n - 1;
        while (k >= 0 && kept[k] == '9') kept[k--] = '0';
        if (k >= 0) {
            ++kept[k];
        } else {
            // A carry out of the first digit, or n = 0 with a first digit of 5 or more.
            kept[0] = '1';
            n = std::max(n, 1);
            ++exponent;
        }
    }
    bool rounds_to_zero = true;
    for (int k = 0; k < n; ++k) rounds_to_zero = rounds_to_zero && kept[k] == '0';
    auto digit_at = [&](int i) { return i >= 0 && i < n ? kept[i] : '0'; };

    if (std::signbit(v) && v != 0.0f) *p++ = '-';
    if (exponent > 0) {
        for (int i = 0; i < exponent; ++i) *p++ = digit_at(i);
    } else if (d == 0 && rounds_to_zero) {
        *p++ = '0';
    }
    *p++ = '.';
    for (int j = 0; j < d; ++j) *p++ = digit_at(exponent + j);
    return static_cast<std::size_t>(p - out);
}

bool FieldWriter::put_repeated(char c, std::int64_t n) {
    static constexpr std::size_t chunk = 64;
    char fill[chunk];
    std::memset(fill, c, chunk);
    while (n > 0) {
        const auto k = static_cast<std::size_t>(std::min<std::int64_t>(n, chunk));
        if (!sink_.put(std::string_view(fill, k))) return false;
        n -= static_cast<std::int64_t>(k);
    }
    return true;
}

bool FieldWriter::place(std::string_view chars) {
    if (chars.empty()) return true;
    const std::int64_t blanks = pending_;
    pending_ = 0;
    return put_repeated(' ', blanks) && sink_.put(chars);
}

bool FieldWriter::end_record() {
    pending_ = 0;
    return sink_.end_record();
}

bool FieldWriter::place_asterisks(std::int32_t w) {
    if (w <= 0) return true;
    const std::int64_t blanks = pending_;
    pending_ = 0;
    return put_repeated(' ', blanks) && put_repeated('*', w);
}

bool FieldWriter::place_numeric(std::string_view text, std::int32_t w) {
    w = std::max(w, 0);
    if (text.size() > static_cast<std::size_t>(w)) return place_asterisks(w);
    pending_ += w - static_cast<std::int64_t>(text.size());
    return place(text);
}

bool FieldWriter::integer_field(std::int32_t v, std::int32_t w, std::int32_t m) {
    if (m > max_parameter) return place_asterisks(w);
    char text[numeric_text_capacity];
    return place_numeric({text, edit_integer(text, v, m)}, w);
}

bool FieldWriter::real_f_field(float v, std::int32_t w, std::int32_t d) {
    if (d > max_parameter) return place_asterisks(w);
    char text[numeric_text_capacity];
    const std::size_t length = edit_real_f(text, v, d);
    if (length == 0) return place_asterisks(w);
    return place_numeric({text, length}, w);
}

bool FieldWriter::text_field(std::string_view text, std::int32_t w) {
    if (w <= 0) return place(text);
    const auto width = static_cast<std::size_t>(w);
    if (width < text.size()) return place(text.substr(0, width));
    pending_ += static_cast<std::int64_t>(width - text.size());
    const std::int64_t blanks = pending_;
    pending_ = 0;
    return put_repeated(' ', blanks) && (text.empty() || sink_.put(text));
}

}  // namespace recordio
