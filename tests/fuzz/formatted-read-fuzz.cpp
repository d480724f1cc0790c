// Fuzz harness of the formatted reads of the start-up dialog and the data-line filter: (A36)
// for a file name, (I1) for the report style and (1A1) for the first character of a data line,
// each reading every line of arbitrary console input in turn.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "recordio/formatted.h"
#include "recordio/text.h"
#include "setup/formats.h"
#include "support/memory-channel.h"

namespace {

using fuzz::require;
using recordio::Failure;
using testing_support::MemorySource;

using setup::first_character_fmt, setup::name_fmt, setup::style_fmt;

// What a line holds as record data: its characters up to the first CR or LF.
std::string_view record_data(std::string_view line) {
    return line.substr(0, line.find_first_of("\r\n"));
}

template <std::size_t N>
void check_text_reads(std::string_view input, recordio::FormatView fmt, std::string_view what) {
    MemorySource source{std::string(input)};
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t lf = input.find('\n', start);
        const std::string_view line = input.substr(start, lf - start);
        recordio::Text<N> text(std::string_view(std::string(N, '#')));
        const recordio::Item items[] = {recordio::item(text)};
        require(recordio::read_formatted(source, fmt, items), what, line);
        require(text == recordio::Text<N>(record_data(line)), what, line);
        start = lf + 1;
        require(source.position() == start, "a read leaves the source at the next line", line);
    }
    recordio::Text<N> text;
    const recordio::Item items[] = {recordio::item(text)};
    require(!recordio::read_formatted(source, fmt, items) && source.failure() == Failure::end_of_file,
            "a read after the last line meets the end of file", input);
}

// (I1): one character, blanks and tabs ignored and a comma ending the field; a digit gives
// its value, nothing or a sign alone gives 0, anything else fails and leaves the value.
void check_style_reads(std::string_view input) {
    MemorySource source{std::string(input)};
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t lf = input.find('\n', start);
        const std::string_view line = input.substr(start, lf - start);
        const std::string_view data = record_data(line);
        const char c = data.empty() ? ' ' : data[0];
        constexpr std::int32_t untouched = 12345;
        std::int32_t value = untouched;
        const recordio::Item items[] = {recordio::item(value)};
        const bool read = recordio::read_formatted(source, style_fmt, items);
        if (c >= '0' && c <= '9') {
            require(read && value == c - '0', "(I1) of a digit", line);
        } else if (c == ' ' || c == '\t' || c == ',' || c == '+' || c == '-') {
            require(read && value == 0, "(I1) of an empty field", line);
        } else {
            require(!read && source.failure() == Failure::invalid_integer && value == untouched,
                    "(I1) of a character that is not a digit fails", line);
            // A failed read stops inside the line; the dialog's console then drops the line.
            require(source.next_record(), "the rest of a failed line is passed over", line);
        }
        start = lf + 1;
        require(source.position() == start, "a read leaves the source at the next line", line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    // The console's last line always ends with a line end: one is added where it is missing.
    if (!input.empty() && input.back() != '\n') input += '\n';
    check_text_reads<36>(input, name_fmt, "(A36) keeps the first 36 characters, blank-padded");
    check_text_reads<1>(input, first_character_fmt, "(1A1) keeps the first character");
    check_style_reads(input);
    return 0;
}
