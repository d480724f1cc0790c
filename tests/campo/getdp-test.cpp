// The Maxwell matrix of a mesh, in 3-D and on an axisymmetric section, against another
// finite-element solver, getdp, run on the same mesh in its own process, one solve per
// excitation.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "campo/laplace.h"
#include "campo/mallado.h"
#include "support/getdp.h"
#include "support/sandbox.h"

namespace {

using campo::Conductor;
using campo::Cuerpo;
using campo::Esfera;

// The order of the elements and whether the scene is solved on its section.
class ConGetdp : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(ConGetdp, LaMismaMallaDaLaMismaMatrizDeMaxwell) {
    const std::string getdp = PLOVEK_GETDP;
    if (getdp.empty()) GTEST_SKIP() << "getdp no esta instalado (bash tools/setup campo_test)";
    const testing_support::TempDir dir;
    const auto [orden, axisimetrica] = GetParam();
    const campo::Escena escena{
        {Cuerpo{Esfera{{0, 0, -150}, 100}, "uno"}, Cuerpo{Esfera{{0, 0, 150}, 100}, "dos"}, Cuerpo{Esfera{{0, 0, 400}, 80}, "", 4.0}},
        {Conductor{"uno", 1.0}, Conductor{"dos", std::nullopt}},
        std::nullopt,
        axisimetrica};
    // The mesh as this solver takes it and as the file gives it to getdp.
    const campo::MallaVolumen malla = campo::mallar(escena, {campo::Malla::gruesa, orden}, dir.file("malla.msh"));
    const Eigen::MatrixXd c = campo::resolver_unitarias(malla).maxwell_pF;
    ASSERT_EQ(campo::primer_grupo_volumen, 101);
    for (int k = 0; k < 2; ++k) {
        // The volumes of er 1 and 4; the conductors uno, dos and tierra.
        const testing_support::CargasGetdp g = testing_support::resolver_getdp(getdp, dir.path(), "malla.msh", {1, 4}, 3, k, axisimetrica);
        ASSERT_TRUE(g.cargas) << g.salida;
        const std::vector<double>& q = *g.cargas;
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(c(i, k), q[i], 1e-6 * std::abs(q[i])) << i << k;
        // The boundary holds the rest of the charge: the column sums to -c(tierra, k).
        EXPECT_NEAR(c(0, k) + c(1, k), -q[2], 1e-6 * std::abs(q[2]));
    }
}

INSTANTIATE_TEST_SUITE_P(OrdenYSeccion, ConGetdp, testing::Combine(testing::Values(1, 2), testing::Bool()));

}  // namespace
