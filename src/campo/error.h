// The solve of a scene or a string with its estimated error: solves at meshes refined step by
// step, the error of the finest estimated from the last ones by Richardson's rule, and the mesh
// refined until that error meets the bounds asked for or the time or the memory runs out.
#pragma once

#include <optional>

#include "campo/cadena.h"
#include "campo/campo.h"
#include "campo/escena.h"
#include "campo/recursos.h"

namespace campo {

// What a solve with its error is asked for: every Maxwell entry's error against its row's
// diagonal under `error_max_pct` (percent, > 0) and a string's share's under
// `reparto_max_puntos` (percentage points), within `tiempo_max_s` seconds (none: no limit).
struct Cotas {
    double error_max_pct = 0.5;
    double reparto_max_puntos = 0.2;
    std::optional<double> tiempo_max_s;
    // The memory the run may use, GB; none: what the host says (memoria_disponible_gb).
    std::optional<double> memoria_gb;
};

// Each step of the mesh multiplies Opciones::refinamiento by this factor (a mesh's sides by its
// inverse). The estimate of the starting mesh takes a solve one step coarser beside it.
inline constexpr double paso_de_refinamiento = 1.5;

// The capacitances' and the share's error go as h^(2p) for elements of order p, the field's as
// h^p (tests/campo/convergencia-test.cpp), once the mesh is fine enough: on coarser meshes the
// capacitances' order is that of the surfaces' own error, h^(p+1) for curved sides of order p
// (observed: 2 to 3.2 for order 2 in 3-D). From the solves at the last two meshes, the error of
// the finer is the difference over paso^q - 1, times a safety factor: from two solves only, q
// is p + 1 for the capacitances and the share, p for the fields, times 3; with a third solve,
// the order that the last two differences show, when under 2p (p for the fields) and not
// under 1/2, or else 2p (p), times 1.25 when that order is at least 3/4 of 2p (of p), else 3:
// a field at a sharp edge, which does not converge at the element's order, is estimated by its
// own slow order, and the method says so.
//
// The solve at Opciones::refinamiento comes first (with its companion one step coarser): its
// failure is thrown as resolver's (ErrorDeCampo). While the estimate misses the bounds, the
// mesh is refined a step, up to 16 times the starting refinement, unless the next solve
// (foreseen from the last one's time) would end past the time allowed, or it fails (a mesh that
// does not build, memory that does not suffice): then the last result stays, its estimate
// `alcanzado` false with the reason in `aviso`. The result is the finest solve, with its
// error_estimado.
Resultado resolver_con_error(const Escena& escena, const Opciones& opciones = {}, const Cotas& cotas = {});
ResultadoCadena resolver_cadena_con_error(const CadenaDeDiscos& discos, const Opciones& opciones = {}, const Cotas& cotas = {});

}  // namespace campo
