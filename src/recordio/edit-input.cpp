// Input editing of text and integer fields, read one character at a time from the record.
#include "recordio/edit-input.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace recordio {

bool skip_characters(RecordSource& source, std::int64_t n) {
    for (std::int64_t k = 0; k < n; ++k) {
        int ch = 0;
        if (!source.get(ch)) return false;
        if (ch == RecordSource::end_of_record) break;
    }
    return true;
}

bool read_text_field(RecordSource& source, char* text, std::int32_t length, std::int32_t w) {
    length = std::max(length, 0);
    const std::int32_t width = w <= 0 ? length : w;
    std::string field(static_cast<std::size_t>(length), ' ');
    int ch = 0;
    bool ended = false;
    for (std::int32_t k = 0; k < width - length; ++k) {
        if (!source.get(ch)) return false;
        if (ch == RecordSource::end_of_record) {
            ended = true;
            break;
        }
    }
    const std::int32_t stored = std::min(width, length);
    for (std::int32_t k = 0; k < stored && !ended; ++k) {
        if (!source.get(ch)) return false;
        if (ch == RecordSource::end_of_record) break;
        field[static_cast<std::size_t>(k)] = static_cast<char>(ch);
    }
    if (length > 0) std::memcpy(text, field.data(), field.size());
    return true;
}

bool read_integer_field(RecordSource& source, std::int32_t& value, std::int32_t w) {
    // The magnitude is kept only up to just past the 32-bit range, so it never overflows.
    constexpr std::uint64_t beyond_range = std::uint64_t{1} << 31;
    bool signed_field = false;
    bool negative = false;
    bool digits = false;
    bool invalid = false;
    bool overflow = false;
    std::uint64_t magnitude = 0;
    for (std::int32_t k = 0; k < w; ++k) {
        int ch = 0;
        if (!source.get(ch)) return false;
        if (ch == RecordSource::end_of_record || ch == ',') break;
        if (ch == ' ' || ch == '\t') continue;
        if (ch == '+' || ch == '-') {
            if (signed_field || digits) invalid = true;
            signed_field = true;
            negative = ch == '-';
        } else if (ch >= '0' && ch <= '9') {
            digits = true;
            if (!overflow) {
                magnitude = magnitude * 10 + static_cast<std::uint64_t>(ch - '0');
                overflow = magnitude > beyond_range;
            }
        } else {
            invalid = true;
        }
    }
    if (invalid) return source.fail(Failure::invalid_integer);
    if (overflow || magnitude > (negative ? beyond_range : beyond_range - 1))
        return source.fail(Failure::integer_overflow);
    const auto v = static_cast<std::int64_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? -v : v);
    return true;
}

}  // namespace recordio
