// The axisymmetric section of a scene: each body of revolution round the z axis as its section
// r >= 0, in gmsh's plane z = 0 (x = r, y = z), meshed by the path that the volume shares.
#include <gmsh.h>

#include <algorithm>
#include <cmath>

#include "campo/construccion.h"

namespace campo {
namespace {

namespace occ = gmsh::model::occ;

// How far from the axis (mm) a centre may lie and still be on it.
constexpr double en_eje_mm = 1e-6;

bool sobre_eje(const Punto& p) { return std::abs(p[0]) <= en_eje_mm && std::abs(p[1]) <= en_eje_mm; }

// Whether `eje` points along +z or -z.
bool a_lo_largo_de_z(const Punto& eje) { return std::hypot(eje[0], eje[1]) <= 1e-12 * std::abs(eje[2]); }

// The half x >= 0 of the disc of `radio` centred on the axis at height z.
int semidisco(double z, double radio) {
    const int disco = occ::addDisk(0, z, 0, radio, radio);
    const int mitad = occ::addRectangle(0, z - radio, 0, radio, 2 * radio);
    gmsh::vectorpair resultado;
    std::vector<gmsh::vectorpair> de_cada;
    occ::intersect({{2, disco}}, {{2, mitad}}, resultado, de_cada);
    if (resultado.size() != 1) throw ErrorDeCampo("un semidisco de la seccion no se construye");
    return resultado[0].second;
}

// Body i's section, or ErrorDeCampo when it does not turn round the z axis: one case per shape, so a
// shape without its case does not build.
int anadir_seccion(const Forma& forma, std::size_t i) {
    detalle::comprobar_forma(forma, i);
    struct Seccion {
        std::size_t i;
        ErrorDeCampo no_gira() const { return ErrorDeCampo(detalle::cuerpo(i) + " no gira alrededor del eje z"); }
        int operator()(const Esfera& e) const {
            if (!sobre_eje(e.centro)) throw no_gira();
            return semidisco(e.centro[2], e.radio);
        }
        int operator()(const Cilindro& c) const {
            if (!sobre_eje(c.base) || !a_lo_largo_de_z(c.eje)) throw no_gira();
            const double z = std::min(c.base[2], c.base[2] + c.eje[2]), alto = std::abs(c.eje[2]);
            if (c.radio_borde <= 0) return occ::addRectangle(0, z, 0, c.radio, alto);
            // The rounded rectangle across the axis, cut to its half r >= 0 so that the axis
            // keeps its straight side.
            const int entero = occ::addRectangle(-c.radio, z, 0, 2 * c.radio, alto, -1, c.radio_borde);
            const int mitad = occ::addRectangle(0, z, 0, c.radio, alto);
            gmsh::vectorpair resultado;
            std::vector<gmsh::vectorpair> de_cada;
            occ::intersect({{2, entero}}, {{2, mitad}}, resultado, de_cada);
            if (resultado.size() != 1) throw ErrorDeCampo("un cilindro redondeado de la seccion no se construye");
            return resultado[0].second;
        }
        // A box has no side round the axis.
        int operator()(const Caja&) const { throw no_gira(); }
        int operator()(const Toro& t) const {
            if (!sobre_eje(t.centro) || !a_lo_largo_de_z(t.eje)) throw no_gira();
            return occ::addDisk(t.radio_mayor, t.centro[2], 0, t.radio_menor, t.radio_menor);
        }
    };
    return std::visit(Seccion{i}, forma);
}

}  // namespace

namespace detalle {

// The bodies' sections and the boundary's half disc centred on the axis at the middle of their
// z range; each extent is the body of revolution's (twice its largest r, or its height).
Construccion construir_seccion(const Escena& escena) {
    Construccion construccion;
    double r_mayor = 0, z_menor = HUGE_VAL, z_mayor = -HUGE_VAL;
    for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
        construccion.cuerpos.push_back(anadir_seccion(escena.cuerpos[i].forma, i));
        double b[6];
        occ::getBoundingBox(2, construccion.cuerpos.back(), b[0], b[1], b[2], b[3], b[4], b[5]);
        construccion.extension.push_back(std::max(2 * b[3], b[4] - b[1]));
        r_mayor = std::max(r_mayor, b[3]);
        z_menor = std::min(z_menor, b[1]);
        z_mayor = std::max(z_mayor, b[4]);
    }
    construccion.radio = escena.frontera_mm.value_or(10 * std::max(2 * r_mayor, z_mayor - z_menor));
    if (!(construccion.radio > 0)) throw ErrorDeCampo("frontera_mm debe ser > 0");
    construccion.centro = {0, 0, (z_menor + z_mayor) / 2};
    construccion.frontera = semidisco((z_menor + z_mayor) / 2, construccion.radio);
    return construccion;
}

}  // namespace detalle
}  // namespace campo
