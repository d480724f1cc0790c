// The closed forms and series that the field tests check solves against: they share nothing
// with the solver.
#pragma once

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace referencias {

// 4 pi e0 in pF per mm.
inline const double cuatro_pi_e0 = 4 * std::numbers::pi * 8.8541878128e-3;

inline double relativo(double calculado, double esperado) { return std::abs(calculado - esperado) / std::abs(esperado); }

// The capacitance (pF) of a sphere of radius a inside an earthed concentric sphere of radius
// r_frontera, with a dielectric layer of er from a to b (b = a: none); lengths in mm.
inline double esfera_con_capa(double a, double b, double er, double r_frontera) {
    return cuatro_pi_e0 / ((1 / a - 1 / b) / er + (1 / b - 1 / r_frontera));
}

// The largest surface field (kV/cm) of an endless cylinder of radius a at potential v (kV), its
// axis h above an earthed plane (mm), from its images: line charges sqrt(h^2 - a^2) either side
// of the plane give v = q acosh(h / a) / (2 pi e0) and, where the surface is nearest the plane,
// the field v d / (a (h - a) acosh(h / a)).
inline double cilindro_sobre_plano(double a, double h, double v) {
    const double d = std::sqrt(h * h - a * a);
    return 10 * v * d / (a * (h - a) * std::acosh(h / a));
}

// Two spheres of radii a and b, centres d apart on the x axis (the first's at x = 0), in free
// space, solved by images: a charge inside one sphere has its image in the other (q' = -q r / s
// at r^2 / s from that centre, r its radius and s the charge's distance to it), and so on until
// the images vanish. The images of each excitation (sphere k at 1 V, the other at 0) are kept,
// so that the field of any potentials is theirs, and the surfaces' fields with them.
struct DosEsferas {
    double a = 0, b = 0, d = 0;
    struct Carga {
        double q;  // pC (pF times V)
        double x;  // mm, on the axis
    };
    std::vector<Carga> imagenes[2];
    Eigen::Matrix2d maxwell_pF;
};

inline DosEsferas dos_esferas(double a, double b, double d) {
    DosEsferas r{a, b, d, {}, Eigen::Matrix2d::Zero()};
    const double radio[2] = {a, b}, centro[2] = {0, d};
    for (int k = 0; k < 2; ++k) {
        double q = cuatro_pi_e0 * radio[k], x = centro[k];
        int en = k;
        while (std::abs(q) > 1e-16 * cuatro_pi_e0 * radio[k]) {
            r.imagenes[k].push_back({q, x});
            r.maxwell_pF(en, k) += q;
            en = 1 - en;
            const double s = std::abs(x - centro[en]), sentido = x > centro[en] ? 1 : -1;
            q = -q * radio[en] / s;
            x = centro[en] + sentido * radio[en] * radio[en] / s;
        }
    }
    return r;
}

// The Maxwell matrix of two equal spheres of radius a, centres d apart, in free space.
inline Eigen::Matrix2d dos_esferas_imagenes(double a, double d) { return dos_esferas(a, a, d).maxwell_pF; }

// The correction of an earthed sphere of radius R round a pair of conductors, to first order in
// their size over R: the boundary's induced charge adds -(1 + s_i s_j / R^2) / (4 pi e0 R) to
// each potential coefficient, s_i the conductor's centre from the boundary's centre (here along
// one axis, signed).
inline Eigen::Matrix2d correccion_de_frontera(double s1, double s2, double frontera) {
    const double s[2] = {s1, s2};
    Eigen::Matrix2d k;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) k(i, j) = (1 + s[i] * s[j] / (frontera * frontera)) / (cuatro_pi_e0 * frontera);
    return k;
}

// The pair inside that boundary: the Maxwell matrix (pF) from the corrected elastances.
inline Eigen::Matrix2d en_frontera(const DosEsferas& par, double s1, double frontera) {
    return (par.maxwell_pF.inverse() - correccion_de_frontera(s1, s1 + par.d, frontera)).inverse();
}

// The same spheres, equal, centred on the boundary's centre.
inline Eigen::Matrix2d dos_esferas_en_frontera(double a, double d, double frontera) {
    return en_frontera(dos_esferas(a, a, d), -d / 2, frontera);
}

