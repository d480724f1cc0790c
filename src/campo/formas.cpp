// The rules of a shape's measures, each shape's members in their order of declaration.
#include "campo/formas.h"

#include <algorithm>
#include <cmath>

namespace campo {
namespace {

using Regla = DefectoDeForma::Regla;

// Each rule a predicate on the member's value (NaN breaks every one).
std::optional<DefectoDeForma> positivo(int miembro, std::string_view clave, double x) {
    // The negated form is what refuses NaN; `x <= 0` would let it through. Infinity passes here
    // and fails the next line.
    if (!(x > 0)) return DefectoDeForma{miembro, clave, Regla::mayor_que_cero, x};
    if (!(x <= medida_max_mm)) return DefectoDeForma{miembro, clave, Regla::a_lo_sumo, x, medida_max_mm};
    return std::nullopt;
}

// A point, or a vector, whose coordinates lie within medida_max_mm.
std::optional<DefectoDeForma> acotado(int miembro, std::string_view clave, const Punto& p) {
    for (double x : p) {
        // The defect carries the first coordinate out of bounds, with its sign, under the key of
        // the whole point.
        if (!(std::abs(x) <= medida_max_mm)) return DefectoDeForma{miembro, clave, Regla::a_lo_sumo, x, medida_max_mm};
    }
    return std::nullopt;
}

std::optional<DefectoDeForma> no_nulo(int miembro, std::string_view clave, const Punto& p) {
    // Bounding comes first, so the length below is finite. Only an exactly zero vector is refused
    // there, however short the others are.
    if (auto d = acotado(miembro, clave, p)) return d;
    if (std::hypot(p[0], p[1], p[2]) != 0) return std::nullopt;
    return DefectoDeForma{miembro, clave, Regla::no_nulo};
}

// The ratio of a body's two measures, the larger over the smaller, within proporcion_max.
std::optional<DefectoDeForma> proporcionado(int miembro, std::string_view clave, double a, double b) {
    // Both measures must already be known positive and finite, so callers check them first. The
    // order of the arguments does not matter: 2 and 500 give 250 either way.
    const double razon = std::max(a, b) / std::min(a, b);
    if (razon <= proporcion_max) return std::nullopt;
    return DefectoDeForma{miembro, clave, Regla::proporcion, razon, proporcion_max};
}

}  // namespace

// Gives the first defect found, or nothing for a sound shape; later members are not looked at once
// one fails. The number in each defect is the member's position in its struct, from 0.
std::optional<DefectoDeForma> defecto_de_forma(const Forma& forma) {
    struct Visitante {
        std::optional<DefectoDeForma> operator()(const Esfera& e) const {
            if (auto d = acotado(0, "centro", e.centro)) return d;
            return positivo(1, "radio", e.radio);
        }
        std::optional<DefectoDeForma> operator()(const Cilindro& c) const {
            if (auto d = acotado(0, "base", c.base)) return d;
            if (auto d = no_nulo(1, "eje", c.eje)) return d;
            if (auto d = positivo(2, "radio", c.radio)) return d;
            // Compares the diameter with the height, which is the axis's length: radius 5 on an
            // axis (0, 0, 200) gives 200 / 10 = 20. The defect is put on the radius even when the
            // height is the extreme one.
            return proporcionado(2, "radio", 2 * c.radio, std::hypot(c.eje[0], c.eje[1], c.eje[2]));
        }
        std::optional<DefectoDeForma> operator()(const Caja& c) const {
            if (auto d = acotado(0, "esquina", c.esquina)) return d;
            // The sign needs its own check, because acotado looks at absolute values and would
            // accept a side of -5. It also keeps a zero out of the ratio's divisor.
            if (!(c.lados[0] > 0 && c.lados[1] > 0 && c.lados[2] > 0)) return DefectoDeForma{1, "lados", Regla::lados_mayores_que_cero};
            if (auto d = acotado(1, "lados", c.lados)) return d;
            // The extreme sides decide alone: 1, 10 and 300 give 300, whatever the middle one is.
            return proporcionado(1, "lados", std::min({c.lados[0], c.lados[1], c.lados[2]}), std::max({c.lados[0], c.lados[1], c.lados[2]}));
        }
        std::optional<DefectoDeForma> operator()(const Toro& t) const {
            if (auto d = acotado(0, "centro", t.centro)) return d;
            if (auto d = no_nulo(1, "eje", t.eje)) return d;
            if (auto d = positivo(2, "radio_mayor", t.radio_mayor)) return d;
            if (auto d = positivo(3, "radio_menor", t.radio_menor)) return d;
            // Equal radii are refused too, as the tube would then touch the axis at the torus's
            // centre.
            if (!(t.radio_menor < t.radio_mayor)) return DefectoDeForma{3, "radio_menor", Regla::menor_que_radio_mayor, t.radio_menor, t.radio_mayor};
            return proporcionado(3, "radio_menor", t.radio_menor, t.radio_mayor);
        }
    };
    // A new alternative of Forma without its own overload here does not compile.
    return std::visit(Visitante{}, forma);
}

}  // namespace campo
