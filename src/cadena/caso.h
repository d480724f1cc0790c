// The case of a string of insulators: its capacitances, already in farads (or per unit), and
// the tension of the line, with the check that says what makes a case unusable.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadena {

// The largest string the engine computes.
inline constexpr int aisladores_max = 1000000;

// The highest line tension a case takes, in kV: above it a tension is likely given in volts.
inline constexpr double tension_kv_max = 10000.0;

// The line-to-earth tension of a three-phase line from its line-to-line tension.
inline double fase_tierra(double tension_linea) { return tension_linea / std::sqrt(3.0); }

// The largest string whose network couples joints beyond neighbours (a dense solve).
inline constexpr int aisladores_max_red = 2000;

// The unit in which a case gives its capacitances. `pu` takes them as they stand.
enum class Unidad { pF, nF, uF, F, pu };

// Farads in one unit (1 for pu), and the unit's name as a case file writes it.
double factor(Unidad unidad);
std::string_view nombre(Unidad unidad);
std::optional<Unidad> unidad_de(std::string_view nombre);
// A capacitance in farads (or per unit) in the given unit.
double en_unidad(double capacitancia, Unidad unidad);

// The partial capacitance between joints i < j of a string, in the unit of the case's arrays.
struct Acoplamiento {
    int i = 0, j = 0;
    double valor = 0.0;
};

// A string of n insulators numbered 1..n from the earthed end. Insulator k lies between joints
// k-1 and k; joint 0 is earth, joint n the conductor. Arrays are stored 0-based: C(k) at
// C[k - 1] (n values), CT(k) and CC(k) of inner joint k at CT[k - 1], CC[k - 1] (n - 1 values).
// Capacitances are in farads, or per unit when the unit is pu; `unidad` is the unit the case
// was given in, in which results show them.
struct Caso {
    std::string titulo;
    Unidad unidad = Unidad::pF;
    std::vector<double> C, CT, CC;
    // The ratio CT/C when the case gave it instead of CT (CT is then already m C).
    std::optional<double> m;
    // The line-to-earth tension in kV, when known.
    std::optional<double> tension_kv;
    // The leakage conductance G(k) of insulator k at G[k - 1] (n values), in microsiemens as
    // given and in siemens once in farads; empty for a string without leakage. It is never
    // given with the unit pu.
    std::vector<double> G;
    // The frequency of the line, in hertz; it matters only with leakage.
    double frecuencia_hz = 50.0;
    // The values given once for every insulator (C, G) or every inner joint (CT, CC), in the
    // unit of the arrays: they hold for any n, a string of one insulator (no joint) included.
    // Whoever replaces an array clears or updates its value here.
    struct Unicos {
        std::optional<double> C, CT, CC, G;
    } unicos;
    // Whether the case was given as a whole network of partial capacitances (see red.h): C(k)
    // then holds c(k-1, k), CT(k) c(0, k) and CC(k) c(k, n), with CT(1) = CC(n-1) = 0 since
    // c(0, 1) and c(n-1, n) are in C(1) and C(n); `acoplamientos` holds the couplings between
    // inner joints two or more apart (empty for a network of neighbours, solved as a ladder).
    bool red = false;
    std::vector<Acoplamiento> acoplamientos;
    // The network's c(0, n) between earth and the conductor: it carries no current that moves a
    // joint, so that no solve takes it, but the network has it and shows and writes it.
    double tierra_conductor = 0.0;

    int aisladores() const { return static_cast<int>(C.size()); }
    // Whether the case was given without n, for a study that finds it: it then has no arrays
    // (aisladores() is 0), and its values are those given once, which hold for any n (CT
    // from m when the case gave m).
    bool sin_aisladores() const { return C.empty() && unicos.C.has_value(); }
    // Whether the case has leakage: G along the string, or given once.
    bool con_fuga() const { return !G.empty() || unicos.G.has_value(); }
};

// Who is at fault when a case or a study cannot be computed, which tells a front end how to
// report it: the case's own values; the study's values (K, the failed insulators, a limit, a
// tolerance, a sweep); the measurements a fit takes; the tension of the line, which the study
// needs and the case lacks; or the kind of case, a network, which the study does not take (the
// run asks for what the case cannot give).
enum class Culpa { caso, estudio, medidas, tension, red };

// What makes a case or a study unusable: the key at fault, the element of an array (0-based;
// none for a scalar or the whole array), the reason in the system's words, such as "debe ser
// mayor que 0, no -1" (values as the case holds them), and who is at fault.
struct Defecto {
    std::string clave;
    std::optional<std::size_t> elemento;
    std::string texto;
    Culpa culpa = Culpa::caso;
};

// The key at fault as the system writes it: "C(3)" for an element (insulator or joint 3), "CT"
// for the whole key.
std::string quien(const Defecto& defecto);

// The first fault of the case: n outside 1..aisladores_max (but for a case without n, whose
// values given once are checked alone), arrays of the wrong length, a value (the values given
// once included) that is not finite, a C not above 0, a CT, CC or G below 0,
// G with the unit pu, a frequency not above 0, a tension outside (0, tension_kv_max], or an
// insulator whose admittance is so small beside the case's largest capacitance that the solve
// has no finite answer (a spread of more than some 300 orders of magnitude), or a value above 0
// so small that in farads (C, CT, CC, couplings; in pu as it stands) or siemens (G) it falls
// below the normal doubles, where it loses its digits (below 1e-295 pF, 1e-301 uS); for a network, a
// coupling beyond neighbours between joints that are not inner or two apart, or not finite or
// below 0, or such couplings in a string of more than aisladores_max_red insulators.
std::optional<Defecto> comprobar(const Caso& caso);

// The least value above 0 of a capacitance given in the unit that comprobar takes: a smaller one
// falls in farads below the normal doubles (1e-295 for pF, 1e-307 for F and pu).
double menor_valor(Unidad unidad);

// What makes a tension in kV unusable ("debe ser mayor que 0 kV, no -3"), or none.
std::optional<std::string> defecto_de_tension(double kv);

// The case given in its own unit with its capacitances turned into farads (unchanged for pu)
// and its G from microsiemens into siemens.
// A reader checks the values first, so that a refusal shows them as given.
Caso en_faradios(Caso caso);

// The case with its CC replaced (n - 1 values in farads or per unit), no longer given once.
Caso con_CC(Caso caso, std::vector<double> CC);

}  // namespace cadena
