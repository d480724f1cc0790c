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

// What the search for a limit found: the smallest n that keeps within it, if any, and the n of
// 1..aisladores_para_max whose most stressed insulator takes least (the smallest n within 1e-12
// of that least), with that insulator's voltage in kV.
struct AisladoresPara {
    std::optional<int> aisladores;
    int mejor = 0;
    double kv_mejor = 0.0;
};

// The smallest n (1..aisladores_para_max) whose most stressed insulator takes at most kv_max
// kV at the case's tension (to a relative 1e-12); when none suffices, every n is tried and the
// best one reached is given.
// Precondition: comprobar(caso) and comprobar_aisladores_para(caso, kv_max) without the search
// (a tension, a uniform case, kv_max above 0) find no fault.
AisladoresPara aisladores_para(const Caso& caso, double kv_max);

// What keeps the search from a length for the limit kv_max: no tension (the key "tension_kv",
// the tension at fault), values that vary along the string (the key "C", the case), a limit that
// is not a number above 0 (the key "kv", the study), or no n up to aisladores_para_max that
// suffices (the key "kv", the study, with the lowest kV reached and its n). It runs the search.
// Precondition: comprobar(caso) finds no fault.
std::optional<Defecto> comprobar_aisladores_para(const Caso& caso, double kv_max);

}  // namespace cadena
