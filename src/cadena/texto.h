// Numbers in the engine's messages and in the writers' text: the shortest text that reads back
// as the same value, fixed or exponent notation, whichever is shorter; and the number a whole
// text spells, as the readers of cases and of command lines take it.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace cadena {

// "0.1", "100000", "1e-12"; a float reads back as the same single-precision value.
template <class Real>
std::string texto_corto(Real x) {
    char cifras[32];
    return std::string(cifras, std::to_chars(cifras, cifras + sizeof cifras, x).ptr);
}

// The number that the whole text spells, in the decimal notation of the C locale (a leading
// '+' allowed); none for anything else.
inline std::optional<double> numero_de(std::string_view texto) {
    double valor = 0.0;
    if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || error != std::errc{} || fin != texto.data() + texto.size()) return std::nullopt;
    return valor;
}

}  // namespace cadena
