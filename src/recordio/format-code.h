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

// A format ready to be walked: its bytes and its items in their order, with `next` and
// `resume` giving indices into the items instead of positions in the bytes. Every compiled
// format converts to it; bytes from elsewhere become one through a DecodedFormat.
struct FormatView {
    const std::uint8_t* bytes;
    std::size_t size;
    const FormatItem* items;
};

// Decodes the item at pos of the size bytes. Returns false when the bytes there are not a
// well-formed item of this system (unknown code, truncated item, parameter out of range, back
// offset outside the format), so no byte outside them is ever read.
constexpr bool decode_item(const std::uint8_t* bytes, std::size_t size, std::size_t pos,
                           FormatItem& item) {
    if (pos >= size) return false;
    const std::uint8_t head = bytes[pos++];
    // Only the fields that this item's code uses are set; the others keep older values.
    item.code = static_cast<FormatCode>(head & code_mask);
    item.has_repeat = (head & repeat_bit) != 0;
    item.parameter_count = (item.has_repeat ? 1 : 0) + (head >> further_shift);
    // A one-byte parameter is 0..126, within every bound below: only long ones need a check.
    bool long_seen = false;
    for (int k = 0; k < item.parameter_count; ++k) {
        if (pos >= size) return false;
        std::int32_t value = bytes[pos++];
        if (value == long_parameter) {
            if (size - pos < 4) return false;
            std::uint32_t u = 0;
            for (int s = 0; s < 4; ++s)
                u |= static_cast<std::uint32_t>(bytes[pos++]) << (8 * s);
            value = static_cast<std::int32_t>(u);
            long_seen = true;
        }
        item.parameters[k] = value;
    }
    switch (item.code) {
        case FormatCode::literal:
            if (!item.has_repeat || item.parameter_count != 1 || item.parameters[0] < 0)
                return false;
            if (size - pos < static_cast<std::size_t>(item.parameters[0])) return false;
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
            if (item.parameter_count != 0 || size - pos < 2) return false;
            const std::size_t back = bytes[pos] | std::size_t{bytes[pos + 1]} << 8;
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

// Decodes a whole format: its items up to and including the end item, with positions turned
// into indices (see FormatView); with items null only counts them. Returns 0 when the bytes are
// not a well-formed format of this system, or hold bytes after its end item.
constexpr std::size_t decode_items(const std::uint8_t* bytes, std::size_t size,
                                   FormatItem* items = nullptr) {
    std::size_t count = 0;
    FormatItem item{};
    std::size_t resume = 0;
    for (std::size_t pos = 0;; pos = item.next) {
        if (!decode_item(bytes, size, pos, item)) return 0;
        if (items) items[count] = item;
        ++count;
        if (item.code == FormatCode::end) {
            resume = item.resume;
            break;
        }
    }
    if (item.next != size) return 0;
    // Reversion must resume at the first byte of an item: item k begins where k - 1 ends.
    std::size_t target = 0;
    for (std::size_t pos = 0; target < count && pos != resume; ++target) {
        FormatItem at{};
        decode_item(bytes, size, pos, at);
        pos = at.next;
    }
    if (target == count) return 0;
    if (!items) return count;
    items[count - 1].resume = target;
    for (std::size_t k = 0; k < count; ++k) items[k].next = k + 1;
    return count;
}

}  // namespace recordio
