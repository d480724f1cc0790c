// The closed forms and series that the field tests check solves against: they share nothing
// with the solver.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <numbers>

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

// The Maxwell matrix of two equal spheres of radius a, centres d apart, in free space, from
// their images: each charge in one sphere has its image in the other (q' = -q a / s at a^2 / s
// from that centre, s the charge's distance to it), and so on until the images vanish.
inline Eigen::Matrix2d dos_esferas_imagenes(double a, double d) {
    Eigen::Matrix2d c;
    for (int columna = 0; columna < 2; ++columna) {
        double q = cuatro_pi_e0 * a, x = 0;  // the charge and its distance to its sphere's centre
        double suma[2] = {0, 0};
        int en = columna;
        while (std::abs(q) > 1e-15) {
            suma[en] += q;
            const double s = d - x;
            q = -q * a / s;
            x = a * a / s;
            en = 1 - en;
        }
        c(columna, columna) = suma[columna];
        c(1 - columna, columna) = suma[1 - columna];
    }
    return c;
}

// The same spheres inside an earthed sphere of radius R far from them: the boundary's induced
// charge lowers every potential by the total charge over 4 pi e0 R, so the elastance matrix
// loses 1 / (4 pi e0 R) in every entry.
inline Eigen::Matrix2d dos_esferas_en_frontera(double a, double d, double frontera) {
    Eigen::Matrix2d elastancia = dos_esferas_imagenes(a, d).inverse();
    elastancia.array() -= 1 / (cuatro_pi_e0 * frontera);
    return elastancia.inverse();
}

}  // namespace referencias
