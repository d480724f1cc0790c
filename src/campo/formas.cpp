// The rules of a shape's measures, each shape's members in their order of declaration.
#include "campo/formas.h"

#include <cmath>

namespace campo {
namespace {

using Regla = DefectoDeForma::Regla;

// Each rule a predicate on the member's value (NaN breaks every one).
std::optional<DefectoDeForma> positivo(int miembro, std::string_view clave, double x) {
    if (x > 0) return std::nullopt;
    return DefectoDeForma{miembro, clave, Regla::mayor_que_cero, x};
}

std::optional<DefectoDeForma> no_nulo(int miembro, std::string_view clave, const Punto& p) {
    if (std::hypot(p[0], p[1], p[2]) != 0) return std::nullopt;
    return DefectoDeForma{miembro, clave, Regla::no_nulo};
}

}  // namespace

std::optional<DefectoDeForma> defecto_de_forma(const Forma& forma) {
    struct Visitante {
        std::optional<DefectoDeForma> operator()(const Esfera& e) const { return positivo(1, "radio", e.radio); }
        std::optional<DefectoDeForma> operator()(const Cilindro& c) const {
            if (auto d = no_nulo(1, "eje", c.eje)) return d;
            return positivo(2, "radio", c.radio);
        }
        std::optional<DefectoDeForma> operator()(const Caja& c) const {
            if (c.lados[0] > 0 && c.lados[1] > 0 && c.lados[2] > 0) return std::nullopt;
            return DefectoDeForma{1, "lados", Regla::lados_mayores_que_cero};
        }
        std::optional<DefectoDeForma> operator()(const Toro& t) const {
            if (auto d = no_nulo(1, "eje", t.eje)) return d;
            if (auto d = positivo(2, "radio_mayor", t.radio_mayor)) return d;
            if (auto d = positivo(3, "radio_menor", t.radio_menor)) return d;
            if (t.radio_menor < t.radio_mayor) return std::nullopt;
            return DefectoDeForma{3, "radio_menor", Regla::menor_que_radio_mayor, t.radio_menor, t.radio_mayor};
        }
    };
    return std::visit(Visitante{}, forma);
}

}  // namespace campo
