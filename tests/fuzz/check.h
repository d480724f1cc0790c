// The findings of a fuzz harness: a broken expectation shown with the text that broke it, and
// an abort, so that the fuzzer keeps the input as a crash case.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Bytes made readable: printable characters as they are, every other byte as \xNN.
inline std::string shown(std::string_view bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '\\') {
            s += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            s += escaped;
        }
    }
    return s;
}

inline void require(bool ok, std::string_view what, std::string_view text = {}) {
    if (ok) return;
    std::fprintf(stderr, "finding: %.*s [%s]\n", static_cast<int>(what.size()), what.data(),
                 shown(text).c_str());
    std::abort();
}

}  // namespace fuzz
