// Whole records written to and read from a unit through the statements, as the program's
// routines write and read them, for the tests of units, transfer and reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recordio/recordio.h"

namespace recordio_tests {

inline constexpr auto& record_fmt = recordio::format<"(A)">;
inline constexpr auto& digit_fmt = recordio::format<"(I1)">;

// The longest record that read_record gives whole.
inline constexpr std::size_t longest_record = 4000;

inline void write_record(std::int32_t unit, std::string_view text, recordio::Site site = {}) {
    recordio::write(site, unit, record_fmt, {recordio::item(text)});
}

// Reads one record into text, without the blanks that pad it; returns the statement's status.
inline std::int16_t read_record(std::int32_t unit, std::string& text,
                                recordio::Options options = {}, recordio::Site site = {}) {
    static recordio::Text<longest_record> record;
    record = {};
    std::int16_t status = recordio::read(site, unit, record_fmt, {recordio::item(record)}, options);
    std::string_view v = record.view();
    std::size_t end = v.find_last_not_of(' ');
    text = end == std::string_view::npos ? std::string() : std::string(v.substr(0, end + 1));
    return status;
}

inline std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace recordio_tests
