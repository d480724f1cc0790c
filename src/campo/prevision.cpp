// The foresight of a scene's mesh from its bodies: how far each reaches, how small it is beside
// the boundary, and the elements its surfaces will take.
#include "campo/prevision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace campo {
namespace {

constexpr double pi = std::numbers::pi;

double norma(const Punto& p) { return std::hypot(p[0], p[1], p[2]); }

Punto menos(const Punto& a, const Punto& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// How far from `p` the circle of `radio` round the axis `eje` (unit) through `centro` reaches.
double alcance_de_circulo(const Punto& centro, const Punto& eje, double radio, const Punto& p) {
    // Splits the offset from the centre into its part along the axis and its part in the circle's
    // plane. The farthest point of the circle is the one diametrically away from p, so the
    // in-plane distance grows by the radius. With the centre at the origin, axis z, radius 3 and p
    // = (1, 0, 3): hypot(3, 1 + 3) = 5.
    const Punto w = menos(p, centro);
    const double a_lo_largo = w[0] * eje[0] + w[1] * eje[1] + w[2] * eje[2];
    const Punto normal = {w[0] - a_lo_largo * eje[0], w[1] - a_lo_largo * eje[1], w[2] - a_lo_largo * eje[2]};
    return std::hypot(a_lo_largo, norma(normal) + radio);
}

// Needs a vector of non-zero length: a null one gives 0 / 0 in each component.
Punto unitario(const Punto& v) {
    const double n = norma(v);
    return {v[0] / n, v[1] / n, v[2] / n};
}

// The farthest a body's points lie from `p`, mm.
double alcance(const Forma& forma, const Punto& p) {
    struct Visitante {
        const Punto& p;
        double operator()(const Esfera& e) const { return norma(menos(e.centro, p)) + e.radio; }
        // The distance to p is greatest on the rim of one of the two end discs, so those circles
        // suffice. The rims are taken as sharp: radio_borde does not enter, and for a rounded
        // cylinder the result is an upper bound.
        double operator()(const Cilindro& c) const {
            const Punto eje = unitario(c.eje);
            const Punto tapa = {c.base[0] + c.eje[0], c.base[1] + c.eje[1], c.base[2] + c.eje[2]};
            return std::max(alcance_de_circulo(c.base, eje, c.radio, p), alcance_de_circulo(tapa, eje, c.radio, p));
        }
        double operator()(const Caja& c) const {
            double lejos = 0;
            // The bits of the counter choose the corner: bit k set takes the far side along axis
            // k, so 5 (binary 101) is the corner far in x and z and near in y.
            for (int esquina = 0; esquina < 8; ++esquina) {
                Punto q{};
                for (int k = 0; k < 3; ++k) q[k] = c.esquina[k] + ((esquina >> k) & 1 ? c.lados[k] : 0.0);
                lejos = std::max(lejos, norma(menos(q, p)));
            }
            return lejos;
        }
        // The ring's farthest point lies in the plane of the axis and p, as does the tube's
        // section there, so adding the tube's radius is exact.
        double operator()(const Toro& t) const { return alcance_de_circulo(t.centro, unitario(t.eje), t.radio_mayor, p) + t.radio_menor; }
    };
    return std::visit(Visitante{p}, forma);
}

// A number as a message shows it: some significant digits, without trailing zeros.
std::string cifra(double x) {
    char s[32];
    std::snprintf(s, sizeof s, "%.4g", x);
    return s;
}

std::string punto(const Punto& p) { return "(" + cifra(p[0]) + ", " + cifra(p[1]) + ", " + cifra(p[2]) + ")"; }

}  // namespace

double elementos_previstos(std::span<const SuperficieMallada> superficies, int dimension) {
    // Subtle: the factors are those of this project's meshes (two spheres, a cylinder, a
    // string's section and its volume, at each fineness, within a factor of 2): the graded space
    // round a surface holds some 5 tetrahedra per triangle of it, and some 8 triangles per
    // segment of a section's curve.
    double caras = 0;
    for (const SuperficieMallada& s : superficies) {
        // Written as a negation so that a NaN side is skipped along with zero and negative ones,
        // before the division.
        if (!(s.lado > 0)) continue;
        // In 3D the divisor is the area of an equilateral triangle of that side. An area of 100
        // with side 2 gives 100 / 1.732 = 57.7 triangles, hence some 289 tetrahedra; a curve of
        // length 100 gives 50 segments, hence 400 triangles.
        caras += dimension == 3 ? s.area / (std::sqrt(3.0) / 4 * s.lado * s.lado) : s.area / s.lado;
    }
    return (dimension == 3 ? 5.0 : 8.0) * caras;
}

std::vector<SuperficieMallada> superficies_de(const Escena& escena, const detalle::Construccion& construccion, double vuelta,
                                              int dimension) {
    std::vector<SuperficieMallada> superficies;
    const bool volumen = dimension == 3;
    for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
        // The cap that a body's extent puts on its sides, which is all that sizes a flat face.
        // `extension` must follow the order of the scene's bodies.
        const double plano = pi * construccion.extension[i] / vuelta;
        const auto lado = [&](double curvatura) { return std::min(plano, 2 * pi * curvatura / vuelta); };
        // A local class cannot use the function's own variables, so it receives them as members.
        struct Visitante {
            std::vector<SuperficieMallada>& s;
            bool volumen;
            double plano;
            decltype(lado)& de;
            void operator()(const Esfera& e) const { s.push_back({volumen ? 4 * pi * e.radio * e.radio : pi * e.radio, de(e.radio)}); }
            void operator()(const Cilindro& c) const {
                const double largo = norma(c.eje), r = c.radio;
                // The lateral surface and both caps; on a section, the outer side and the two end
                // radii, without the side on the axis. For r = 1, length 1000 and `vuelta` 12 the
                // curvature sets the side, 0.52 rather than 262 mm, which makes some 53000
                // triangles.
                s.push_back({volumen ? 2 * pi * r * (largo + r) : largo + 2 * r, de(r)});
                // Two quarter-circle fillets, each of arc pi b / 2, swept round a turn of 2 pi r.
                if (c.radio_borde > 0) s.push_back({volumen ? 2 * pi * pi * r * c.radio_borde : pi * c.radio_borde, de(c.radio_borde)});
            }
            void operator()(const Caja& c) const {
                // Has no form for a section because construir_seccion refuses boxes.
                s.push_back({2 * (c.lados[0] * c.lados[1] + c.lados[1] * c.lados[2] + c.lados[2] * c.lados[0]), plano});
            }
            void operator()(const Toro& t) const {
                s.push_back({volumen ? 4 * pi * pi * t.radio_mayor * t.radio_menor : 2 * pi * t.radio_menor, de(t.radio_menor)});
            }
        };
        std::visit(Visitante{superficies, volumen, plano, lado}, escena.cuerpos[i].forma);
    }
    const double r = construccion.radio;
    // Comes last, after the bodies' surfaces: comprobar_prevision removes it by that position. Its
    // count does not depend on the radius, since area and squared side both grow with r^2.
    superficies.push_back({volumen ? 4 * pi * r * r : pi * r, 2 * pi * r / vuelta});
    return superficies;
}

