// What the axisymmetric model of a string leaves out, as its outputs and those of its sweeps say.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formatos-campo/geometria.h"
#include "formatos/json.h"

namespace formatos {

// A string without cross-arm, conductor and tower is solved on its section: it has no tower, no
// ground, no cross-arm and no conductor, whose capacitances to the joints lower the share of the
// insulators near the line. `omite` names them, `nota` says what that does to the share.
struct Omision {
    std::vector<std::string> omite;
    std::string nota;
};

// None for a scene and for a string that is solved in 3-D.
std::optional<Omision> omision_de(const Geometria& geometria);

// The text report's line of it, and the JSON's key `axisimetrica` (omite, nota).
std::string texto_de_omision(const Omision& omision);
void json_de_omision(const Omision& omision, ObjetoJson& objeto);

}  // namespace formatos
