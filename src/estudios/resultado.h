// A case computed: its solution and analysis, with what a study adds to it (the grading ring,
// the partial ring, failed insulators, a fit to measurements, the values of a sweep).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cadena/ajuste.h"
#include "cadena/analisis.h"
#include "cadena/anillo.h"
#include "cadena/caso.h"
#include "cadena/resolver.h"

namespace estudios {

struct AnilloParcial {
    int K = 0;               // the joints nearest the conductor that the ring couples
    double X = 0.0;          // the capacitance added at each, in farads or per unit
    double eficiencia_sin_anillo = 0.0;
};

struct Resultado {
    cadena::Caso caso;  // with the ring's CC when there is a ring, the fit's m and CC with a fit
    cadena::Solucion solucion;
    cadena::Analisis analisis;
    std::optional<cadena::Anillo> anillo;
    std::optional<AnilloParcial> anillo_parcial;
    // The short-circuited insulators and the most stressed one of the healthy string.
    std::vector<int> fallados;
    std::optional<cadena::Aislador> mas_solicitado_sin_fallo;
    std::optional<cadena::Ajuste> ajuste;
    // The swept parameters of the case and their values, in the order of the sweep.
    std::vector<std::pair<std::string, double>> barrido;
};

// Solves the case; with `anillo`, designs the grading ring first and solves the case with it.
// Precondition: comprobar(caso) finds no fault.
Resultado calcular(cadena::Caso caso, bool anillo);

// Solves the case with the partial ring of its K joints nearest the conductor.
// Precondition: comprobar(caso) and cadena::comprobar_anillo_parcial find no fault.
Resultado calcular_anillo_parcial(cadena::Caso caso, int K);

// Solves the case with the insulators of `fallados` short-circuited, and the healthy string.
// Precondition: comprobar(caso) and cadena::comprobar_fallados find no fault.
Resultado calcular_fallados(cadena::Caso caso, std::vector<int> fallados);

// Solves the case with the fit's parameters and its suspects short-circuited.
Resultado calcular_ajuste(cadena::Caso caso, cadena::Ajuste ajuste);

// Why the grading ring does not fit the case (leakage), in the system's words; nothing when it
// fits.
std::optional<std::string> anillo_no_cabe(const cadena::Caso& caso);

// The case resized to the fewest insulators whose most stressed one takes at most kv kV, or why
// there is none: no tension (`tension` names where a user gives it), values that vary along the
// string, or no such string up to cadena::aisladores_para_max.
std::variant<cadena::Caso, std::string> con_aisladores_para(const cadena::Caso& caso, double kv,
                                                            std::string_view tension);

}  // namespace estudios
