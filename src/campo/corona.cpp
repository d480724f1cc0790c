// Peek's onset gradient on the local radius of a body's surface, and the corona margin of each
// named part of a solve.
#include "campo/corona.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace campo {
namespace {

double punto_por(const Punto& a, const Punto& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Punto menos(const Punto& a, const Punto& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double norma(const Punto& a) { return std::sqrt(punto_por(a, a)); }

// A point in the frame of a body that turns round an axis: its distance from the axis and its
// coordinate along it from the origin given.
struct Axial {
    double rho, t;
};

Axial axial(const Punto& origen, const Punto& eje, const Punto& p) {
    const double largo = norma(eje);
    const Punto d = menos(p, origen);
    const double t = punto_por(d, eje) / largo;
    const double rho2 = std::max(0.0, punto_por(d, d) - t * t);
    return {std::sqrt(rho2), t};
}

// The distance from (x, y) to the segment from (x0, y0) to (x1, y1).
double a_segmento(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
    const double s = l2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(x - x0 - s * dx, y - y0 - s * dy);
}

// The distance from (x, y) to the quarter circle of radius r round (cx, cy) that turns outward
// in rho and toward `sentido` (-1 below, +1 above) in t.
double a_cuarto(double x, double y, double cx, double cy, double r, double sentido) {
    const double dx = x - cx, dy = (y - cy) * sentido;
    if (dx >= 0 && dy >= 0) return std::abs(std::hypot(dx, dy) - r);
    return std::min(std::hypot(dx - r, dy), std::hypot(dx, dy - r));
}

// The parts of a cylinder's profile in (rho, t): the side, the two flat faces and the two rims,
// rounded or sharp.
enum class Tramo { lado, cara, borde, arista };

struct Cercano {
    Tramo tramo;
    double distancia;
};

// The profile's piece nearest p. With `aristas` false a sharp rim counts as the side or face
// beside it.
Cercano cercano_en(const Cilindro& c, const Punto& p, bool aristas) {
    const double largo = norma(c.eje), r = c.radio, b = c.radio_borde;
    const Axial a = axial(c.base, c.eje, p);
    Cercano mejor{Tramo::lado, a_segmento(a.rho, a.t, r, b, r, largo - b)};
    const auto probar = [&](Tramo tramo, double d) {
        if (d < mejor.distancia) mejor = {tramo, d};
    };
    probar(Tramo::cara, a_segmento(a.rho, a.t, 0, 0, r - b, 0));
    probar(Tramo::cara, a_segmento(a.rho, a.t, 0, largo, r - b, largo));
    if (b > 0) {
        probar(Tramo::borde, a_cuarto(a.rho, a.t, r - b, b, b, -1));
        probar(Tramo::borde, a_cuarto(a.rho, a.t, r - b, largo - b, b, 1));
    } else if (aristas) {
        const double cerca = std::min(r, largo / 2) / 4;
        const double d = std::min(std::hypot(a.rho - r, a.t), std::hypot(a.rho - r, a.t - largo));
        if (d < cerca) mejor = {Tramo::arista, d};
    }
    return mejor;
}

Curvatura curvatura_de(const Cilindro& c, const Punto& p, bool aristas) {
    switch (cercano_en(c, p, aristas).tramo) {
        case Tramo::lado:
            return {Ley::cilindro, c.radio};
        case Tramo::cara:
            return {Ley::plano, 0};
        case Tramo::borde:
            return {Ley::cilindro, c.radio_borde};
        case Tramo::arista:
            return {Ley::arista_viva, 0};
    }
    return {};
}

// Whether p lies inside the body (a cylinder's rounded rims taken as sharp).
bool dentro(const Forma& forma, const Punto& p) {
    if (const auto* e = std::get_if<Esfera>(&forma)) return norma(menos(p, e->centro)) < e->radio;
    if (const auto* c = std::get_if<Cilindro>(&forma)) {
        const Axial a = axial(c->base, c->eje, p);
        return a.t > 0 && a.t < norma(c->eje) && a.rho < c->radio;
    }
    if (const auto* t = std::get_if<Toro>(&forma)) {
        const Axial a = axial(t->centro, t->eje, p);
        return std::hypot(a.rho - t->radio_mayor, a.t) < t->radio_menor;
    }
    const Caja& caja = std::get<Caja>(forma);
    for (int k = 0; k < 3; ++k)
        if (!(p[k] > caja.esquina[k] && p[k] < caja.esquina[k] + caja.lados[k])) return false;
    return true;
}

// Whether the sharp rim of the cylinder nearest p lies within other bodies of its conductor,
// which cover the face or the side beside it: a seam, not an edge.
bool arista_cubierta(const Cilindro& c, const Punto& p, const std::vector<const Forma*>& otras) {
    const double largo = norma(c.eje);
    const Punto u{c.eje[0] / largo, c.eje[1] / largo, c.eje[2] / largo};
    const Punto d = menos(p, c.base);
    const double t = punto_por(d, u);
    Punto radial{d[0] - t * u[0], d[1] - t * u[1], d[2] - t * u[2]};
    double rho = norma(radial);
    if (rho == 0) {
        // On the axis every direction across it is as near: take one.
        radial =
            std::abs(u[0]) < 0.9 ? Punto{1 - u[0] * u[0], -u[0] * u[1], -u[0] * u[2]} : Punto{-u[1] * u[0], 1 - u[1] * u[1], -u[1] * u[2]};
        rho = norma(radial);
    }
    for (double& x : radial) x /= rho;
    const double arriba = t > largo / 2 ? 1 : -1, tope = t > largo / 2 ? largo : 0;
    const double paso = std::min(c.radio, largo / 2) / 20;
    // Just beyond the flat face near the rim, and just outside the side near it.
    const auto en = [&](double r, double s) {
        return Punto{c.base[0] + r * radial[0] + s * u[0], c.base[1] + r * radial[1] + s * u[1], c.base[2] + r * radial[2] + s * u[2]};
    };
    const Punto sondas[2] = {en(c.radio - paso, tope + arriba * paso), en(c.radio + paso, tope - arriba * paso)};
    for (const Punto& sonda : sondas)
        for (const Forma* otra : otras)
            if (dentro(*otra, sonda)) return true;
    return false;
}

}  // namespace

double densidad_relativa(const Aire& aire) {
    const double presion_kpa = 101.325 * std::pow(1 - 2.25577e-5 * aire.altitud_m, 5.25588);
    return presion_kpa / 101.325 * 293.15 / (273.15 + aire.temperatura_c);
}

double tension_max_de_equipo(double nominal) {
    struct Serie {
        double desde, hasta, maxima;
    };
    constexpr Serie series[] = {{132, 138, 145}, {220, 230, 245}, {380, 400, 420}};
    for (const Serie& s : series)
        if (nominal >= s.desde - 0.5 && nominal <= s.hasta + 0.5) return s.maxima;
    return 1.1 * nominal;
}

std::string_view nombre_de_ley(Ley ley) {
    switch (ley) {
        case Ley::cilindro:
            return "cilindro";
        case Ley::esfera:
            return "esfera";
        case Ley::plano:
            return "plano";
        case Ley::arista_viva:
            return "arista viva";
    }
    return "plano";
}

double distancia_a_superficie(const Forma& forma, const Punto& p) {
    if (const auto* e = std::get_if<Esfera>(&forma)) return std::abs(norma(menos(p, e->centro)) - e->radio);
    if (const auto* c = std::get_if<Cilindro>(&forma)) return cercano_en(*c, p, false).distancia;
    if (const auto* t = std::get_if<Toro>(&forma)) {
        const Axial a = axial(t->centro, t->eje, p);
        return std::abs(std::hypot(a.rho - t->radio_mayor, a.t) - t->radio_menor);
    }
    const Caja& caja = std::get<Caja>(forma);
    double fuera = 0, dentro_min = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        const double desde = p[k] - caja.esquina[k], hasta = caja.esquina[k] + caja.lados[k] - p[k];
        const double exceso = std::max({0.0, -desde, -hasta});
        fuera += exceso * exceso;
        dentro_min = std::min(dentro_min, std::min(desde, hasta));
    }
    return fuera > 0 ? std::sqrt(fuera) : dentro_min;
}

Curvatura curvatura_en(const Forma& forma, const Punto& p) {
    if (const auto* e = std::get_if<Esfera>(&forma)) return {Ley::esfera, e->radio};
    if (const auto* c = std::get_if<Cilindro>(&forma)) return curvatura_de(*c, p, true);
    if (const auto* t = std::get_if<Toro>(&forma)) return {Ley::cilindro, t->radio_menor};
    return {Ley::plano, 0};
}

std::optional<double> inicio_de_corona_kv_cm(const Curvatura& curvatura, double m, double delta) {
    const double r_cm = curvatura.radio_mm / 10;
    switch (curvatura.ley) {
        case Ley::cilindro:
            return 30 * m * delta * (1 + 0.301 / std::sqrt(delta * r_cm));
        case Ley::esfera:
            return 27.2 * m * delta * (1 + 0.54 / std::sqrt(delta * r_cm));
        case Ley::plano:
            return 30 * m * delta;
        case Ley::arista_viva:
            return std::nullopt;
    }
    return std::nullopt;
}

Corona corona_de(const Escena& escena, const std::vector<Parte>& partes, const PedidoDeCorona& pedido) {
    Corona corona;
    corona.densidad = densidad_relativa(pedido.aire);
    for (const Parte& parte : partes) {
        MargenDeParte m;
        m.parte = parte.nombre;
        m.campo_kv_cm = parte.maximo.kv_cm * pedido.escala;
        const bool trenzada = std::find(pedido.trenzadas.begin(), pedido.trenzadas.end(), parte.nombre) != pedido.trenzadas.end();
        m.rugosidad = trenzada ? pedido.aire.rugosidad_conductor : pedido.aire.rugosidad;
        // The part's body whose surface is nearest the point of its largest field.
        const Cuerpo* cuerpo = nullptr;
        double cerca = std::numeric_limits<double>::infinity();
        std::vector<const Forma*> del_conductor;
        const std::string& de = parte.conductor;
        for (const Cuerpo& c : escena.cuerpos) {
            if (c.conductor.empty() || c.conductor != de) continue;
            del_conductor.push_back(&c.forma);
            if (c.parte != parte.nombre || !c.leido) continue;
            const double d = distancia_a_superficie(c.forma, parte.maximo.donde);
            if (d < cerca) {
                cerca = d;
                cuerpo = &c;
            }
        }
        if (cuerpo) {
            m.curvatura = curvatura_en(cuerpo->forma, parte.maximo.donde);
            if (m.curvatura.ley == Ley::arista_viva) {
                const Cilindro& c = std::get<Cilindro>(cuerpo->forma);
                std::vector<const Forma*> otras;
                for (const Forma* f : del_conductor)
                    if (f != &cuerpo->forma) otras.push_back(f);
                if (arista_cubierta(c, parte.maximo.donde, otras)) m.curvatura = curvatura_de(c, parte.maximo.donde, false);
            }
        }
        m.inicio_kv_cm = pedido.limite_kv_cm ? pedido.limite_kv_cm : inicio_de_corona_kv_cm(m.curvatura, m.rugosidad, corona.densidad);
        if (m.campo_kv_cm > 0 && m.inicio_kv_cm) {
            m.margen = *m.inicio_kv_cm / m.campo_kv_cm;
            corona.margen_min = std::min(corona.margen_min.value_or(*m.margen), *m.margen);
        }
        corona.partes.push_back(std::move(m));
    }
    return corona;
}

}  // namespace campo
