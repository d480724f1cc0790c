// The number of insulators a tension needs: the shortest uniform string whose most stressed
// insulator stays within a limit.
#pragma once

#include <optional>

#include "cadena/caso.h"

namespace cadena {

// The largest string the search tries.
inline constexpr int aisladores_para_max = 1000;

// True when C, CT, CC and G are each one value along the whole string: a case that can be
// made any length.
bool uniforme(const Caso& caso);

// The case with n insulators of the case's C, CT (m C when the case gives m; 0 for a case of
// one insulator without m), CC and G.
// Precondition: uniforme(caso), 1 <= n <= aisladores_max.
Caso con_aisladores(const Caso& caso, int n);

// The smallest n (1..aisladores_para_max) whose most stressed insulator takes at most kv_max
// kV at the case's tension (to a relative 1e-12); none when no such n suffices.
// Precondition: comprobar(caso) finds no fault, uniforme(caso), the case has a tension.
std::optional<int> aisladores_para(const Caso& caso, double kv_max);

}  // namespace cadena
