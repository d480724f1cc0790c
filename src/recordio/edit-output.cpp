// Output editing of integers, reals and texts, and the placing of fields in a record.
#include "recordio/edit-output.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace recordio {

namespace {

// edit_integer and edit_real_f, inline in the field writers.
inline std::size_t integer_text(char* out, std::int32_t v, int m) {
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

}  // namespace

std::size_t edit_integer(char* out, std::int32_t v, int m) { return integer_text(out, v, m); }

namespace {

constexpr int significant_digits = 16;
constexpr int significant_limit = 7;

// 10^k for k = 0..31 in 128 bits, and for k = 0..19 in 64 bits.
using Wide = unsigned __int128;
constexpr auto wide_powers_of_ten = [] {
    std::array<Wide, 32> powers{};
    Wide p = 1;
    for (Wide& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();
constexpr std::uint64_t power_of_ten(int k) {
    return static_cast<std::uint64_t>(wide_powers_of_ten[k]);
}

// "00", "01", .., "99".
constexpr auto digit_pairs = [] {
    std::array<std::array<char, 2>, 100> pairs{};
    for (int k = 0; k < 100; ++k)
        pairs[k] = {static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10)};
    return pairs;
}();

// The digits by the standard library's conversion: the text "d.ddddddddddddddde+XX" (the same
// as printf's "%.15e") has the digits at 0 and 2..16 and the exponent's sign at 18.
DecimalDigits converted_digits(float v) {
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(v)),
                                    std::chars_format::scientific, significant_digits - 1)
                          .ptr;
    DecimalDigits x{static_cast<std::uint64_t>(text[0] - '0'), 0};
    for (int i = 2; i <= significant_digits; ++i) x.digits = 10 * x.digits + (text[i] - '0');
    int e = 0;
    std::from_chars(text + 19, end, e);
    x.exponent = (text[18] == '-' ? -e : e) + 1;
    return x;
}

// The same digits by exact integer arithmetic, for the magnitudes from 10^-16 up to 10^16, where
// it fits 128 bits; false outside them (and for subnormals).
//
// A normal float is |v| = m 2^q with m a 24-bit integer, so |v| 10^k = m 10^k 2^q: an exact
// product and shift, with the bits shifted out deciding the rounding to nearest, ties to even.
// The exponent E (10^(E-1) <= |v| < 10^E) is first guessed from the binary exponent b:
// floor(b log10 2) + 1 is never too large and at most one too small, since |v| < 2^(b+1). With
// k = 16 - E the rounded D lies in 10^15..10^16; a guess one too small gives D above 10^16 and is
// taken again one larger; D = 10^16 itself is 0.1 x 10^(E+1) whichever of the two E was.
bool exact_digits(float v, DecimalDigits& x) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    const int biased = static_cast<int>(bits >> 23 & 0xFF);
    if (biased == 0 || biased == 0xFF) return false;
    const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    const int q = biased - 150;
    const int b = q + 23;
    // floor(b log10 2): 1233 / 4096 is near enough to log10 2 for every b of a float, -149..127.
    int exponent = ((b * 1233) >> 12) + 1;
    const std::uint64_t limit = power_of_ten(significant_digits);
    for (;;) {
        const int k = significant_digits - exponent;
        if (k < 0 || k > 31) return false;
        const Wide scaled = m * wide_powers_of_ten[k];
        std::uint64_t digits;
        if (q >= 0) {
            digits = static_cast<std::uint64_t>(scaled << q);
        } else {
            const int shift = -q;
            if (shift >= 128) return false;
            const Wide rest = scaled & ((Wide{1} << shift) - 1);
            const Wide half = Wide{1} << (shift - 1);
            digits = static_cast<std::uint64_t>(scaled >> shift);
            if (rest > half || (rest == half && (digits & 1) != 0)) ++digits;
        }
        if (digits > limit) {
            ++exponent;
            continue;
        }
        if (digits == limit) {
            digits = limit / 10;
            ++exponent;
        }
        x = {digits, exponent};
        return true;
    }
}

}  // namespace

namespace {

// decimal_digits, inline in F editing.
inline DecimalDigits digits_of(float v) {
    if (v == 0.0f) return {0, 0};
    DecimalDigits x;
    if (exact_digits(v, x)) return x;
    return converted_digits(v);
}

}  // namespace

DecimalDigits decimal_digits(float v) { return digits_of(v); }

