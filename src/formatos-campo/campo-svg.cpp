// The section of a solved field by the plane y = 0 as an SVG document: the bodies' outlines,
// the equipotentials every 5 % of the largest conductor potential, and for a string each
// insulator's share.
#include "formatos-campo/campo-svg.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "formatos/escritores.h"

namespace formatos {
namespace {

// A point of the plane y = 0: x (r for an axisymmetric section) across, z up.
struct Plano {
    double x, z;
};

// A triangle of the section with the potential (kV) at its corners, linear between them.
struct Triangulo {
    std::array<Plano, 3> p;
    std::array<double, 3> v;
};

// The drawing's y of the plane's z (without a negative zero).
double abajo(double z) { return z == 0 ? 0.0 : -z; }

// The rectangle of the plane that the drawing shows.
struct Marco {
    double x0 = HUGE_VAL, z0 = HUGE_VAL, x1 = -HUGE_VAL, z1 = -HUGE_VAL;
    void incluir(double x, double z, double r = 0) {
        x0 = std::min(x0, x - r);
        x1 = std::max(x1, x + r);
        z0 = std::min(z0, z - r);
        z1 = std::max(z1, z + r);
    }
    bool vacio() const { return !(x1 >= x0); }
    bool toca(const Triangulo& t) const {
        double a = HUGE_VAL, b = -HUGE_VAL, c = HUGE_VAL, d = -HUGE_VAL;
        for (const Plano& q : t.p) {
            a = std::min(a, q.x);
            b = std::max(b, q.x);
            c = std::min(c, q.z);
            d = std::max(d, q.z);
        }
        return b >= x0 && a <= x1 && d >= z0 && c <= z1;
    }
};

// The cut of the field's elements by y = 0 inside `marco`, from their corner nodes: in 3-D
// each tetrahedron crossed by the plane gives a triangle or a quadrilateral (two triangles) with
// the potential interpolated along its edges; in 2-D each triangle of the section r >= 0 and
// its mirror image at -r.
std::vector<Triangulo> corte(const campo::CampoResuelto& c, const Marco& marco) {
    std::vector<Triangulo> triangulos;
    const auto por = static_cast<std::size_t>(c.nodos_por_elemento);
    const std::size_t elementos = c.elementos.size() / por;
    auto anadir = [&](const Triangulo& t) {
        if (marco.toca(t)) triangulos.push_back(t);
    };
    if (c.dimension == 2) {
        for (std::size_t e = 0; e < elementos; ++e) {
            Triangulo t, espejo;
            for (int k = 0; k < 3; ++k) {
                const auto n = static_cast<std::size_t>(c.elementos[e * por + k]);
                t.p[k] = {c.coordenadas[3 * n], c.coordenadas[3 * n + 1]};
                espejo.p[k] = {-t.p[k].x, t.p[k].z};
                t.v[k] = espejo.v[k] = c.potencial_kv[n];
            }
            anadir(t);
            anadir(espejo);
        }
        return triangulos;
    }
    for (std::size_t e = 0; e < elementos; ++e) {
        std::array<std::size_t, 4> n;
        std::array<int, 4> encima{}, debajo{};
        int na = 0, nb = 0;
        for (int k = 0; k < 4; ++k) {
            n[k] = static_cast<std::size_t>(c.elementos[e * por + k]);
            // Subtle: a corner on the plane counts as below, so that a face lying in it is drawn
            // once, by the tetrahedron above it.
            if (c.coordenadas[3 * n[k] + 1] > 0) encima[na++] = k;
            else debajo[nb++] = k;
        }
        if (na == 0 || nb == 0) continue;
        // The point of the edge between corner a (above) and b (below) on the plane.
        auto cruce = [&](int a, int b, Plano& p, double& v) {
            const double* pa = &c.coordenadas[3 * n[a]];
            const double* pb = &c.coordenadas[3 * n[b]];
            const double t = pa[1] / (pa[1] - pb[1]);
            p = {pa[0] + t * (pb[0] - pa[0]), pa[2] + t * (pb[2] - pa[2])};
            v = c.potencial_kv[n[a]] + t * (c.potencial_kv[n[b]] - c.potencial_kv[n[a]]);
        };
        Triangulo t;
        if (na == 1 || nb == 1) {
            const int solo = na == 1 ? encima[0] : debajo[0];
            const int* otros = na == 1 ? debajo.data() : encima.data();
            for (int k = 0; k < 3; ++k) {
                if (na == 1) cruce(solo, otros[k], t.p[k], t.v[k]);
                else cruce(otros[k], solo, t.p[k], t.v[k]);
            }
            anadir(t);
        } else {
            // Corners a, b above and c, d below: the quadrilateral (a c) (a d) (b d) (b c).
            Plano p[4];
            double v[4];
            cruce(encima[0], debajo[0], p[0], v[0]);
            cruce(encima[0], debajo[1], p[1], v[1]);
            cruce(encima[1], debajo[1], p[2], v[2]);
            cruce(encima[1], debajo[0], p[3], v[3]);
            anadir({{p[0], p[1], p[2]}, {v[0], v[1], v[2]}});
            anadir({{p[0], p[2], p[3]}, {v[0], v[2], v[3]}});
        }
    }
    return triangulos;
}

// A body's outline in the plane y = 0, as SVG geometry (the plane's z drawn upwards), and the
// rectangle it spans; empty where the plane misses the body or cuts it in a curve not drawn
// (a cylinder or a torus oblique to the plane).
struct Contorno {
    std::string svg;
    Marco marco;
};

// Draws each shape's outline into `c`.
struct Trazo {
    Contorno& c;
    void circulo(double x, double z, double r) const {
        c.svg += fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"{}\"/>", x, abajo(z), r);
        c.marco.incluir(x, z, r);
    }
    void poligono(const std::vector<Plano>& puntos) const {
        c.svg += "<polygon points=\"";
        for (const Plano& p : puntos) {
            c.svg += fmt::format("{}{},{}", &p == &puntos.front() ? "" : " ", p.x, abajo(p.z));
            c.marco.incluir(p.x, p.z);
        }
        c.svg += "\"/>";
    }
    void operator()(const campo::Esfera& e) const {
        const double d = e.centro[1];
        if (std::abs(d) < e.radio)
            circulo(e.centro[0], e.centro[2], std::sqrt(e.radio * e.radio - d * d));
    }
    void operator()(const campo::Cilindro& k) const {
        const double largo = std::hypot(k.eje[0], k.eje[1], k.eje[2]);
        const double d = k.base[1];
        if (std::abs(k.eje[1]) <= 1e-9 * largo) {
            if (!(std::abs(d) < k.radio)) return;
            // Along the plane: the rectangle of the cylinder's chord at depth d.
            const double w = std::sqrt(k.radio * k.radio - d * d);
            const double ux = k.eje[0] / largo, uz = k.eje[2] / largo;
            const double x = k.base[0], z = k.base[2];
            poligono({{x - w * uz, z + w * ux},
                      {x + k.eje[0] - w * uz, z + k.eje[2] + w * ux},
                      {x + k.eje[0] + w * uz, z + k.eje[2] - w * ux},
                      {x + w * uz, z - w * ux}});
        } else if (std::hypot(k.eje[0], k.eje[2]) <= 1e-9 * largo &&
                   std::min(d, d + k.eje[1]) <= 0 && std::max(d, d + k.eje[1]) >= 0) {
            circulo(k.base[0], k.base[2], k.radio);
        }
    }
    void operator()(const campo::Caja& b) const {
        if (b.esquina[1] <= 0 && b.esquina[1] + b.lados[1] >= 0)
            poligono({{b.esquina[0], b.esquina[2]},
                      {b.esquina[0] + b.lados[0], b.esquina[2]},
                      {b.esquina[0] + b.lados[0], b.esquina[2] + b.lados[2]},
                      {b.esquina[0], b.esquina[2] + b.lados[2]}});
    }
    void operator()(const campo::Toro& t) const {
        const double largo = std::hypot(t.eje[0], t.eje[1], t.eje[2]);
        const double d = t.centro[1];
        if (std::abs(t.eje[1]) <= 1e-9 * largo && std::abs(d) <= 1e-9 * t.radio_mayor) {
            // Its axis in the plane: the tube's two sections, across the axis.
            const double nx = -t.eje[2] / largo, nz = t.eje[0] / largo;
            for (double s : {-1.0, 1.0})
                circulo(t.centro[0] + s * t.radio_mayor * nx, t.centro[2] + s * t.radio_mayor * nz,
                        t.radio_menor);
        } else if (std::hypot(t.eje[0], t.eje[2]) <= 1e-9 * largo && std::abs(d) < t.radio_menor) {
            // Across the plane: the annulus between two concentric circles.
            const double w = std::sqrt(t.radio_menor * t.radio_menor - d * d);
            circulo(t.centro[0], t.centro[2], t.radio_mayor - w);
            circulo(t.centro[0], t.centro[2], t.radio_mayor + w);
        }
    }
};

Contorno contorno(const campo::Forma& forma) {
    Contorno c;
    std::visit(Trazo{c}, forma);
    return c;
}

// The colour of an equipotential at the fraction f (-1 to 1) of the largest potential: blue
// near earth to red near the largest.
std::string color(double f) {
    return fmt::format("hsl({:.0f},75%,42%)", 240 * (1 - std::abs(f)));
}

}  // namespace

