// Fuzz harness of the free-form read of two reals, the read of the case and node records:
// arbitrary bytes as the records, read once as they are and once with a line end after them.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "recordio/free-form.h"
#include "support/memory-channel.h"

namespace {

using fuzz::require;
using recordio::Failure;

// Starting values that no read can give (a free-form read never stores a NaN), so that an
// element left unchanged is told apart from one that was assigned.
constexpr std::uint32_t unset_a = 0x7FC0A5A5u, unset_b = 0x7FC05A5Au;

struct Outcome {
    bool completed;
    std::optional<Failure> failure;
    std::uint32_t a, b;
};

Outcome read_two(std::string text) {
    testing_support::MemorySource source(std::move(text));
    float a = std::bit_cast<float>(unset_a), b = std::bit_cast<float>(unset_b);
    const recordio::Item items[] = {recordio::item(a), recordio::item(b)};
    bool completed = recordio::read_free(source, items);
    return {completed, source.failure(), std::bit_cast<std::uint32_t>(a),
            std::bit_cast<std::uint32_t>(b)};
}

bool free_form_failure(Failure f) {
    switch (f) {
        case Failure::integer_overflow:
        case Failure::invalid_integer:
        case Failure::real_indefinite:
        case Failure::invalid_real:
        case Failure::real_overflow:
        case Failure::end_of_file:
        case Failure::repeat_not_positive:
        case Failure::multiple_repeat:
        case Failure::invalid_list_number: return true;
        default: return false;
    }
}

void check_outcome(const Outcome& o, std::string_view text) {
    require(o.completed != o.failure.has_value(), "a read ends false exactly when it fails", text);
    if (o.failure) require(free_form_failure(*o.failure), "a failure of a free-form read", text);
    for (std::uint32_t bits : {o.a, o.b}) {
        bool unset = bits == unset_a || bits == unset_b;
        require(unset || std::isfinite(std::bit_cast<float>(bits)), "an assigned real is finite",
                text);
    }
}

// A plain decimal number: optional sign, digits with an optional point, an optional exponent
// E or e with an optional sign and one to two digits; at most 17 significant digits, so that
// the host's correctly rounded conversion is the reference.
bool plain_number(std::string_view s) {
    std::size_t i = 0, digits = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] == '.' && !point) {
            point = true;
        } else if (s[i] >= '0' && s[i] <= '9') {
            ++digits;
        } else {
            break;
        }
    }
    if (digits == 0 || digits > 17) return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == start || i - start > 2) return false;
    }
    return i == s.size();
}

// The first record as two plain numbers separated by blanks or one comma, when it is one.
bool two_plain_numbers(std::string_view text, std::string& first, std::string& second) {
    std::string_view record = text.substr(0, text.find_first_of("\r\n"));
    std::size_t a = record.find_first_not_of(' ');
    if (a == std::string_view::npos) return false;
    std::size_t a_end = record.find_first_of(" ,", a);
    if (a_end == std::string_view::npos) return false;
    std::size_t b = record.find_first_not_of(' ', a_end);
    if (b != std::string_view::npos && record[b] == ',') b = record.find_first_not_of(' ', b + 1);
    if (b == std::string_view::npos) return false;
    std::size_t b_end = record.find_first_of(" ,", b);
    std::string_view tail = b_end == std::string_view::npos ? "" : record.substr(b_end);
    if (tail.find_first_not_of(' ') != std::string_view::npos) return false;
    first = record.substr(a, a_end - a);
    second = record.substr(b, b_end == std::string_view::npos ? record.size() - b : b_end - b);
    return plain_number(first) && plain_number(second);
}

// Checks a read of two plain numbers against the host's conversion: the correctly rounded
// value, or the overflow failure for a value beyond the largest finite real.
void check_against_host(const Outcome& o, std::string_view text) {
    std::string first, second;
    if (!two_plain_numbers(text, first, second)) return;
    bool overflow = false;
    std::uint32_t expected[2] = {};
    const std::string* numbers[] = {&first, &second};
    for (int k = 0; k < 2; ++k) {
        const long double exact = std::strtold(numbers[k]->c_str(), nullptr);
        const long double largest = std::numeric_limits<float>::max();
        // Right at the largest real the host's rounding and the overflow test may part; such a
        // value is not checked.
        if (std::fabs(std::fabs(exact) / largest - 1.0L) < 1e-6L) return;
        if (std::fabs(exact) > largest) {
            overflow = true;
            break;
        }
        expected[k] = std::bit_cast<std::uint32_t>(std::strtof(numbers[k]->c_str(), nullptr));
    }
    if (overflow) {
        require(o.failure == Failure::real_overflow, "a value beyond the largest real fails", text);
        return;
    }
    require(o.completed, "two plain numbers are read", text);
    require(o.a == expected[0] && o.b == expected[1], "plain numbers read as the host reads them",
            text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Outcome as_given = read_two(text);
    check_outcome(as_given, text);
    const Outcome with_line_end = read_two(text + "\n");
    check_outcome(with_line_end, text + "\n");
    check_against_host(with_line_end, text);
    // A line end after the last record only adds a record end: a read that completed without it
    // reads the same values with it.
    if (as_given.completed) {
        require(with_line_end.completed && with_line_end.a == as_given.a &&
                    with_line_end.b == as_given.b,
                "a final line end changes no value that was read", text);
    }
    return 0;
}
