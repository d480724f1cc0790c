// The failures of the record services: their numbers, their messages and the statement kinds
// that a run-time error report names. Failures of the routines above (the solve) are theirs.
#pragma once

#include <cstdint>
#include <string_view>

namespace recordio {

// Message indexes. The number shown in a report is 6000 plus the value of the table below.
enum class Failure : std::uint8_t {
    integer_overflow,     // F6100
    invalid_integer,      // F6101
    real_indefinite,      // F6102
    invalid_real,         // F6103
    real_overflow,        // F6104
    backspace_on_device,  // F6400
    terminal_overflow,    // F6407
    share_not_installed,  // F6412
    already_connected,    // F6413
    access_not_allowed,   // F6414
    already_exists,       // F6415
    not_found,            // F6416
    too_many_files,       // F6417
    write_refused,        // F6421
    no_space,             // F6422
    read_refused,         // F6500
    end_of_file,          // F6501
    repeat_not_positive,  // F6502
    multiple_repeat,      // F6503
    invalid_list_number,  // F6504
    unit_out_of_range,    // F6702
};

struct FailureEntry {
    std::int16_t offset;  // the error number less 6000
    std::string_view message;
};

inline constexpr FailureEntry failure_table[] = {
    {100, "INTEGER overflow on input"},
    {101, "invalid INTEGER"},
    {102, "REAL indefinite ( uninitialized or previous error )"},
    {103, "invalid REAL"},
    {104, "REAL math overflow"},
    {400, "BACKSPACE illegal on terminal device"},
    {407, "terminal buffer overflow"},
    {412, "SHARE not installed"},
    {413, "file already connected to a different unit"},
    {414, "access not allowed"},
    {415, "file already exists"},
    {416, "file not found"},
    {417, "too many open files"},
    {421, "file read-only or locked against writing"},
    {422, "no space left on device"},
    {500, "file not open for reading or file locked"},
    {501, "end of file encountered"},
    {502, "positive integer expected in repeat field"},
    {503, "multiple repeat field"},
    {504, "invalid number in list-directed input"},
    {702, "unit number out of range"},
};

constexpr int error_number(Failure f) { return 6000 + failure_table[static_cast<int>(f)].offset; }
constexpr std::string_view failure_message(Failure f) {
    return failure_table[static_cast<int>(f)].message;
}

// The kind of a statement selects the name that a report shows after the error number.
enum class StatementKind : std::uint8_t { backspace, close, open, read, write };

constexpr std::string_view kind_name(StatementKind k) {
    constexpr std::string_view names[] = {"BACKSPACE", "CLOSE", "OPEN", "READ", "WRITE"};
    return names[static_cast<int>(k)];
}

}  // namespace recordio
