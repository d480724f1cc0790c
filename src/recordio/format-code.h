// The stored form of a compiled format: a byte sequence of items, each a code byte, its
// parameters and, for a literal, its text, ended by the end item and its back offset.
//
//   code byte:  bits 0-4 descriptor code | bit 5 first parameter is a repeat count
//               | bits 6-7 number of further parameters (0 to 3)
//   parameter:  one byte 0..126, or 127 followed by a 4-byte little-endian signed value
//   literal:    code 2 with bit 5 set; the "repeat" parameter is the text length, the text follows
//   end:        code 30, then a 16-bit little-endian back offset counted from its own first byte
//               back to the item where reversion resumes
#pragma once

#include <cstddef>
#include <cstdint>

namespace recordio {

struct FormatItem;

// A compiled format seen without its length in the type: every compiled format converts to it.
struct FormatView {
    const std::uint8_t* bytes;
    std::size_t size;
    // The items as decoded when the format was compiled, in their order, with `next` and
    // `resume` giving indices into this array instead of positions in the bytes. Null for bytes
    // from elsewhere, which are decoded, and checked, as they are walked.
    const FormatItem* items = nullptr;
};

enum class FormatCode : std::uint8_t {
    literal = 2,
    a = 6,
    i = 8,
    f = 11,
    record_break = 18,
    column_skip = 29,
    end = 30,
};

inline constexpr std::uint8_t code_mask = 0x1F;
inline constexpr std::uint8_t repeat_bit = 0x20;
inline constexpr int further_shift = 6;
inline constexpr std::uint8_t long_parameter = 127;
// Largest repeat count, width, digit count or skip this system compiles or interprets. It bounds
// the conversion buffer of a numeric field; a literal's length is bounded only by the format.
inline constexpr std::int32_t max_parameter = 1024;
static_assert(long_parameter - 1 <= max_parameter, "one-byte parameters are always in range");
// A back offset is 16 bits, so no compiled format is longer than this.
inline constexpr std::size_t max_format_size = 0xFFFF + 2;

constexpr std::uint8_t code_byte(FormatCode code, bool repeat, int further) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(code) | (repeat ? repeat_bit : 0) |
                                     (further << further_shift));
}

constexpr bool is_data_code(FormatCode code) {
    return code == FormatCode::a || code == FormatCode::i || code == FormatCode::f;
}

// One item as stored, decoded. Parameters are in stored order: the repeat count first when
// has_repeat (a literal's length), then w, d and any other.
struct FormatItem {
    FormatCode code{};
    bool has_repeat = false;
    int parameter_count = 0;
    std::int32_t parameters[4]{};
    std::size_t text_offset = 0;  // literal: where its text begins
    std::size_t next = 0;         // where the following item begins
    std::size_t resume = 0;       // end item: where reversion resumes
};

// Decodes the item at pos. Returns false when the bytes there are not a well-formed item of this
// system (unknown code, truncated item, parameter out of range, back offset outside the format),
// so no byte outside the view is ever read.
constexpr bool decode_item(FormatView fmt, std::size_t pos, FormatItem& item) {
    if (pos >= fmt.size) return false;
    const std::uint8_t head = fmt.bytes[pos++];
    // Only the fields that this item's code uses are set; the others keep older values.
    item.code = static_cast<FormatCode>(head & code_mask);
    item.has_repeat = (head & repeat_bit) != 0;
    item.parameter_count = (item.has_repeat ? 1 : 0) + (head >> further_shift);
    // A one-byte parameter is 0..126, within every bound below: only long ones need a check.
    bool long_seen = false;
    for (int k = 0; k < item.parameter_count; ++k) {
        if (pos >= fmt.size) return false;
        std::int32_t value = fmt.bytes[pos++];
        if (value == long_parameter) {
            if (fmt.size - pos < 4) return false;
            std::uint32_t u = 0;
            for (int s = 0; s < 4; ++s)
                u |= static_cast<std::uint32_t>(fmt.bytes[pos++]) << (8 * s);
            value = static_cast<std::int32_t>(u);
            long_seen = true;
        }
        item.parameters[k] = value;
    }
    switch (item.code) {
        case FormatCode::literal:
            if (!item.has_repeat || item.parameter_count != 1 || item.parameters[0] < 0)
                return false;
            if (fmt.size - pos < static_cast<std::size_t>(item.parameters[0])) return false;
            item.text_offset = pos;
            pos += static_cast<std::size_t>(item.parameters[0]);
            break;
        case FormatCode::a:
        case FormatCode::i:
        case FormatCode::f:
        case FormatCode::column_skip:
        case FormatCode::record_break:
            if (long_seen) {
                for (int k = 0; k < item.parameter_count; ++k)
                    if (item.parameters[k] < 0 || item.parameters[k] > max_parameter) return false;
            }
            break;
        case FormatCode::end: {
            if (item.parameter_count != 0 || fmt.size - pos < 2) return false;
            const std::size_t back = fmt.bytes[pos] | std::size_t{fmt.bytes[pos + 1]} << 8;
            if (back > pos) return false;
            item.resume = pos - back;
            pos += 2;
            break;
        }
        default: return false;
    }
    item.next = pos;
    return true;
}

}  // namespace recordio
