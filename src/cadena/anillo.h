// The grading ring: the capacitances to the conductor that give every insulator 1/n of the
// voltage.
#pragma once

#include <optional>
#include <vector>

#include "cadena/caso.h"

namespace cadena {

struct Anillo {
    // CC(k) that inner joint k needs, at [k - 1], in farads or per unit as the case; for a
    // network, the c(k, n) the ring adds to the case's own.
    std::vector<double> CC;
    // Whether joint k can be given its CC(k): false where it would need a negative capacitance.
    std::vector<bool> realizable;

    bool todo_realizable() const;
    // The capacitances the ring gives: CC(k), or 0 at a joint that is not realisable.
    std::vector<double> realizado() const;
};

// What keeps the ring from the case: leakage (G), whose resistive share no capacitance to the
// conductor can match (the case at fault).
std::optional<Defecto> comprobar_anillo(const Caso& caso);

// With V(k) = k/n the nodal equation of inner joint k gives
//   CC(k) = (k CT(k) + C(k) - C(k+1)) / (n - k),
// from the case's C and CT (graded C included); its own CC plays no part. The difference of the
// C is taken first: for equal C it is exactly 0, and CC(k) is k CT(k) / (n - k) to the last bit.
// For a network the nodal equation of joint k with V(j) = j/n gives the c(k, n) to add,
//   a(k) = sum over j != k of c(k, j) (k - j) / (n - k),
// the case's own c(k, n) included (it enters as -c(k, n)).
// Precondition: comprobar(caso) finds no fault.
Anillo disenar_anillo(const Caso& caso);

// The case with the ring that can be built: a ladder's CC replaced by Anillo::realizado(), a
// network's c(k, n) increased by it.
Caso con_anillo(Caso caso, const Anillo& anillo);

}  // namespace cadena
