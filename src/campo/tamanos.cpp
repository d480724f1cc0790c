// The size field of a scene's mesh, from the distances to its bodies' surfaces in closed form.
#include "campo/tamanos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace campo::detalle {
namespace {

constexpr double pi = std::numbers::pi;

double punto(const Punto& a, const Punto& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norma(const Punto& a) { return std::sqrt(punto(a, a)); }
Punto menos(const Punto& a, const Punto& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Punto por(const Punto& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
Punto mas(const Punto& a, const Punto& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Punto cruz(const Punto& a, const Punto& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

// The distance along the unit axis `eje` from `origen` and the distance from that axis.
std::array<double, 2> axial_y_radial(const Punto& p, const Punto& origen, const Punto& eje) {
    const Punto v = menos(p, origen);
    const double t = punto(v, eje);
    return {t, norma(menos(v, por(eje, t)))};
}

Punto unitario(const Punto& a) { return por(a, 1 / norma(a)); }

// Two unit vectors that make with the unit `eje` a right-handed orthonormal frame.
std::array<Punto, 2> normales(const Punto& eje) {
    const Punto otro = std::abs(eje[0]) < 0.9 ? Punto{1, 0, 0} : Punto{0, 1, 0};
    const Punto u = unitario(cruz(eje, otro));
    return {u, cruz(eje, u)};
}

// Adds the surface of revolution round the unit `eje` through `origen` of the profile
// (t, rho)(s), s in [0, 1] at `pasos` + 1 values, at `alrededor` angles.
void anadir_revolucion(std::vector<Punto>& puntos, const Punto& origen, const Punto& eje, int pasos, int alrededor,
                       const std::function<std::array<double, 2>(double)>& perfil) {
    const auto [u, v] = normales(eje);
    for (int i = 0; i <= pasos; ++i) {
        const auto [t, rho] = perfil(double(i) / pasos);
        for (int j = 0; j < alrededor; ++j) {
            const double angulo = 2 * pi * j / alrededor;
            puntos.push_back(mas(mas(origen, por(eje, t)), mas(por(u, rho * std::cos(angulo)), por(v, rho * std::sin(angulo)))));
        }
    }
}

}  // namespace

double distancia_a_superficie(const Forma& forma, const Punto& p) {
    struct Visitante {
        const Punto& p;
        double operator()(const Esfera& e) const { return std::abs(norma(menos(p, e.centro)) - e.radio); }
        double operator()(const Cilindro& c) const {
            const double largo = norma(c.eje);
            const auto [t, rho] = axial_y_radial(p, c.base, por(c.eje, 1 / largo));
            if (t >= 0 && t <= largo && rho <= c.radio) return std::min({c.radio - rho, t, largo - t});
            const double fuera_eje = t < 0 ? -t : std::max(t - largo, 0.0);
            return std::hypot(fuera_eje, std::max(rho - c.radio, 0.0));
        }
        double operator()(const Caja& c) const {
            double dentro = std::numeric_limits<double>::infinity(), fuera = 0;
            for (int k = 0; k < 3; ++k) {
                const double u = p[k] - c.esquina[k];
                dentro = std::min({dentro, u, c.lados[k] - u});
                const double exceso = std::max({-u, u - c.lados[k], 0.0});
                fuera += exceso * exceso;
            }
            return dentro >= 0 ? dentro : std::sqrt(fuera);
        }
        double operator()(const Toro& t) const {
            const auto [a, rho] = axial_y_radial(p, t.centro, unitario(t.eje));
            return std::abs(std::hypot(rho - t.radio_mayor, a) - t.radio_menor);
        }
    };
    return std::visit(Visitante{p}, forma);
}

std::vector<Punto> muestras_de_superficie(const Forma& forma, int por_vuelta) {
    const int n = std::max(por_vuelta, 8);
    std::vector<Punto> puntos;
    using Perfil = std::array<double, 2>;
    struct Visitante {
        int n;
        std::vector<Punto>& puntos;
        void revolucion(const Punto& origen, const Punto& eje, int pasos, int alrededor,
                        const std::function<Perfil(double)>& perfil) const {
            anadir_revolucion(puntos, origen, eje, pasos, alrededor, perfil);
        }
        void operator()(const Esfera& e) const {
            revolucion(e.centro, Punto{0, 0, 1}, n / 2, n, [&](double s) {
                return Perfil{-e.radio * std::cos(pi * s), e.radio * std::sin(pi * s)};
            });
        }
        void operator()(const Cilindro& c) const {
            const double largo = norma(c.eje);
            const Punto eje = por(c.eje, 1 / largo);
            const int a_lo_largo = std::clamp(int(std::ceil(n * largo / (2 * pi * c.radio))), 1, 4 * n);
            revolucion(c.base, eje, a_lo_largo, n, [&](double s) { return Perfil{largo * s, c.radio}; });
            for (double t : {0.0, largo}) revolucion(c.base, eje, n / 4, n, [&](double s) { return Perfil{t, c.radio * s}; });
        }
        void operator()(const Caja& c) const {
            // Each face a grid of (n / 2 + 1)^2 points.
            const int m = n / 2;
            for (int k = 0; k < 3; ++k) {
                Punto u{}, v{}, salto{};
                u[(k + 1) % 3] = c.lados[(k + 1) % 3];
                v[(k + 2) % 3] = c.lados[(k + 2) % 3];
                salto[k] = c.lados[k];
                for (const Punto& a : {c.esquina, mas(c.esquina, salto)})
                    for (int i = 0; i <= m; ++i)
                        for (int j = 0; j <= m; ++j) puntos.push_back(mas(a, mas(por(u, double(i) / m), por(v, double(j) / m))));
            }
        }
        void operator()(const Toro& t) const {
            // The tube's circle turned round the axis: n / 2 steps round the tube, and n round the
            // ring for each ring radius over tube radius, up to 4 n.
            const int vueltas = std::clamp(int(std::ceil(t.radio_mayor / t.radio_menor)), 1, 4);
            revolucion(t.centro, unitario(t.eje), n / 2, n * vueltas, [&](double s) {
                return Perfil{t.radio_menor * std::sin(2 * pi * s), t.radio_mayor + t.radio_menor * std::cos(2 * pi * s)};
            });
        }
    };
    std::visit(Visitante{n, puntos}, forma);
    return puntos;
}

namespace {

// A sphere that holds the surface of `forma`: its centre and radius.
std::pair<Punto, double> esfera_que_contiene(const Forma& forma) {
    struct Visitante {
        std::pair<Punto, double> operator()(const Esfera& e) const { return {e.centro, e.radio}; }
        std::pair<Punto, double> operator()(const Cilindro& c) const {
            return {mas(c.base, por(c.eje, 0.5)), std::hypot(c.radio, norma(c.eje) / 2)};
        }
        std::pair<Punto, double> operator()(const Caja& c) const { return {mas(c.esquina, por(c.lados, 0.5)), norma(c.lados) / 2}; }
        std::pair<Punto, double> operator()(const Toro& t) const { return {t.centro, t.radio_mayor + t.radio_menor}; }
    };
    return std::visit(Visitante{}, forma);
}

// The radius of curvature of the surface of `forma` that sizes it (a box: none).
double radio_de_curvatura(const Forma& forma) {
    struct Visitante {
        double operator()(const Esfera& e) const { return e.radio; }
        double operator()(const Cilindro& c) const { return c.radio; }
        double operator()(const Caja&) const { return std::numeric_limits<double>::infinity(); }
        double operator()(const Toro& t) const { return t.radio_menor; }
    };
    return std::visit(Visitante{}, forma);
}

// The distance from `p` to the box [a, b] (0 inside).
double distancia_a_caja(const Punto& p, const Punto& a, const Punto& b) {
    double suma = 0;
    for (int k = 0; k < 3; ++k) {
        const double fuera = std::max({a[k] - p[k], p[k] - b[k], 0.0});
        suma += fuera * fuera;
    }
    return std::sqrt(suma);
}

// Whether `p` lies inside the solid of `forma` or on its surface (to a micrometre).
bool dentro(const Forma& forma, const Punto& p) {
    constexpr double tolerancia = 1e-3;
    struct Visitante {
        const Punto& p;
        bool operator()(const Esfera& e) const { return norma(menos(p, e.centro)) <= e.radio + tolerancia; }
        bool operator()(const Cilindro& c) const {
            const double largo = norma(c.eje);
            const auto [t, rho] = axial_y_radial(p, c.base, por(c.eje, 1 / largo));
            return t >= -tolerancia && t <= largo + tolerancia && rho <= c.radio + tolerancia;
        }
        bool operator()(const Caja& c) const {
            for (int k = 0; k < 3; ++k)
                if (p[k] < c.esquina[k] - tolerancia || p[k] > c.esquina[k] + c.lados[k] + tolerancia) return false;
            return true;
        }
        bool operator()(const Toro& t) const {
            const auto [a, rho] = axial_y_radial(p, t.centro, unitario(t.eje));
            return std::hypot(rho - t.radio_mayor, a) <= t.radio_menor + tolerancia;
        }
    };
    return std::visit(Visitante{p}, forma);
}

// Whether the rim of body i, the circle of `radio` round the unit `eje` at `centro`, lies in
// another body of the same conductor at each of its points tried (a joint, not an edge).
bool cubierto(const std::vector<Cuerpo>& cuerpos, std::size_t i, const Punto& centro, const Punto& eje, double radio) {
    const auto [u, v] = normales(eje);
    for (int k = 0; k < 8; ++k) {
        const double angulo = 2 * pi * k / 8;
        const Punto p = mas(centro, mas(por(u, radio * std::cos(angulo)), por(v, radio * std::sin(angulo))));
        bool en_otro = false;
        for (std::size_t j = 0; j < cuerpos.size() && !en_otro; ++j)
            en_otro = j != i && cuerpos[j].conductor == cuerpos[i].conductor && dentro(cuerpos[j].forma, p);
        if (!en_otro) return false;
    }
    return true;
}

}  // namespace

CampoDeTamanos::CampoDeTamanos(const std::vector<Cuerpo>& cuerpos, const std::vector<double>& extension, const Punto& centro, double radio,
                               const std::vector<std::vector<bool>>& toca, double por_vuelta)
    : centro_(centro), radio_(radio), por_vuelta_(por_vuelta), maximo_(2 * pi * radio / por_vuelta) {
    const std::size_t n = cuerpos.size();
    pareja_.assign(n + 1, std::vector<bool>(n + 1, false));
    for (std::size_t i = 0; i <= n; ++i)
        for (std::size_t j = 0; j <= n; ++j) pareja_[i][j] = i != j && !toca[i][j];
    menor_ = maximo_;
    const auto anadir = [&](const Forma& forma, std::size_t cuerpo, double propio, double crece) {
        const auto [c, r] = esfera_que_contiene(forma);
        superficies_.push_back(Superficie{forma, cuerpo, propio, crece / por_vuelta, c, r});
        menor_ = std::min(menor_, propio);
    };
    std::vector<bool> largo(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const Forma& forma = cuerpos[i].forma;
        const double rho = radio_de_curvatura(forma);
        anadir(forma, i, std::min(2 * pi * rho, pi * extension[i]) / por_vuelta, crecimiento);
        if (const auto* c = std::get_if<Cilindro>(&forma)) {
            largo[i] = extension[i] > 10 * c->radio;
            superficies_.back().largo = largo[i];
            // Each rim: the torus of its fillet; a metal one that is sharp, whose field is
            // singular, sized as one rounded to a tenth of the cylinder's radius or half height,
            // which grades the mesh toward it, unless another body of its conductor covers it (a
            // joint of two pieces). A dielectric's rims are left to its faces' sizes.
            const double alto = norma(c->eje);
            const Punto eje = por(c->eje, 1 / alto);
            const bool vivo = c->radio_borde <= 0;
            if (vivo && cuerpos[i].conductor.empty()) continue;
            const double borde = vivo ? std::min(c->radio, alto / 2) / arista_viva : c->radio_borde;
            for (double t : {0.0, alto}) {
                if (vivo && cubierto(cuerpos, i, mas(c->base, por(eje, t)), eje, c->radio)) continue;
                anadir(Toro{mas(c->base, por(eje, t == 0 ? borde : alto - borde)), eje, c->radio - borde, borde}, i,
                       2 * pi * borde / (vuelta_de_borde * por_vuelta), crecimiento_de_borde);
            }
        }
    }
    // The others' box: of the bodies that are read, but long ones and boxes (a string's own
    // bodies, not its conductor's cut ends, cross-arm, tower or ground).
    caja_otros_[0] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    caja_otros_[1] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool hay_otros = false;
    for (const Superficie& s : superficies_)
        if (!largo[s.cuerpo] && cuerpos[s.cuerpo].leido && !std::holds_alternative<Caja>(s.forma))
            for (int k = 0; k < 3; ++k) {
                hay_otros = true;
                caja_otros_[0][k] = std::min(caja_otros_[0][k], s.centro[k] - s.radio);
                caja_otros_[1][k] = std::max(caja_otros_[1][k], s.centro[k] + s.radio);
            }
    for (Superficie& s : superficies_) {
        if (!s.largo) continue;
        s.largo = hay_otros;
        if (!hay_otros) continue;
        s.separacion = std::numeric_limits<double>::infinity();
        for (const Punto& p : muestras_de_superficie(s.forma, 16))
            s.separacion = std::min(s.separacion, distancia_a_caja(p, caja_otros_[0], caja_otros_[1]));
    }
    minimo_ = menor_ / 20;
}

double CampoDeTamanos::operator()(const Punto& p) const {
    // The boundary's term, and each surface's own size grown to p, those whose bound cannot be
    // the least skipped.
    const double a_frontera = std::max(0.0, radio_ - norma(menos(p, centro_)));
    double tamano = maximo_;
    thread_local std::vector<std::pair<double, std::size_t>> cerca;
    cerca.clear();
    // A surface farther than `alcance` counts in no gap smaller than the size reached.
    const auto alcance = [&] { return tamano * por_vuelta_ / hueco; };
    for (std::size_t k = 0; k < superficies_.size(); ++k) {
        const Superficie& s = superficies_[k];
        const double cota = norma(menos(p, s.centro)) - s.radio;
        if (s.propio + s.crece * std::max(cota, 0.0) >= tamano && cota >= alcance()) continue;
        const double d = distancia_a_superficie(s.forma, p);
        double escala = 1;
        if (s.largo)
            escala = std::min(1 + a_lo_largo / por_vuelta_ *
                                      std::max(0.0, distancia_a_caja(p, caja_otros_[0], caja_otros_[1]) - s.separacion) / s.propio,
                              tope_a_lo_largo);
        tamano = std::min(tamano, escala * (s.propio + s.crece * d));
        cerca.push_back({d, k});
    }
    // The narrowest gap round p: the least sum of the distances to two bodies whose surfaces do
    // not touch (the boundary among them), searched nearest first.
    const std::size_t frontera = pareja_.size() - 1;
    std::sort(cerca.begin(), cerca.end());
    double hueco_local = std::numeric_limits<double>::infinity();
    for (std::size_t a = 0; a < cerca.size() && 2 * cerca[a].first < hueco_local; ++a) {
        const std::size_t ca = superficies_[cerca[a].second].cuerpo;
        if (pareja_[ca][frontera]) hueco_local = std::min(hueco_local, cerca[a].first + a_frontera);
        for (std::size_t b = a + 1; b < cerca.size() && cerca[a].first + cerca[b].first < hueco_local; ++b)
            if (pareja_[ca][superficies_[cerca[b].second].cuerpo]) {
                hueco_local = cerca[a].first + cerca[b].first;
                break;
            }
    }
    tamano = std::min(tamano, hueco / por_vuelta_ * hueco_local);
    return std::max(tamano, minimo_);
}

}  // namespace campo::detalle
