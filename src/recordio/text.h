// Fixed-length, blank-padded texts: file names, titles and one-character answers.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace recordio {

template <std::size_t N>
struct Text {
    std::array<char, N> chars{};

    constexpr Text() { chars.fill(' '); }
    // Copies the leftmost N characters of s and pads the rest with blanks.
    constexpr Text(std::string_view s) {
        chars.fill(' ');
        std::copy_n(s.begin(), std::min(s.size(), N), chars.begin());
    }

    static constexpr std::size_t length = N;
    constexpr std::string_view view() const { return {chars.data(), N}; }
    constexpr char* data() { return chars.data(); }
    constexpr const char* data() const { return chars.data(); }
};

// Two texts are equal when they are equal after the shorter one is padded with blanks.
constexpr bool padded_equal(std::string_view a, std::string_view b) {
    if (a.size() < b.size()) std::swap(a, b);
    if (a.substr(0, b.size()) != b) return false;
    return a.substr(b.size()).find_first_not_of(' ') == std::string_view::npos;
}

template <std::size_t N, std::size_t M>
constexpr bool operator==(const Text<N>& a, const Text<M>& b) {
    return padded_equal(a.view(), b.view());
}

template <std::size_t N>
constexpr bool is_blank(const Text<N>& t) {
    return padded_equal(t.view(), {});
}

}  // namespace recordio
