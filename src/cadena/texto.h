// Numbers in the engine's messages and in the writers' text: the shortest text that reads back
// as the same value, fixed or exponent notation, whichever is shorter.
#pragma once

#include <charconv>
#include <string>

namespace cadena {

// "0.1", "100000", "1e-12"; a float reads back as the same single-precision value.
template <class Real>
std::string texto_corto(Real x) {
    char cifras[32];
    return std::string(cifras, std::to_chars(cifras, cifras + sizeof cifras, x).ptr);
}

}  // namespace cadena
