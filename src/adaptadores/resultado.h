// A case computed: its solution and analysis, with the grading ring when one was designed.
#pragma once

#include <optional>

#include "cadena/analisis.h"
#include "cadena/anillo.h"
#include "cadena/caso.h"
#include "cadena/resolver.h"

namespace adaptadores {

struct Resultado {
    cadena::Caso caso;  // with the ring's CC when there is a ring
    cadena::Solucion solucion;
    cadena::Analisis analisis;
    std::optional<cadena::Anillo> anillo;
};

// Solves the case; with `anillo`, designs the grading ring first and solves the case with it.
// Precondition: comprobar(caso) finds no fault.
Resultado calcular(cadena::Caso caso, bool anillo);

}  // namespace adaptadores