std::string svg_de_seccion(const Resolucion& resolucion) {
    const Geometria& geometria = resolucion.geometria;
    const campo::Resultado& resultado = resolucion.campo;
    const campo::ResultadoCadena* de_cadena = resolucion.de_cadena;
    if (!resultado.campo) throw std::invalid_argument("la seccion necesita el campo resuelto");
    const campo::CampoResuelto& c = *resultado.campo;
    const campo::Escena escena = std::holds_alternative<campo::Escena>(geometria.modelo)
                                     ? std::get<campo::Escena>(geometria.modelo)
                                     : campo::escena_de(std::get<campo::CadenaDeDiscos>(geometria.modelo));

    // The bodies, dielectrics first: the conductors cut out of them are drawn over them.
    std::vector<Contorno> contornos;
    Marco cuerpos;
    std::string dielectricos, conductores;
    for (const campo::Cuerpo& cuerpo : escena.cuerpos) {
        contornos.push_back(contorno(cuerpo.forma));
        const Contorno& k = contornos.back();
        if (k.marco.vacio()) continue;
        cuerpos.incluir(k.marco.x0, k.marco.z0);
        cuerpos.incluir(k.marco.x1, k.marco.z1);
        (cuerpo.conductor.empty() ? dielectricos : conductores) += k.svg;
    }
    if (cuerpos.vacio()) cuerpos.incluir(0, 0, 1);
    const double extension = std::max(cuerpos.x1 - cuerpos.x0, cuerpos.z1 - cuerpos.z0);
    const double letra = 0.018 * extension, margen = 0.15 * extension;

    // Each insulator's share beside its disc (from its cap, "casquete K", one pitch down): at
    // the height of the widest dielectric there (the shed), right of it.
    std::vector<std::pair<Plano, std::string>> etiquetas;
    const auto* discos = std::get_if<campo::CadenaDeDiscos>(&geometria.modelo);
    const std::size_t aisladores = de_cadena && discos ? de_cadena->reparto.tension.size() : 0;
    for (std::size_t k = 1; k <= aisladores; ++k) {
        Marco casquete;
        for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
            const Marco& m = contornos[i].marco;
            if (escena.cuerpos[i].parte == "casquete " + std::to_string(k) && !m.vacio()) {
                casquete.incluir(m.x0, m.z0);
                casquete.incluir(m.x1, m.z1);
            }
        }
        if (casquete.vacio()) continue;
        Plano donde{casquete.x1, (casquete.z0 + casquete.z1) / 2};
        for (std::size_t i = 0; i < escena.cuerpos.size(); ++i) {
            const Marco& m = contornos[i].marco;
            if (!m.vacio() && escena.cuerpos[i].conductor.empty() && m.z1 <= casquete.z1 &&
                m.z0 >= casquete.z1 - discos->disco.paso && m.x1 > donde.x)
                donde = {m.x1, (m.z0 + m.z1) / 2};
        }
        etiquetas.push_back({{donde.x + letra, donde.z - 0.35 * letra},
                             fmt::format("{}: {:.1f} %", k, 100 * de_cadena->reparto.tension[k - 1])});
    }

    Marco vista = cuerpos;
    for (const auto& [p, texto] : etiquetas) vista.incluir(p.x + 0.6 * letra * texto.size(), p.z);
    vista.x0 -= margen;
    vista.x1 += margen;
    vista.z0 -= margen;
    vista.z1 += margen;
    const double cabecera = 3.2 * letra;

    // The equipotentials: on each triangle, the segment where the linear potential crosses each
    // level k 5 % of the largest conductor potential (0 < |k| < 20).
    double mayor = 0;
    for (double v : resultado.potencial_kv) mayor = std::max(mayor, std::abs(v));
    const double paso = 0.05 * mayor;
    std::vector<std::string> niveles(39);
    const int decimales =
        std::clamp(static_cast<int>(std::ceil(-std::log10(1e-4 * extension))), 0, 6);
    if (paso > 0)
        for (const Triangulo& t : corte(c, vista)) {
            const auto [menor_v, mayor_v] = std::minmax({t.v[0], t.v[1], t.v[2]});
            for (int k = std::max(-19, static_cast<int>(std::ceil(menor_v / paso)));
                 k <= std::min(19, static_cast<int>(std::floor(mayor_v / paso))); ++k) {
                if (k == 0) continue;
                const double nivel = k * paso;
                std::string& d = niveles[static_cast<std::size_t>(k + 19)];
                int puntos = 0;
                for (int i = 0; i < 3; ++i) {
                    const int j = (i + 1) % 3;
                    if ((t.v[i] > nivel) == (t.v[j] > nivel)) continue;
                    const double s = (nivel - t.v[i]) / (t.v[j] - t.v[i]);
                    fmt::format_to(std::back_inserter(d), "{}{:.{}f} {:.{}f}", puntos ? "L" : "M",
                                   t.p[i].x + s * (t.p[j].x - t.p[i].x), decimales,
                                   -(t.p[i].z + s * (t.p[j].z - t.p[i].z)), decimales);
                    ++puntos;
                }
            }
        }

    const double ancho = vista.x1 - vista.x0, alto = vista.z1 - vista.z0 + cabecera;
    const double escala = 1000 / std::max(ancho, alto);
    std::string s;
    auto out = std::back_inserter(s);
    fmt::format_to(out,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{:.0f}\" height=\"{:.0f}\" "
                   "viewBox=\"{} {} {} {}\" font-family=\"sans-serif\" font-size=\"{}\">\n"
                   "<title>{}</title>\n"
                   "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"white\"/>\n",
                   ancho * escala, alto * escala, vista.x0, -vista.z1 - cabecera, ancho, alto,
                   letra, xml(geometria.titulo), vista.x0, -vista.z1 - cabecera, ancho, alto);
    fmt::format_to(out, "<text x=\"{}\" y=\"{}\" font-weight=\"bold\">{}</text>\n",
                   vista.x0 + letra, -vista.z1 - cabecera + 1.3 * letra, xml(geometria.titulo));
    fmt::format_to(out, "<text x=\"{}\" y=\"{}\">Equipotenciales cada 5 % de {:.4g} kV (cresta)</text>\n",
                   vista.x0 + letra, -vista.z1 - cabecera + 2.6 * letra, mayor);
    fmt::format_to(out,
                   "<g class=\"dielectricos\" fill=\"#cfe3f3\" stroke=\"#5b7f9a\" "
                   "stroke-width=\"{}\">{}</g>\n",
                   0.0015 * extension, dielectricos);
    // The equipotentials stay below the heading.
    fmt::format_to(out,
                   "<clipPath id=\"vista\"><rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>"
                   "</clipPath>\n<g class=\"equipotenciales\" clip-path=\"url(#vista)\" "
                   "fill=\"none\" stroke-width=\"{}\">\n",
                   vista.x0, -vista.z1, ancho, vista.z1 - vista.z0, 0.0012 * extension);
    // Below earth's potential, dashed.
    const std::string raya =
        fmt::format(" stroke-dasharray=\"{} {}\"", 0.01 * extension, 0.005 * extension);
    for (int k = -19; k <= 19; ++k) {
        const std::string& d = niveles[static_cast<std::size_t>(k + 19)];
        if (d.empty()) continue;
        fmt::format_to(out, "<path data-por-ciento=\"{}\" stroke=\"{}\"{} d=\"{}\"/>\n", 5 * k,
                       color(k / 20.0), k < 0 ? raya : "", d);
    }
    fmt::format_to(out,
                   "</g>\n<g class=\"conductores\" fill=\"#a9a9a9\" stroke=\"#404040\" "
                   "stroke-width=\"{}\">{}</g>\n",
                   0.0015 * extension, conductores);
    if (!etiquetas.empty()) {
        fmt::format_to(out,
                       "<g class=\"reparto\" stroke=\"white\" stroke-width=\"{}\" "
                       "paint-order=\"stroke\">\n",
                       0.25 * letra);
        for (const auto& [p, texto] : etiquetas)
            fmt::format_to(out, "<text x=\"{}\" y=\"{}\">{}</text>\n", p.x, abajo(p.z), texto);
        s += "</g>\n";
    }
    s += "</svg>\n";
    return s;
}

}  // namespace formatos
