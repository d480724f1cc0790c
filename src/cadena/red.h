// Cases given as a whole network of partial capacitances between the joints of a string, and
// the dense solve of a network that couples joints beyond neighbours.
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "cadena/caso.h"

namespace cadena {

// What makes the couplings given for a string of n insulators unusable (the key
// "acoplamientos", the element at fault): joints outside 0 <= i < j <= n, a pair given twice,
// a value not finite or below 0, or an insulator k without a coupling above 0 between joints
// k-1 and k (the element that gives it as 0, or none when it is not given).
std::optional<Defecto> comprobar_red(int n, std::span<const Acoplamiento> acoplamientos);

// The case made a network of n insulators with the given couplings (pairs given more than once
// add up): its C, CT, CC and couplings beyond neighbours replaced, its m and values given once
// cleared. The other values (title, unit, tension, G, frequency) are kept.
Caso con_red(Caso caso, int n, std::span<const Acoplamiento> acoplamientos);

// The coupling c(i, j), 0 <= i < j <= n, added to the case where it belongs: C(j) for
// neighbours, CT(j) for earth, CC(i) for the conductor, else the couplings beyond neighbours
// (which makes the case a network); a coupling between earth and the conductor carries no
// current that moves a joint and is kept apart, in Caso::tierra_conductor.
void acoplar(Caso& caso, int i, int j, double valor);

// Every coupling of a case above 0 as a network (a ladder included, c(0, 1) = C(1) + CT(1) and
// c(n-1, n) = C(n) + CC(n-1)), each pair once, ordered by i then j; c(0, n), which no solve
// takes, is not among them.
std::vector<Acoplamiento> red_de(const Caso& caso);

// The nodal equations of a network's inner joints 1..n-1 as its dense solve takes them: the
// ladder's part (d on the diagonal, du beside it: m = n - 1 and m - 1 values) and the
// right-hand side b (m values), every admittance scaled by 2^exponente, the power of two that
// brings the case's largest near 1. Without leakage they are real (resolver.cpp); with it they
// are divided by j w, so that a capacitance stands as itself and a conductance as -j G / w
// (fuga.cpp). Precondition: comprobar(caso) finds no fault and n >= 2.
template <class T>
struct Ecuaciones {
    int exponente = 0;
    std::vector<T> d, du, b;
};
Ecuaciones<double> ecuaciones(const Caso& caso);
Ecuaciones<std::complex<double>> ecuaciones_con_fuga(const Caso& caso);

// The matrix of a network's equations (as resolver_red forms it from the ladder's part and the
// couplings beyond neighbours of `caso`, m x m by rows) factorised as L L^T in place of its
// lower triangle; and A x = b solved with that factor, b replaced by x. A factor serves any
// number of right-hand sides.
template <class T>
std::vector<T> factor_de_red(const Caso& caso, int exponente, std::span<const T> d, std::span<const T> du);
template <class T>
void sustituir(const std::vector<T>& factor, std::vector<T>& b);

// The potentials of the inner joints of a network from the nodal equations of joints 1..n-1:
// the ladder's part of the matrix (d on the diagonal, du beside it: m = n - 1 and m - 1
// values, already scaled by 2^exponente), with the couplings beyond neighbours of `caso`
// scaled by the same power added, and b (m values) replaced by V(1..n-1). The matrix is
// factorised as L L^T without pivoting, by rows in blocks that stay in the cache, in
// O(n^3 / 3) operations and O(n^2) memory.
// A real network's matrix is symmetric positive definite, so that the factorisation is
// backward stable. With leakage it is complex symmetric, A = B - j D with B real symmetric
// positive definite (the capacitances) and D positive semidefinite (the conductances over w):
// every leading block then has the positive definite Hermitian part B, so that elimination
// without pivoting meets no zero pivot, and its growth stays small (below 3 where D is
// definite too), which is why the same factorisation, with complex square roots, serves it
// without the row interchanges that would break the symmetry.
// Precondition: comprobar(caso) finds no fault, n >= 2 and caso.acoplamientos is not empty.
void resolver_red(const Caso& caso, int exponente, std::span<const double> d, std::span<const double> du,
                  std::vector<double>& b);
void resolver_red(const Caso& caso, int exponente, std::span<const std::complex<double>> d,
                  std::span<const std::complex<double>> du, std::vector<std::complex<double>>& b);

}  // namespace cadena
