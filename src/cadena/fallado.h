// Failed insulators: a string with some insulators short-circuited (zero-value insulators).
#pragma once

#include <optional>
#include <span>

#include "cadena/caso.h"
#include "cadena/resolver.h"

namespace cadena {

// What makes the list of short-circuited insulators unusable for the case of n insulators: a
// number outside 1..n, one given twice (the key "fallados" and that element), or every
// insulator failed; the study is at fault.
std::optional<Defecto> comprobar_fallados(const Caso& caso, std::span<const int> fallados);

// The string with each insulator K of `fallados` (numbered from 1) short-circuited: joints K-1
// and K are one joint, with the capacitances to earth and to the conductor of both (and, in a
// network, every coupling of both). Insulator K
// then takes no voltage (tension 0, fase 0) and the healthy ones share the conductor's.
// The solution keeps n insulators and n + 1 joints.
// Precondition: comprobar(caso) and comprobar_fallados(caso, fallados) find no fault.
Solucion resolver_con_fallados(const Caso& caso, std::span<const int> fallados);

}  // namespace cadena
