// The measures a body's shape must have to be built: the one statement of the rules that the
// geometry reader (at the file's keys) and the mesher (on any scene) both apply.
#pragma once

#include <optional>
#include <string_view>

#include "campo/escena.h"

namespace campo {

// The first measure of a shape that breaks its rule: the member at fault, by its place among the
// shape's members (from 0, in their order of declaration) and by its name (that of the geometry
// file's key), the rule, and the numbers the rule compares (`valor`, the member's; `limite`, the
// bound it must stay under, for menor_que_radio_mayor and a_lo_sumo; for proporcion, `valor` is the
// ratio and `limite` proporcion_max).
struct DefectoDeForma {
    enum class Regla {
        mayor_que_cero,          // a radius: > 0
        no_nulo,                 // an axis: not the zero vector
        lados_mayores_que_cero,  // a box's three sides: each > 0
        menor_que_radio_mayor,   // a torus's tube: below its radius to the tube's centre
        a_lo_sumo,               // a coordinate or a length: within medida_max_mm (`limite`)
        proporcion,              // the body's largest measure over its least (`valor`): at most proporcion_max
    };
    int miembro = 0;
    std::string_view clave;
    Regla regla = Regla::mayor_que_cero;
    double valor = 0;
    double limite = 0;
};

// The most a body's largest measure may be of its least (a cylinder's length or diameter, a
// box's sides, a torus's radius and tube): the mesh follows a curved surface at a fixed count of
// elements per turn, and a longer body would take more elements than any memory holds.
inline constexpr double proporcion_max = 1e4;

// The first member of `forma` that breaks its rule, or none. Each rule reads only its member and
// those declared before it, and is the fault of the last of them, so that a reader of the members
// in their order may ask it before it has read the ones after.
std::optional<DefectoDeForma> defecto_de_forma(const Forma& forma);

}  // namespace campo
