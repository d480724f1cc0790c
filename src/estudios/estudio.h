// The study of a run: what is computed on each case, with the check that says why it does not
// fit a case and the one computation that the command, the module and the page share.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "cadena/ajuste.h"
#include "cadena/barrido.h"
#include "cadena/caso.h"
#include "estudios/resultado.h"

namespace estudios {

// The case as it stands.
struct Sencillo {};

// The grading ring of every inner joint, each that needs a negative capacitance given 0.
struct Anillo {};

// One capacitance added from the K joints nearest the conductor.
struct AnilloParcial {
    int K = 0;
};

// The insulators given (numbered from 1, in the order given) short-circuited.
struct Fallados {
    std::vector<int> aisladores;
};

// The fewest insulators whose most stressed one takes at most kv_max kV.
struct AisladoresPara {
    double kv_max = 0.0;
};

// m (and CC) fitted to the measured insulator voltages, in kV with a tension, else in pu.
struct Ajuste {
    std::vector<double> medidas;
    cadena::OpcionesDeAjuste opciones;
};

// One combination of a sweep: `valores` holds one value per range of `barrido` (none to check
// the sweep against a case).
struct Barrido {
    cadena::Barrido barrido;
    std::vector<double> valores;
};

// Each study's names in the command, the module and the page, and the values it takes, are in its
// record (estudios/fichas.h).
using Estudio = std::variant<Sencillo, Anillo, AnilloParcial, Fallados, AisladoresPara, Ajuste, Barrido>;

// Why the study does not fit the case, or nothing: the engine's check of that study. Its Defecto
// names the value at fault (a key of the case, or the study's own: K, fallados, kv, medidas,
// tolerancia, barrido), holds the whole reason, which a front end prefixes with the study's
// name, and says who is at fault, from which a front end tells how to report it: for the
// tension the case lacks it adds where it takes one; for measurements it names their file. A
// study that a case given as a network does not take (insulators for a limit, a fit, a sweep of
// anything but kv or kv_linea) is refused with the key acoplamientos and Culpa::red: the run asks
// for what the case cannot give, which a front end reports as a misuse (the command's status 2).
// Insulators for a limit run their search here, so that a run can check all its cases before it
// computes any.
// Precondition: cadena::comprobar(caso) finds no fault.
std::optional<cadena::Defecto> comprobar(const cadena::Caso& caso, const Estudio& estudio);

// Why a case of its kind does not take the study, or nothing: a network that the study's record
// refuses (cadena::Culpa::red), whatever the study's values. comprobar tells it first.
std::optional<cadena::Defecto> en_red(const cadena::Caso& caso, const Estudio& estudio);

// The case computed under the study, with what the study adds.
// Precondition: comprobar(caso, estudio) finds no fault.
Resultado calcular(const cadena::Caso& caso, const Estudio& estudio);

}  // namespace estudios
