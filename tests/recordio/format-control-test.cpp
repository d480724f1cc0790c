// Tests of the format interpreter: the order of its callbacks and descriptors, repeats, the
// final pass, resumption past the end, and the decoding of bytes that come from elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "recordio/format-compile.h"
#include "recordio/format-control.h"

namespace {

using recordio::DecodedFormat;
using recordio::Descriptor;
using recordio::format;
using recordio::FormatControl;
using recordio::FormatView;

// Logs every callback and descriptor as a word: 'text', nX, /, and I10.1 (w.m), F10.6, A, A36.
class Log final : public recordio::FormatActions {
public:
    std::string words;
    int breaks_allowed = 1000;  // a record break beyond this many ends the statement

    bool literal(std::string_view text) override {
        add("'" + std::string(text) + "'");
        return true;
    }
    bool column_skip(std::int32_t n) override {
        add(std::to_string(n) + "X");
        return true;
    }
    bool record_break() override {
        add("/");
        return --breaks_allowed >= 0;
    }
    void descriptor(const Descriptor& d) {
        std::string w;
        switch (d.code) {
            case recordio::FormatCode::a: w = "A" + (d.w ? std::to_string(d.w) : ""); break;
            case recordio::FormatCode::i:
                w = "I" + std::to_string(d.w) + "." + std::to_string(d.d);
                break;
            case recordio::FormatCode::f:
                w = "F" + std::to_string(d.w) + "." + std::to_string(d.d);
                break;
            default: w = "?";
        }
        add(w);
    }
    void add(const std::string& w) { words += (words.empty() ? "" : " ") + w; }
};

// Walks the format for `values` waiting values, then the final pass; "none" marks a value that
// found no descriptor.
std::string walk(FormatView fmt, int values, Log& log) {
    FormatControl control(fmt);
    for (int k = 0; k < values; ++k) {
        const Descriptor* d = nullptr;
        if (!control.next(log, d)) return log.words + " <ended>";
        if (d)
            log.descriptor(*d);
        else
            log.add("none");
    }
    log.add("|");
    if (!control.finish(log)) return log.words + " <ended>";
    return log.words;
}

// A compiled format is walked by the items decoded when it was compiled; its bytes alone,
// decoded at run time, must walk the same way.
std::string walk(FormatView fmt, int values) {
    Log log;
    std::string words = walk(fmt, values, log);
    const auto decoded = DecodedFormat::decode({fmt.bytes, fmt.size});
    EXPECT_TRUE(decoded.has_value());
    if (decoded) {
        Log bytes_log;
        EXPECT_EQ(walk(*decoded, values, bytes_log), words);
    }
    return words;
}

TEST(FormatControl, WalksItemsInOrderAndStopsAtTheNextDataDescriptor) {
    struct Case {
        FormatView fmt;
        int values;
        const char* expected;
    };
    const Case cases[] = {
        {format<"(' ', I10, F10.6, 5X, 2I5, F10.6)">, 5, "' ' I10.1 F10.6 5X I5.1 I5.1 F10.6 |"},
        {format<"('A', I3, 'B', I3, 'C')">, 1, "'A' I3.1 | 'B'"},
        {format<"(' ', 2F10.5, ' END')">, 1, "' ' F10.5 |"},
        {format<"(' ', 2F10.5, ' END')">, 2, "' ' F10.5 F10.5 | ' END'"},
        {format<"(I5.3, A, 2A4)">, 3, "I5.3 A A4 |"},
        {format<"(//' X'/' ',A36,2X/' =>')">, 1, "/ / ' X' / ' ' A36 | 2X / ' =>'"},
        {format<"(' PROMPT'/' =>')">, 0, "| ' PROMPT' / ' =>'"},
        {format<"()">, 0, "|"},
        // Parameters above 126 are stored in five bytes.
        {format<"(' ', I127, F300.200, 200X, A150)">, 3, "' ' I127.1 F300.200 200X A150 |"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(walk(c.fmt, c.values), c.expected) << "[" << c.expected << "]";
}

TEST(FormatControl, ValuesBeyondTheFormatResumeAtTheFirstItemInANewRecord) {
    EXPECT_EQ(walk(format<"(' ', I3)">, 3), "' ' I3.1 / ' ' I3.1 / ' ' I3.1 |");
    EXPECT_EQ(walk(format<"(2I3, ' E')">, 3), "I3.1 I3.1 ' E' / I3.1 |");
}

TEST(FormatControl, AFormatWithoutDataDescriptorsServesNoValue) {
    EXPECT_EQ(walk(format<"(' NOTHING'/)">, 2), "' NOTHING' / none none |");
}

TEST(FormatControl, AnEndedStatementStopsTheWalkAtOnce) {
    Log log;
    log.breaks_allowed = 1;
    EXPECT_EQ(walk(format<"(' A'/' B'/' C', I1)">, 1, log), "' A' / ' B' / <ended>");
}

// Every cut of a compiled format, copied to storage of exactly its size, is refused by the
// decoding without a read outside it (the sanitizer build watches the reads).
TEST(DecodedFormat, TruncatedBytesAreRefusedWithoutReadingPastThem) {
    constexpr auto row = format<"(' ', I10, F10.6, 5X, 2I5, F10.6, ' END', I127)">;
    for (std::size_t size = 0; size < row.bytes.size(); ++size) {
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[size ? size : 1]);
        std::copy(row.bytes.begin(), row.bytes.begin() + size, exact.get());
        EXPECT_FALSE(DecodedFormat::decode({exact.get(), size})) << "[" << size << "]";
    }
    EXPECT_TRUE(DecodedFormat::decode({row.bytes.data(), row.bytes.size()}));
}

TEST(DecodedFormat, BytesThatAreNoFormatOfThisSystemAreRefused) {
    const std::vector<std::uint8_t> refused[] = {
        {0x05, 0x1E, 0x02, 0x00},                                   // an unknown code
        {0x48, 0x7F, 0x01, 0x04, 0x00, 0x00, 0x1E, 0x07, 0x00},     // a width above the limit
        {0x48, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0x1E, 0x07, 0x00},     // a negative width
        {0x22, 0x05, 'A', 0x1E, 0x04, 0x00},                        // a text past the end
        {0x48, 0x03, 0x1E, 0x09, 0x00},                             // a back offset before the start
        {0x22, 0x02, 'A', 'B', 0x48, 0x03, 0x1E, 0x05, 0x00},       // one into a literal's text
        {0x48, 0x03, 0x1E, 0x03, 0x00, 0x12},                       // a byte after the end item
    };
    for (const auto& bytes : refused)
        EXPECT_FALSE(DecodedFormat::decode({bytes.data(), bytes.size()}))
            << "[" << ::testing::PrintToString(bytes) << "]";
}

// A back offset to another item than the first, which the compiler never writes, is followed.
TEST(DecodedFormat, ReversionResumesWhereTheBackOffsetLeads) {
    const std::vector<std::uint8_t> bytes = {0x12, 0x48, 0x03, 0x1E, 0x03, 0x00};
    const auto decoded = DecodedFormat::decode({bytes.data(), bytes.size()});
    ASSERT_TRUE(decoded);
    Log log;
    EXPECT_EQ(walk(*decoded, 2, log), "/ I3.1 / I3.1 |");
}

}  // namespace