// The largest field (kV/cm) on the surface of sphere `cual` (0 or 1) with the spheres at the
// free-space potentials `v` (kV): the normal component of the images' field, sampled every
// 0.05 degrees from the axis round the sphere (the field is symmetric round the axis).
inline double campo_maximo(const DosEsferas& par, int cual, const Eigen::Vector2d& v) {
    const double radio = cual == 0 ? par.a : par.b, centro = cual == 0 ? 0 : par.d;
    double mayor = 0;
    for (int paso = 0; paso <= 3600; ++paso) {
        const double angulo = std::numbers::pi * paso / 3600;
        const double nx = std::cos(angulo), ny = std::sin(angulo);
        const double px = centro + radio * nx, py = radio * ny;
        double en = 0;
        for (int k = 0; k < 2; ++k)
            for (const DosEsferas::Carga& c : par.imagenes[k]) {
                const double dx = px - c.x, dy = py, r = std::hypot(dx, dy);
                en += v[k] * c.q * (dx * nx + dy * ny) / (cuatro_pi_e0 * r * r * r);
            }
        mayor = std::max(mayor, std::abs(en));
    }
    return 10 * mayor;  // kV/mm to kV/cm
}

// The same inside the earthed boundary of `frontera_mm` round s1 (the first centre, signed, from
// the boundary's centre), at the potentials `v`: the free-space solve whose potentials the
// boundary's induced charge shifts by K q, q the charges of the corrected matrix (the field of
// that charge itself, of order q / R^2, is left out: a part in (a / R)^2).
inline double campo_maximo_en_frontera(const DosEsferas& par, int cual, const Eigen::Vector2d& v, double s1, double frontera) {
    const Eigen::Vector2d q = en_frontera(par, s1, frontera) * v;
    return campo_maximo(par, cual, v + correccion_de_frontera(s1, s1 + par.d, frontera) * q);
}

// The toroidal functions P and Q of degree n - 1/2 at cosh(xi), by their integrals over a
// period, whose trapezoidal sums converge geometrically:
// P = (1/pi) int_0^pi (cosh xi + sinh xi cos t)^(n - 1/2) dt,
// Q = (1/sqrt 2) int_0^pi cos(n t) / sqrt(cosh xi - cos t) dt.
inline double toroidal_p(int n, double xi, int puntos = 40000) {
    double suma = 0;
    for (int i = 0; i <= puntos; ++i) {
        const double t = std::numbers::pi * i / puntos, peso = i == 0 || i == puntos ? 0.5 : 1;
        suma += peso * std::pow(std::cosh(xi) + std::sinh(xi) * std::cos(t), n - 0.5);
    }
    return suma / puntos;
}

inline double toroidal_q(int n, double xi, int puntos = 4000) {
    double suma = 0;
    for (int i = 0; i <= puntos; ++i) {
        const double t = std::numbers::pi * i / puntos, peso = i == 0 || i == puntos ? 0.5 : 1;
        suma += peso * std::cos(n * t) / std::sqrt(std::cosh(xi) - std::cos(t));
    }
    return suma * std::numbers::pi / puntos / std::sqrt(2.0);
}

// The capacitance (pF) of a torus of radius R to its tube's centre and tube radius r (mm) in free
// space, by its series in toroidal harmonics: the surface is xi0 = acosh(R / r) with
// c = sqrt(R^2 - r^2), and C = 8 e0 c sum_n eps_n Q_(n-1/2)(cosh xi0) / P_(n-1/2)(cosh xi0),
// eps_0 = 1 and eps_n = 2, summed until a term adds less than 1e-15 of the sum.
inline double toro_libre(double radio_mayor, double radio_menor) {
    const double xi = std::acosh(radio_mayor / radio_menor);
    const double c = std::sqrt(radio_mayor * radio_mayor - radio_menor * radio_menor);
    double suma = 0;
    for (int n = 0; n < 200; ++n) {
        const double termino = (n == 0 ? 1 : 2) * toroidal_q(n, xi) / toroidal_p(n, xi);
        suma += termino;
        if (termino < 1e-15 * suma) break;
    }
    return 8 * (cuatro_pi_e0 / (4 * std::numbers::pi)) * c * suma;
}

// The torus centred in an earthed sphere of radius `frontera`, to first order: its elastance
// loses 1 / (4 pi e0 R) (the dipole term of the correction averages to nothing round the ring,
// and the next is of order (R_ring / R)^4).
inline double toro_en_frontera(double radio_mayor, double radio_menor, double frontera) {
    return 1 / (1 / toro_libre(radio_mayor, radio_menor) - 1 / (cuatro_pi_e0 * frontera));
}

}  // namespace referencias
