// The shapes whose accuracy the mesh's sizing decides: a ring of thin tube alone, a small sphere
// beside a large one, two spheres across a thin gap and a sphere beside a large earthed one, on
// their sections at the default mesh and in the volume at the coarse one, against their series.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstdio>
#include <string>

#include "campo/campo.h"
#include "campo/referencias.h"

namespace {

using campo::Conductor;
using campo::Cuerpo;
using campo::Escena;
using campo::Esfera;
using campo::Toro;

// A scene and its Maxwell matrix (pF) by its series.
struct Caso {
    std::string nombre;
    Escena escena;
    Eigen::MatrixXd referencia;
};

// Two spheres on the axis, of radii a (centre 0) and b (centre d), the second at 0 kV, in an
// earthed boundary of `frontera` round the middle of their extent: the image series with the
// boundary's correction.
Caso dos_esferas(const std::string& nombre, double a, double b, double d, double frontera, bool axisimetrica) {
    const double medio = (-a + d + b) / 2;
    Escena escena{{Cuerpo{Esfera{{0, 0, 0}, a}, "a"}, Cuerpo{Esfera{{0, 0, d}, b}, "b"}},
                  {Conductor{"a", 1.0}, Conductor{"b", 0.0}},
                  frontera,
                  axisimetrica};
    return {nombre, escena, referencias::en_frontera(referencias::dos_esferas(a, b, d), -medio, frontera)};
}

// A ring of radius `radio` to its tube's centre alone in a boundary of 20 times that radius.
Caso anillo(const std::string& nombre, double radio, double tubo, bool axisimetrica) {
    Escena escena{{Cuerpo{Toro{{0, 0, 0}, {0, 0, 1}, radio, tubo / 2}, "anillo"}}, {Conductor{"anillo", 1.0}}, 20 * radio, axisimetrica};
    return {nombre, escena, Eigen::MatrixXd::Constant(1, 1, referencias::toro_en_frontera(radio, tubo / 2, 20 * radio))};
}

// On the section, rings of 1 m with tubes of 20 and 50 mm; in the volume, a string's ring (200
// mm, a tube of 40 mm), whose mesh a coarse test can afford.
std::vector<Caso> casos(bool axisimetrica) {
    std::vector<Caso> c;
    if (axisimetrica) {
        c.push_back(anillo("anillo de 1 m, tubo de 20 mm", 1000, 20, true));
        c.push_back(anillo("anillo de 1 m, tubo de 50 mm", 1000, 50, true));
    } else {
        c.push_back(anillo("anillo de 200 mm, tubo de 40 mm", 200, 40, false));
    }
    c.push_back(dos_esferas("esfera de 100 mm a 100 mm de una de 1 m", 100, 1000, 1200, 30000, axisimetrica));
    c.push_back(dos_esferas("dos esferas de 1 m a 50 mm", 1000, 1000, 2050, 50000, axisimetrica));
    c.push_back(dos_esferas("esfera de 1 m a 1 m de una de 5 m", 1000, 5000, 7000, 300000, axisimetrica));
    return c;
}

// Every entry of the Maxwell matrix against its row's diagonal (percent), as the solve states
// its error.
double error_pct(const std::vector<std::vector<double>>& c, const Eigen::MatrixXd& referencia) {
    double e = 0;
    for (Eigen::Index i = 0; i < referencia.rows(); ++i)
        for (Eigen::Index j = 0; j < referencia.cols(); ++j) e = std::max(e, std::abs(c[i][j] - referencia(i, j)) / referencia(i, i));
    return 100 * e;
}

void comprobar(bool axisimetrica, campo::Malla malla) {
    for (const Caso& caso : casos(axisimetrica)) {
        SCOPED_TRACE(caso.nombre);
        campo::Opciones opciones;
        opciones.malla = malla;
        const campo::Resultado r = campo::resolver(caso.escena, opciones);
        const double e = error_pct(r.maxwell_pF, caso.referencia);
        std::printf("%s, %s: %.3f %% en %zu nodos\n", caso.nombre.c_str(), axisimetrica ? "seccion" : "volumen", e, r.malla.nodos);
        EXPECT_LT(e, 0.5);
    }
}

TEST(Precision, LasFormasDificilesDanSusSeriesEnLaSeccionALaMallaPorDefecto) { comprobar(true, campo::Malla::media); }

TEST(Precision, LasFormasDificilesDanSusSeriesEnElVolumenALaMallaGruesa) { comprobar(false, campo::Malla::gruesa); }

}  // namespace