namespace {

// The F text is written eight characters at a time, so its last eight may reach past its end:
// the room it is built in holds this many characters more than its capacity.
constexpr std::size_t real_f_slack = 8;

// Writes to out, which holds real_f_text_capacity(d) + real_f_slack characters.
inline std::size_t real_f_text(char* out, float v, int d) {
    if (!std::isfinite(v)) return 0;
    d = std::max(d, 0);
    const DecimalDigits x = digits_of(v);
    int exponent = x.exponent;
    char* p = out;
    // Below 10^-(d+1) in magnitude: the unsigned zero form, with no digit kept.
    if (exponent < -d) {
        if (d == 0) *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', static_cast<std::size_t>(d));
        return static_cast<std::size_t>(p + d - out);
    }
    // The n leading digits are kept, rounded half up by the digit after them: up when the
    // digits after the kept ones are at least half a unit of the last kept digit.
    int n = std::min(d + exponent, significant_limit);
    const std::uint64_t unit = power_of_ten(significant_digits - n);
    auto kept = static_cast<std::uint32_t>(x.digits / unit);
    if (x.digits % unit >= unit / 2) {
        ++kept;
        if (kept == power_of_ten(n)) {
            // A carry out of the first digit, or n = 0 with a first digit of 5 or more.
            n = std::max(n, 1);
            kept = static_cast<std::uint32_t>(power_of_ten(n - 1));
            ++exponent;
        }
    }

    if (std::signbit(v) && v != 0.0f) *p++ = '-';
    // The digits shown: the integer part and the d decimals, with the point between them, all
    // zeros but the kept digits. Below 1 the integer part has no digit, except the single 0 shown
    // when d = 0 (nothing is kept then: n = d + exponent = 0).
    const int integer_digits = exponent > 0 ? exponent : (d == 0 ? 1 : 0);
    const int length = integer_digits + 1 + d;
    // Kept digit i (from the first) is shown digit first + i; the first `before_point` of them
    // are in the integer part, the others after the point.
    const int first = integer_digits - exponent;
    const int before_point = std::clamp(exponent, 0, n);
    // The kept digits, then zeros: the integer part takes digits 0..before_point-1 of this, the
    // decimals the rest. Everything is written eight characters at a time; the last eight may
    // reach past the text into the slack of its room.
    char digits[16];
    std::memcpy(digits, "0000000000000000", 16);
    for (int i = n; i >= 2; i -= 2, kept /= 100)
        std::memcpy(digits + i - 2, digit_pairs[kept % 100].data(), 2);
    if (n % 2 == 1) digits[0] = static_cast<char>('0' + kept);
    for (int i = 0; i < length; i += 8) std::memcpy(p + i, "00000000", 8);
    if (before_point > 0) std::memcpy(p + first, digits, 8);
    p[integer_digits] = '.';
    if (before_point < n) std::memcpy(p + first + before_point + 1, digits + before_point, 8);
    return static_cast<std::size_t>(p + length - out);
}

}  // namespace

std::size_t edit_real_f(char* out, float v, int d) {
    char room[numeric_text_capacity + real_f_slack];
    std::vector<char> wide;
    char* text = room;
    if (d > max_parameter) {
        wide.resize(real_f_text_capacity(d) + real_f_slack);
        text = wide.data();
    }
    const std::size_t length = real_f_text(text, v, d);
    std::memcpy(out, text, length);
    return length;
}

bool FieldWriter::flush() {
    if (used_ == 0) return true;
    const auto n = static_cast<std::size_t>(used_);
    used_ = 0;
    return sink_.put({gathered_, n});
}

bool FieldWriter::put_repeated(char c, std::int64_t n) {
    while (n > 0) {
        if (used_ == capacity && !flush()) return false;
        const int k = static_cast<int>(std::min<std::int64_t>(n, capacity - used_));
        std::memset(gathered_ + used_, c, static_cast<std::size_t>(k));
        used_ += k;
        n -= k;
    }
    return true;
}

inline bool FieldWriter::put_after_blanks(std::int64_t blanks, std::string_view chars) {
    const std::int64_t n = blanks + static_cast<std::int64_t>(chars.size());
    if (n > capacity - used_) {
        if (!flush()) return false;
        if (n > capacity) return put_repeated(' ', blanks) && flush() && sink_.put(chars);
    }
    char* p = gathered_ + used_;
    // Blanks go eight at a time; the last eight may reach into the slack past the capacity,
    // where the characters that follow overwrite them or nothing is ever sent.
    for (std::int64_t k = 0; k < blanks; k += 8) std::memcpy(p + k, "        ", 8);
    std::memcpy(p + blanks, chars.data(), chars.size());
    used_ += static_cast<int>(n);
    return true;
}

bool FieldWriter::place(std::string_view chars) {
    if (chars.empty()) return true;
    const std::int64_t blanks = pending_;
    pending_ = 0;
    return put_after_blanks(blanks, chars);
}

bool FieldWriter::end_record() {
    pending_ = 0;
    return flush() && sink_.end_record();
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
    return place_numeric({text, integer_text(text, v, m)}, w);
}

bool FieldWriter::real_f_field(float v, std::int32_t w, std::int32_t d) {
    if (d > max_parameter) return place_asterisks(w);
    char text[numeric_text_capacity + real_f_slack];
    const std::size_t length = real_f_text(text, v, d);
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
    return text.empty() ? put_repeated(' ', blanks) : put_after_blanks(blanks, text);
}

}  // namespace recordio
