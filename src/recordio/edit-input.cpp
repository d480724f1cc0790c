// Input editing of text and integer fields, read one character at a time from the record.
#include "recordio/edit-input.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "recordio/decimal.h"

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
    const std::int32_t stored = std::min(width, length);
    // The characters are gathered apart and the variable changed only when all have been read:
    // in place for a field of the usual widths, in an allocated text for a wider one.
    std::array<char, 256> in_place;
    std::unique_ptr<char[]> allocated;
    char* field = in_place.data();
    if (static_cast<std::size_t>(stored) > in_place.size()) {
        allocated = std::make_unique<char[]>(static_cast<std::size_t>(stored));
        field = allocated.get();
    }
    int ch = 0;
    bool ended = false;
    for (std::int32_t k = 0; k < width - length; ++k) {
        if (!source.get(ch)) return false;
        if (ch == RecordSource::end_of_record) {
            ended = true;
            break;
        }
    }
    std::int32_t got = 0;
    while (got < stored && !ended) {
        if (!source.get(ch)) return false;
        if (ch == RecordSource::end_of_record) break;
        field[got++] = static_cast<char>(ch);
    }
    std::copy_n(field, got, text);
    std::fill_n(text + got, length - got, ' ');
    return true;
}

bool read_integer_field(RecordSource& source, std::int32_t& value, std::int32_t w) {
    // Blanks and tabs are ignored; a comma ends the field early.
    std::string kept;
    for (std::int32_t k = 0; k < w; ++k) {
        int ch = 0;
        if (!source.get(ch)) return false;
        if (ch == RecordSource::end_of_record || ch == ',') break;
        if (ch == ' ' || ch == '\t') continue;
        kept += static_cast<char>(ch);
    }
    if (auto failure = convert_integer(kept, value)) return source.fail(*failure);
    return true;
}

}  // namespace recordio
