// The observed order of convergence of the field solve, coarse to fine, on a sphere inside an
// earthed concentric sphere against the closed forms of its capacitance and surface field: a
// fault of the elements' quadrature or of their curved sides shows as a lost order even where
// the error still lies inside the bands of the other tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "campo/campo.h"
#include "campo/referencias.h"

namespace {

using campo::Conductor;
using campo::Cuerpo;
using campo::Esfera;
using referencias::relativo;

// The sphere of radius a at potencial_kv inside the earthed sphere of radius b (mm): its
// capacitance 4 pi e0 / (1/a - 1/b) and the field on its surface V / (a^2 (1/a - 1/b)).
constexpr double a = 100, b = 200, kv = 10;
const double capacidad = referencias::esfera_con_capa(a, a, 1, b);
const double campo_kv_cm = 10 * kv / (a * a * (1 / a - 1 / b));  // kV/mm to kV/cm

// The errors of one solve, relative to the closed forms.
struct Errores {
    double capacidad;
    double campo;
};

// The solve at `gruesa`'s 20 elements per turn times `refinamiento`: elements of side
// h = 2 pi a / (20 refinamiento) on the sphere, and in proportion everywhere.
Errores errores(bool axisimetrica, int orden, double refinamiento) {
    campo::Opciones opciones;
    opciones.malla = campo::Malla::gruesa;
    opciones.orden = orden;
    opciones.refinamiento = refinamiento;
    const campo::Resultado r =
        campo::resolver(campo::Escena{{Cuerpo{Esfera{{0, 0, 0}, a}, "bola"}}, {Conductor{"bola", kv}}, b, axisimetrica}, opciones);
    return {relativo(r.maxwell_pF[0][0], capacidad), relativo(r.campo_max[0].kv_cm, campo_kv_cm)};
}

// The observed order between two meshes: log(e1 / e2) / log(h1 / h2), h the inverse of the
// refinement.
double orden_observado(double e1, double e2, double refinamiento1, double refinamiento2) {
    return std::log(e1 / e2) / std::log(refinamiento2 / refinamiento1);
}

// Expected, for elements of order p on curved (isoparametric) sides with a rule exact enough:
// the capacitance is the energy of the solution at unit potential, whose error is the square of
// the energy norm's error O(h^p) (the Galerkin solution is the energy's best fit), so it goes
// as h^(2p): 2 for order 1 (whose flat faces also err by h^2), 4 for order 2; the field, a
// gradient, errs by O(h^p) at each point: 1 and 2. Elements of order 2 with flat sides lose the
// capacitance's order to the h^2 of the polygonal surface (observed: 1.9 on the section), and a
// rule too weak for them loses the field's.
struct Caso {
    bool axisimetrica;
    int orden;
    std::vector<double> refinamientos;  // coarse to fine
    // How far each observed order may lie from its theory, below and above; the field is
    // checked where it is given (tolerancia_campo > 0).
    double bajo_capacidad, sobre_capacidad, tolerancia_campo;
};

TEST(Convergencia, LasCapacidadesYLosCamposConvergenConElOrdenDeSusElementos) {
    const Caso casos[] = {
        // The section, refined by 2 to 320 elements per turn: well within the asymptotic range,
        // each pair's order within 0.4 of the capacitance's theory, and within 0.6 of the
        // field's (the largest field of the faces' centroids, where the mesh puts them).
        {true, 1, {2, 4, 8, 16}, 0.4, 0.4, 0.6},
        {true, 2, {2, 4, 8, 16}, 0.4, 0.4, 0.6},
        // The volume, coarse only (20 to 40 elements per turn): still short of the asymptote
        // (the tetrahedra across the gap are few), the capacitance's order from the coarsest to
        // the finest mesh within 0.8 below its theory and 0.4 above; too coarse for the field's.
        {false, 1, {1, 1.4, 2}, 0.8, 0.4, 0},
        {false, 2, {1, 1.4, 2}, 0.8, 0.4, 0},
    };
    for (const Caso& caso : casos) {
        const int p = caso.orden;
        const std::string nombre = std::string(caso.axisimetrica ? "seccion" : "volumen") + ", orden " + std::to_string(p);
        SCOPED_TRACE(nombre);
        std::vector<Errores> e;
        for (double refinamiento : caso.refinamientos) e.push_back(errores(caso.axisimetrica, p, refinamiento));
        const auto& h = caso.refinamientos;
        std::printf("%s: elementos por vuelta, error relativo de C y del campo maximo, ordenes observados\n", nombre.c_str());
        for (std::size_t i = 0; i < e.size(); ++i) {
            std::printf("  %5.0f  %.3e  %.3e", 20 * h[i], e[i].capacidad, e[i].campo);
            if (i > 0)
                std::printf("  %.2f  %.2f", orden_observado(e[i - 1].capacidad, e[i].capacidad, h[i - 1], h[i]),
                            orden_observado(e[i - 1].campo, e[i].campo, h[i - 1], h[i]));
            std::printf("\n");
        }
        if (caso.tolerancia_campo > 0) {
            // Each pair of successive meshes.
            for (std::size_t i = 1; i < e.size(); ++i) {
                const double de_c = orden_observado(e[i - 1].capacidad, e[i].capacidad, h[i - 1], h[i]);
                const double del_campo = orden_observado(e[i - 1].campo, e[i].campo, h[i - 1], h[i]);
                EXPECT_GE(de_c, 2 * p - caso.bajo_capacidad) << 20 * h[i];
                EXPECT_LE(de_c, 2 * p + caso.sobre_capacidad) << 20 * h[i];
                EXPECT_NEAR(del_campo, p, caso.tolerancia_campo) << 20 * h[i];
            }
        } else {
            const double de_c = orden_observado(e.front().capacidad, e.back().capacidad, h.front(), h.back());
            EXPECT_GE(de_c, 2 * p - caso.bajo_capacidad);
            EXPECT_LE(de_c, 2 * p + caso.sobre_capacidad);
        }
    }
}

}  // namespace
