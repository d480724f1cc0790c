// Output editing: integers (Iw, Iw.m), reals (Fw.d) and texts (Aw, A) turned into the characters
// of a field, and the placing of fields in a record with its pending blanks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recordio/channel.h"
#include "recordio/format-code.h"

namespace recordio {

// Room that the texts below need: a sign, the digits and, for a real, the point.
constexpr std::size_t integer_text_capacity(int m) {
    return 1 + static_cast<std::size_t>(std::max(m, 10));
}
constexpr std::size_t real_f_text_capacity(int d) {
    // A sign, 39 integer digits at most, the point and d decimals.
    return 41 + static_cast<std::size_t>(std::max(d, 0));
}
// A conversion buffer of this size holds any numeric text of a descriptor of this system.
inline constexpr std::size_t numeric_text_capacity =
    std::max(integer_text_capacity(max_parameter), real_f_text_capacity(max_parameter));

// The text of v with at least m digits (m <= 0 counts as 0): a minus sign when v < 0, zeros up
// to m digits, then the digits of |v| without leading zeros. 0 has no digits of its own, so it is
// "0" with m = 1 and empty with m = 0. Writes to out, which holds integer_text_capacity(m)
// characters, and returns the length.
std::size_t edit_integer(char* out, std::int32_t v, int m);

// The digits that F editing starts from: |v| as 0.D x 10^exponent, where D is the exact value of
// |v| rounded to 16 significant digits, to nearest with ties to even (10^15 <= D < 10^16). Zero
// is D = 0 with exponent 0. v must be finite.
struct DecimalDigits {
    std::uint64_t digits;
    int exponent;
};
DecimalDigits decimal_digits(float v);

// The text of v with d digits after the point (d < 0 counts as 0), of at most 7 significant
// digits, rounded half away from zero, with no digit before the point when the rounded magnitude
// is below 1 and d > 0. Writes to out, which holds real_f_text_capacity(d) characters, and
// returns the length; returns 0 for an infinity or NaN, which have no such text (every other
// text holds the point).
std::size_t edit_real_f(char* out, float v, int d);

// The record that one write statement is building, seen through its sink, with the blanks that
// column skips and right-justification have asked for but not yet written. Pending blanks are
// written just before the next characters placed in the record and dropped when it ends first.
// The characters are gathered here and go to the sink in one piece when the record ends, when
// the gathering room is full, or on flush.
class FieldWriter {
public:
    explicit FieldWriter(RecordSink& sink) : sink_(sink) {}

    void skip(std::int32_t n) { pending_ += std::max<std::int32_t>(n, 0); }
    // Places the characters after the pending blanks; no characters leave them pending.
    bool place(std::string_view chars);
    // Ends the record; its pending blanks are dropped.
    bool end_record();
    // Hands the characters gathered so far to the sink; the record goes on.
    bool flush();

    // A numeric field of width w: the text right-justified (the blanks before it pending), or w
    // asterisks when the text is longer than w.
    bool place_numeric(std::string_view text, std::int32_t w);
    bool place_asterisks(std::int32_t w);

    // Iw.m, Fw.d and Aw (w = 0: plain A, the whole text). A text never shows asterisks: a wider
    // field puts blanks before it, a narrower one keeps its leftmost w characters.
    bool integer_field(std::int32_t v, std::int32_t w, std::int32_t m);
    bool real_f_field(float v, std::int32_t w, std::int32_t d);
    bool text_field(std::string_view text, std::int32_t w);

private:
    // Room for the records of this system whole; a longer one goes to the sink in pieces.
    static constexpr int capacity = 256;
    static constexpr int slack = 8;
    bool put_repeated(char c, std::int64_t n);
    bool put_after_blanks(std::int64_t blanks, std::string_view chars);

    RecordSink& sink_;
    std::int64_t pending_ = 0;
    int used_ = 0;
    char gathered_[capacity + slack];
};

}  // namespace recordio