namespace detalle {

void comprobar_prevision(const Escena& escena, const Construccion& construccion, double vuelta, int dimension) {
    const double radio = construccion.radio;
    for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
        const double lejos = alcance(escena.cuerpos[i].forma, construccion.centro);
        // The relative margin lets a body that just touches the boundary pass despite rounding:
        // 1e-6 mm at a radius of 1000 mm.
        if (lejos > radio * (1 + 1e-9)) {
            throw ErrorDeCampo(cuerpo(i) + " sale de la frontera: llega a " + cifra(lejos) + " mm de su centro " +
                               punto(construccion.centro) + ", y su radio (frontera_mm) es " + cifra(radio) + " mm");
        }
    }
    for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
        // At a radius of 1000 mm the least extent is 2e-4 mm. This comes before the count because
        // a zero extent would give a zero side, which elementos_previstos leaves out. The message
        // spells the fraction in words, so it must change with the constant.
        if (construccion.extension[i] < extension_min_relativa * 2 * radio) {
            throw ErrorDeCampo(cuerpo(i) + " mide " + cifra(construccion.extension[i]) +
                               " mm, menos de una diezmillonesima del diametro de la frontera (" + cifra(2 * radio) +
                               " mm): a esa escala la geometria no lo distingue de un punto");
        }
    }
    const std::vector<SuperficieMallada> superficies = superficies_de(escena, construccion, vuelta, dimension);
    const double previstos = elementos_previstos(superficies, dimension);
    if (previstos > elementos_max) {
        // The body whose surfaces take the most, each body's alone.
        std::size_t mayor = 0;
        // Below any count, so the first body is taken even if it gives 0; on a tie the earlier
        // body stays.
        double de_mayor = -1;
        for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
            Escena sola;
            sola.cuerpos = {escena.cuerpos[i]};
            // superficies_de pairs bodies and extents by index, so the lone body, now at index 0,
            // needs its own extent there.
            Construccion de_uno = construccion;
            de_uno.extension = {construccion.extension[i]};
            std::vector<SuperficieMallada> suyas = superficies_de(sola, de_uno, vuelta, dimension);
            // Drops the boundary's surface, which belongs to no body.
            suyas.pop_back();
            const double suyos = elementos_previstos(suyas, dimension);
            if (suyos > de_mayor) {
                de_mayor = suyos;
                mayor = i;
            }
        }
        throw ErrorDeCampo("la malla tendria unos " + cifra(previstos) + " elementos, y se admiten a lo sumo " + cifra(elementos_max) +
                           "; " + cuerpo(mayor) + " da " + cifra(de_mayor) +
                           ", pues un cuerpo largo y fino pide elementos pequenos en todo su largo");
    }
}

}  // namespace detalle
}  // namespace campo
