// Tests of the format compiler: the compiled bytes of the system's formats, and the faults of
// notations that must not compile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "recordio/format-compile.h"

namespace {

using recordio::compile_notation;
using recordio::CompiledFormat;
using recordio::format;
using recordio::FormatError;

// Both sizes are deduced, M from the braced byte list, so a list of the wrong length still
// compiles and merely compares unequal. Being constexpr, the comparison can run inside the
// static_asserts below.
template <std::size_t N, std::size_t Items, std::size_t M>
constexpr bool bytes_are(const CompiledFormat<N, Items>& f, const std::uint8_t (&expected)[M]) {
    // This has to come before the loop, because it keeps expected[k] inside its array when the two
    // lengths differ.
    if (N != M) return false;
    for (std::size_t k = 0; k < N; ++k)
        if (f.bytes[k] != expected[k]) return false;
    return true;
}

// The four documented layouts.
static_assert(bytes_are(format<"(' ', 2F10.5)">,
                        {0x22, 0x01, 0x20, 0xAB, 0x02, 0x0A, 0x05, 0x1E, 0x08, 0x00}));
// The end item is 0x1E and a two-byte back offset, low byte first. The offset starts at index 3
// here, and three bytes back from there is index 0, the first item.
static_assert(bytes_are(format<"(A36)">, {0x46, 0x24, 0x1E, 0x03, 0x00}));
static_assert(bytes_are(format<"(I1)">, {0x48, 0x01, 0x1E, 0x03, 0x00}));
// A repeat count that is written is stored even when it is 1: the code becomes 0x66 and the count
// precedes the width, where (A36) has 0x46 and the width alone.
static_assert(bytes_are(format<"(1A1)">, {0x66, 0x01, 0x01, 0x1E, 0x04, 0x00}));

// The results row: I10, F10.6, a column skip, a repeated I5 and F10.6.
static_assert(bytes_are(format<"(' ', I10, F10.6, 5X, 2I5, F10.6)">,
                        {0x22, 0x01, ' ', 0x48, 0x0A, 0x8B, 0x0A, 0x06, 0x5D, 0x05, 0x68, 0x02,
                         0x05, 0x8B, 0x0A, 0x06, 0x1E, 0x11, 0x00}));

// Iw.m has two further parameters, plain A none; record breaks need no comma; a doubled
// apostrophe is one apostrophe of the text.
static_assert(bytes_are(format<"(I5.3,A,3A2)">,
                        {0x88, 0x05, 0x03, 0x06, 0x66, 0x03, 0x02, 0x1E, 0x08, 0x00}));
// Commas beside a slash leave no byte of their own. The items fill indexes 0 to 11, so 0x1E stands
// at 12 and the back offset at 13, hence 0x0D.
static_assert(bytes_are(format<"(//' A'/,' B',/)">, {0x12, 0x12, 0x22, 0x02, ' ', 'A', 0x12, 0x22,
                                                     0x02, ' ', 'B', 0x12, 0x1E, 0x0D, 0x00}));
// The length counts the text after undoubling: a blank, I, T, one apostrophe and S make 5.
static_assert(bytes_are(format<"(' IT''S', '''')">, {0x22, 0x05, ' ', 'I', 'T', '\'', 'S', 0x22,
                                                     0x01, '\'', 0x1E, 0x0B, 0x00}));
// With no items before it, the end item is also the first one, and its back offset of 1 leads to
// itself.
static_assert(bytes_are(format<"()">, {0x1E, 0x01, 0x00}));

// Parameters of 127 or more take the escape byte and four little-endian bytes.
static_assert(bytes_are(format<"(I126, F127.1, 300X)">,
                        {0x48, 0x7E, 0x8B, 0x7F, 0x7F, 0x00, 0x00, 0x00, 0x01, 0x5D, 0x7F, 0x2C,
                         0x01, 0x00, 0x00, 0x1E, 0x10, 0x00}));

// The text is 127 characters long, the smallest length that no longer fits in a single byte.
constexpr auto long_literal = format<
    "('....:....1....:....2....:....3....:....4....:....5....:....6....:....7....:....8"
    "....:....9....:....0....:....1....:....2....:.7')">;
// One byte of code, five of escaped length, 127 of text and three of end item make 136.
static_assert(long_literal.bytes.size() == 6 + 127 + 3);
static_assert(long_literal.bytes[0] == 0x22 && long_literal.bytes[1] == 0x7F &&
              long_literal.bytes[2] == 127 && long_literal.bytes[3] == 0 &&
              long_literal.bytes[4] == 0 && long_literal.bytes[5] == 0);
static_assert(long_literal.bytes[6] == '.' && long_literal.bytes[6 + 126] == '7');
// The text fills indexes 6 to 132, so the end item follows at 133 and its offset starts at 134,
// which still fits in the low byte.
static_assert(long_literal.bytes[133] == 0x1E && long_literal.bytes[134] == 134 &&
              long_literal.bytes[135] == 0);

// The banner of the start-up dialog: four record breaks before its first literal, and the
// back offset counts from its own first byte to the first item.
constexpr auto banner = format<"(////' SE EJECUTA EL PROGRAMA:'/' ',A36,' ',A36/' ---'/' =>')">;
static_assert(banner.bytes[0] == 0x12 && banner.bytes[3] == 0x12 && banner.bytes[4] == 0x22 &&
              banner.bytes[5] == 24);
// These bytes are addressed from the end of the array, so the check needs no count of the items
// between. The offset's first byte is at size - 2, which is therefore also its value.
static_assert(banner.bytes[banner.bytes.size() - 3] == 0x1E &&
              banner.bytes[banner.bytes.size() - 2] == banner.bytes.size() - 2 &&
              banner.bytes[banner.bytes.size() - 1] == 0);

// One notation that must be refused, with its expected fault. Positions count characters from 0,
// so the opening parenthesis is at 0.
struct BadNotation {
    const char* notation;
    FormatError error;
    std::size_t position;  // where the fault is found
};

// A position is where the compiler can first tell the fault: an unclosed literal is reported at
// its opening apostrophe, a missing part at the character found instead, a notation cut short at
// its length. A number too large is reported at the digit that passes the limit, so
// F10.99999999999 stops at index 8, where 999 becomes 9999.
constexpr BadNotation bad_notations[] = {
    {"A36", FormatError::missing_open_parenthesis, 0},
    {"(A36", FormatError::missing_close_parenthesis, 4},
    {"(A36) X", FormatError::text_after_close, 6},
    {"(' abc)", FormatError::unclosed_literal, 1},
    {"('it''s)", FormatError::unclosed_literal, 1},
    {"(I5 F10.5)", FormatError::missing_comma, 4},
    {"(' 'A36)", FormatError::missing_comma, 4},
    {"(,A36)", FormatError::empty_item, 1},
    {"(A36,,I1)", FormatError::empty_item, 5},
    {"(A36,)", FormatError::empty_item, 5},
    {"((I5))", FormatError::nested_group, 1},
    {"(2(I5))", FormatError::nested_group, 2},
    {"(E10.3)", FormatError::unknown_descriptor, 1},
    {"(i5)", FormatError::unknown_descriptor, 1},
    {"(5)", FormatError::unknown_descriptor, 2},
    {"(2' ')", FormatError::count_not_allowed, 2},
    {"(3/)", FormatError::count_not_allowed, 2},
    {"(X)", FormatError::missing_count, 2},
    {"(0X)", FormatError::zero_count, 2},
    {"(0I5)", FormatError::zero_count, 2},
    {"(I)", FormatError::missing_width, 2},
    {"(F.5)", FormatError::missing_width, 2},
    {"(I0)", FormatError::zero_width, 3},
    {"(A0)", FormatError::zero_width, 3},
    {"(F10)", FormatError::missing_digits, 4},
    {"(F10.)", FormatError::missing_digits, 5},
    {"(I5.)", FormatError::missing_digits, 4},
    {"(I1025)", FormatError::number_too_large, 5},
    {"(F10.99999999999)", FormatError::number_too_large, 8},
};

TEST(FormatCompile, FaultyNotationsAreRefusedWithTheirFault) {
    for (const BadNotation& row : bad_notations) {
        const recordio::FormatCheck check = compile_notation(row.notation);
        EXPECT_EQ(check.error, row.error) << "[" << row.notation << "]";
        EXPECT_EQ(check.position, row.position) << "[" << row.notation << "]";
    }
}

// The limit of 1024 is inclusive and holds for counts, widths, digits and skips alike; the table
// above has I1025 as the first value refused.
TEST(FormatCompile, LargestParametersAreAccepted) {
    for (const char* notation : {"(I1024.1024)", "(1024F1024.1024)", "(1024X)", "(1024A1024)"}) {
        const recordio::FormatCheck check = compile_notation(notation);
        EXPECT_EQ(check.error, FormatError::none) << "[" << notation << "]";
    }
}

TEST(FormatCompile, LiteralTooLongForTheBackOffsetIsRefused) {
    // The back offset for n characters is n + 7: one code byte, five of length, the text and the
    // 0x1E. With n = 0xFFFF - 7 it is exactly 0xFFFF, the largest that two bytes hold.
    std::string notation = "('" + std::string(0xFFFF - 7, 'x') + "')";
    EXPECT_EQ(compile_notation(notation).error, FormatError::none);
    // One more character would need an offset of 0x10000.
    notation = "('" + std::string(0xFFFF - 6, 'x') + "')";
    EXPECT_EQ(compile_notation(notation).error, FormatError::format_too_long);
}

// A notation that does not compile stops the build of its translation unit, and the
// diagnostic names the fault. The compiler is run on a small source holding such formats.
TEST(FormatCompile, FaultyNotationIsACompileError) {
    const char* compilers[] = {"c++", "g++", "clang++"};
    const char* compiler = nullptr;
    for (const char* c : compilers) {
        if (std::system((std::string("command -v ") + c + " >/dev/null 2>&1").c_str()) == 0) {
            compiler = c;
            break;
        }
    }
    if (!compiler) GTEST_SKIP() << "no compiler on the path";

    // The process id keeps test processes running at the same time from overwriting each other's
    // files. The result is a prefix of file names, not a directory.
    const std::string dir = testing::TempDir() + "plovek-format-" + std::to_string(getpid()) + "-";
    auto compile = [&](const std::string& name, const std::string& body) {
        const std::string source = dir + name + ".cpp";
        const std::string log = dir + name + ".log";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the compiler opens the source.
        std::ofstream(source) << "#include \"recordio/format-compile.h\"\n" << body;
        // Checking the syntax is enough, since the formats are evaluated at compile time, and no
        // object file is left to remove.
        const std::string command = std::string(compiler) + " -std=c++20 -fsyntax-only -I" +
                                    PLOVEK_SOURCE_DIR "/src " + source + " >" + log + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        // The log is read whole before it is removed. The extra parentheses keep the line from
        // being parsed as a function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(source.c_str());
        std::remove(log.c_str());
        return std::pair{status, text};
    };

    const auto [good_status, good_log] =
        compile("format-good", "constexpr auto f = recordio::format<\"(' ', 2F10.5)\">;\n");
    // A sound format has to pass first; otherwise a wrong include path or option would make the
    // faulty ones below fail for another reason.
    ASSERT_EQ(good_status, 0) << good_log;

    struct Case {
        const char* notation;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"(I)", "descriptor_needs_a_width"},
        {"(' abc)", "unclosed_literal"},
        {"(A36 A36)", "missing_comma_between_items"},
        {"(3H ABC)", "unknown_descriptor"},
    };
    for (const Case& c : cases) {
        const auto [status, log] =
            compile("format-bad",
                    std::string("constexpr auto f = recordio::format<\"") + c.notation + "\">;\n");
        EXPECT_NE(status, 0) << "[" << c.notation << "]";
        // A nonzero status alone could come from any error, so the log must also name the expected
        // fault.
        EXPECT_NE(log.find(c.diagnostic), std::string::npos) << "[" << c.notation << "]\n" << log;
    }
}

}  // namespace
