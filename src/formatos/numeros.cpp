// The conversions of numbers to text and back shared by every reader and writer.
#include "formatos/numeros.h"

#include <charconv>

#include <fmt/format.h>

namespace formatos {

std::string corto(double x) { return fmt::format("{}", x); }

std::optional<double> numero_de(std::string_view texto) {
    double valor = 0.0;
    if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || error != std::errc{} || fin != texto.data() + texto.size()) return std::nullopt;
    return valor;
}

}  // namespace formatos
