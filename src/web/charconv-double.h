// The conversions of a double to its shortest text and back that <charconv> declares and
// emscripten's standard library lacks, built on {fmt} and fast_float with the standard's results.
#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace plovek_web {

// The shortest text that reads back as x, in the notation of printf's %f or %e, whichever is
// shorter (%f on a tie): "1e+16", "0.001", "123456789012345683968".
inline std::string texto_corto(double x) {
    if (!std::isfinite(x) || x == 0.0) return fmt::format("{}", x);
    // The shortest digits and the decimal exponent of the first one, from {fmt}'s shortest form,
    // which is "d.ddde+XX" or "ddd.ddd".
    const std::string corto = fmt::format("{}", std::fabs(x));
    const std::size_t e = corto.find('e');
    const std::string mantisa = corto.substr(0, e);
    const std::size_t punto = mantisa.find('.');
    std::string cifras = mantisa;
    if (punto != std::string::npos) cifras.erase(punto, 1);
    int exponente = (e == std::string::npos ? 0 : std::stoi(corto.substr(e + 1))) +
                    static_cast<int>(punto == std::string::npos ? mantisa.size() : punto) - 1;
    const std::size_t primera = cifras.find_first_not_of('0');
    exponente -= static_cast<int>(primera);
    cifras = cifras.substr(primera, cifras.find_last_not_of('0') + 1 - primera);
    const std::string signo = x < 0 ? "-" : "";

    std::string cientifica = signo + cifras.substr(0, 1);
    if (cifras.size() > 1) cientifica += "." + cifras.substr(1);
    cientifica += fmt::format("e{}{:02}", exponente < 0 ? '-' : '+', std::abs(exponente));
    std::string fija;
    const int largo = static_cast<int>(cifras.size());
    if (exponente >= largo - 1) {
        // A whole number: %f writes its exact value, digits beyond the shortest ones included.
        fija = fmt::format("{:.0f}", x);
    } else if (exponente >= 0) {
        fija = signo + cifras.substr(0, exponente + 1) + "." + cifras.substr(exponente + 1);
    } else {
        fija = signo + "0." + std::string(-exponente - 1, '0') + cifras;
    }
    return fija.size() <= cientifica.size() ? fija : cientifica;
}

// The double that [first, last) begins with, as std::from_chars reads it: out of range (and x
// unchanged) when the text's value overflows the double or rounds to 0 from digits that are not.
inline std::from_chars_result leer_doble(const char* first, const char* last, double& x) {
    double valor = 0.0;
    const auto [fin, error] = fast_float::from_chars(first, last, valor);
    if (error != std::errc{}) return {fin, error};
    const char* p = first + (first != last && *first == '-');
    const bool literal = p != last && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N');
    bool no_cero = false;
    for (; p != fin && *p != 'e' && *p != 'E'; ++p) no_cero = no_cero || (*p >= '1' && *p <= '9');
    if ((std::isinf(valor) && !literal) || (valor == 0.0 && no_cero)) return {fin, std::errc::result_out_of_range};
    x = valor;
    return {fin, std::errc{}};
}

}  // namespace plovek_web

#ifndef PLOVEK_WEB_SIN_STD
namespace std {

inline to_chars_result to_chars(char* first, char* last, double x) {
    const string texto = plovek_web::texto_corto(x);
    if (texto.size() > static_cast<size_t>(last - first)) return {last, errc::value_too_large};
    return {first + texto.copy(first, texto.size()), errc{}};
}

inline from_chars_result from_chars(const char* first, const char* last, double& x) {
    return plovek_web::leer_doble(first, last, x);
}

}  // namespace std
#endif
