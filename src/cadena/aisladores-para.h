// The number of insulators a tension needs: the shortest uniform string whose most stressed
// insulator stays within a limit.
#pragma once

#include <optional>

#include "cadena/caso.h"

namespace cadena {

// The largest string the search tries.
inline constexpr int aisladores_para_max = 1000;

// True when C, CT, CC and G are each given once (Caso::unicos) or one value along the whole
// string: a case that can be made any length.
bool uniforme(const Caso& caso);

// The case with n insulators of the case's C, CT (m C when the case gives m), CC and G: a value
// given once holds whatever n the case has, and stays given once; a key without one takes the
// value its array holds (0 for a joint of a string of one insulator).
// Precondition: uniforme(caso), 1 <= n <= aisladores_max.
Caso con_aisladores(const Caso& caso, int n);
// The same into c, whose storage is reused (c may be caso itself): a sweep resizes case after
// case without allocating.
void con_aisladores(const Caso& caso, int n, Caso& c);

// The smallest n (1..aisladores_para_max) whose most stressed insulator takes at most kv_max
// kV at the case's tension (to a relative 1e-12); none when no such n suffices.
// Precondition: comprobar(caso) finds no fault, uniforme(caso), the case has a tension.
std::optional<int> aisladores_para(const Caso& caso, double kv_max);

}  // namespace cadena
