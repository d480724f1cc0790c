// Sweeps: a case computed over every combination of values of some of its parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cadena/caso.h"

namespace cadena {

// The parameters a sweep can vary: the number of insulators, m = CT/C, C, CT and CC (every
// insulator or joint alike, in the case's unit) and the line-to-earth tension in kV.
enum class Parametro { aisladores, m, C, CT, CC, kv };

std::optional<Parametro> parametro_de(std::string_view nombre);
std::string_view nombre(Parametro parametro);

// The values inicio + i paso for i = 0 .. floor((fin - inicio) / paso + 1e-9).
struct Rango {
    Parametro parametro;
    double inicio = 0.0, fin = 0.0, paso = 0.0;

    std::uint64_t valores() const;  // precondition: comprobar_rango finds no fault
    double valor(std::uint64_t i) const { return inicio + static_cast<double>(i) * paso; }
};

// The most cases a sweep computes.
inline constexpr std::uint64_t casos_max = 100000000;

// What makes a range wrong in itself: a value that is not finite, a step of 0, a step whose sign
// does not lead from inicio to fin, more than casos_max values, or values the parameter cannot
// take (aisladores whole from 1 to aisladores_max, C and kv above 0, m, CT, CC not negative).
std::optional<std::string> comprobar_rango(const Rango& rango);

// Several ranges, all their combinations, the first range varying slowest.
struct Barrido {
    std::vector<Rango> rangos;

    // The number of combinations, or casos_max + 1 when there are more than casos_max.
    std::uint64_t casos() const;
    // The values of combination i, one per range.
    void valores(std::uint64_t i, std::span<double> valores) const;
};

// What makes the sweep unusable: a parameter twice, both m and CT, more than casos_max
// combinations. Each range must have passed comprobar_rango.
std::optional<std::string> comprobar_barrido(const Barrido& barrido);

// What makes the sweep unusable for the case: aisladores for a case whose values differ along
// the string (see uniforme in aisladores-para.h).
std::optional<std::string> comprobar_barrido(const Barrido& barrido, const Caso& caso);

// The case with the values of one combination: aisladores resizes it first, C replaces every
// C (and CT = m C when the case gives m), m gives CT = m C, CT replaces every CT (the case then
// gives no m), CC every CC, kv the tension. Capacitances are given in the case's unit.
// Precondition: comprobar_barrido(barrido, caso) finds no fault.
Caso caso_del_barrido(const Caso& caso, const Barrido& barrido, std::span<const double> valores);
// The same into c, whose storage is reused.
void caso_del_barrido(const Caso& caso, const Barrido& barrido, std::span<const double> valores,
                      Caso& c);

}  // namespace cadena
