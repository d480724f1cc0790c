// The estimated error of a solve against the true one on scenes of closed-form capacitances,
// and the refinement that the bounds of the error and of the time drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "campo/error.h"
#include "campo/referencias.h"

namespace {

using campo::Conductor;
using campo::Cuerpo;
using campo::Esfera;
using campo::Toro;

campo::Cotas cotas(double error_max_pct, double reparto_max_puntos = 0.2, std::optional<double> tiempo_max_s = std::nullopt) {
    return campo::Cotas{error_max_pct, reparto_max_puntos, tiempo_max_s, std::nullopt};
}

// The true error of a Maxwell matrix as the estimate states it: the largest entry's against its
// row's diagonal, percent.
double error_verdadero_pct(const std::vector<std::vector<double>>& c, const Eigen::MatrixXd& referencia) {
    double e = 0;
    for (Eigen::Index i = 0; i < referencia.rows(); ++i)
        for (Eigen::Index j = 0; j < referencia.cols(); ++j) e = std::max(e, std::abs(c[i][j] - referencia(i, j)) / referencia(i, i));
    return 100 * e;
}

// A sphere of radius 100 mm inside an earthed concentric sphere of 200 mm, on its section or in
// the volume.
campo::Escena esfera_en_esfera(bool axisimetrica) {
    return {{Cuerpo{Esfera{{0, 0, 0}, 100}, "bola"}}, {Conductor{"bola", 10.0}}, 200.0, axisimetrica};
}
campo::Escena esfera_en_esfera() { return esfera_en_esfera(true); }
Eigen::MatrixXd de_esfera_en_esfera() { return Eigen::MatrixXd::Constant(1, 1, referencias::esfera_con_capa(100, 100, 1, 200)); }

// Two spheres of 1 m, centres 3 m apart on the axis, in an earthed sphere of 100 m round their
// midpoint: the image series in free space, the boundary's induced charge added to the
// potential coefficients, -(1 + s_i s_j / R^2) / (4 pi e0 R) with s the centres from the
// boundary's centre (c11 = 128.190, c12 = -42.644 pF).
campo::Escena dos_esferas(bool axisimetrica) {
    return {{Cuerpo{Esfera{{0, 0, -1500}, 1000}, "a"}, Cuerpo{Esfera{{0, 0, 1500}, 1000}, "b"}},
            {Conductor{"a", 1.0}, Conductor{"b", std::nullopt}},
            100000.0,
            axisimetrica};
}
campo::Escena dos_esferas() { return dos_esferas(true); }
campo::Escena esfera_en_esfera_3d() { return esfera_en_esfera(false); }
campo::Escena dos_esferas_3d() { return dos_esferas(false); }
Eigen::MatrixXd de_dos_esferas() {
    constexpr double R = 100000, s[2] = {-1500, 1500};
    Eigen::Matrix2d p = referencias::dos_esferas_imagenes(1000, 3000).inverse();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) p(i, j) -= (1 + s[i] * s[j] / (R * R)) / (referencias::cuatro_pi_e0 * R);
    return p.inverse();
}

TEST(ErrorEstimado, LaReferenciaDeLasDosEsferasDaSusCifrasConocidas) {
    const Eigen::MatrixXd c = de_dos_esferas();
    EXPECT_NEAR(c(0, 0), 128.190, 5e-4);
    EXPECT_NEAR(c(0, 1), -42.644, 5e-4);
    EXPECT_NEAR(-c(0, 1) / c(1, 1), 0.33266, 5e-6);
}

// Without refinement (a bound that the starting mesh meets), the estimate of the capacitances
// at the starting mesh lies between the true error and ten times it.
TEST(ErrorEstimado, ElDeLasCapacidadesEstaEntreElVerdaderoYDiezVecesEl) {
    struct Caso {
        const char* nombre;
        campo::Escena (*escena)();
        Eigen::MatrixXd (*referencia)();
        campo::Malla malla;
        int orden;
    };
    const Caso casos[] = {
        {"esfera en esfera", esfera_en_esfera, de_esfera_en_esfera, campo::Malla::gruesa, 1},
        {"esfera en esfera", esfera_en_esfera, de_esfera_en_esfera, campo::Malla::gruesa, 2},
        {"esfera en esfera", esfera_en_esfera, de_esfera_en_esfera, campo::Malla::media, 2},
        {"dos esferas", dos_esferas, de_dos_esferas, campo::Malla::gruesa, 1},
        {"dos esferas", dos_esferas, de_dos_esferas, campo::Malla::gruesa, 2},
        {"dos esferas", dos_esferas, de_dos_esferas, campo::Malla::media, 2},
        // The volume, coarse: order 2 short of its asymptotic order.
        {"esfera en esfera, volumen", esfera_en_esfera_3d, de_esfera_en_esfera, campo::Malla::gruesa, 2},
        {"dos esferas, volumen", dos_esferas_3d, de_dos_esferas, campo::Malla::gruesa, 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.nombre) + ", " + std::string(campo::nombre_de_malla(caso.malla)) + ", orden " +
                     std::to_string(caso.orden));
        campo::Opciones opciones;
        opciones.malla = caso.malla;
        opciones.orden = caso.orden;
        const campo::Resultado r = campo::resolver_con_error(caso.escena(), opciones, cotas(100));
        ASSERT_TRUE(r.error_estimado);
        const campo::ErrorEstimado& e = *r.error_estimado;
        const double verdadero = error_verdadero_pct(r.maxwell_pF, caso.referencia());
        std::printf("%s, %s, orden %d: estimado %.3e %%, verdadero %.3e %%, razon %.2f; %s\n", caso.nombre,
                    std::string(campo::nombre_de_malla(caso.malla)).c_str(), caso.orden, e.capacidades_pct, verdadero,
                    e.capacidades_pct / verdadero, e.metodo.c_str());
        EXPECT_TRUE(e.alcanzado);
        EXPECT_FALSE(e.reparto_puntos);
        EXPECT_GE(e.capacidades_pct, verdadero);
        EXPECT_LE(e.capacidades_pct, 10 * verdadero);
        EXPECT_GT(e.campo_pct, 0);
        EXPECT_NE(e.metodo.find("Richardson"), std::string::npos) << e.metodo;
    }
}

// A bound that the memory cannot reach keeps the first result, saying the memory the next mesh
// would need; the host tells some memory.
TEST(ErrorEstimado, LaMemoriaQueNoAlcanzaDetieneElAfinadoYLoDice) {
    campo::Opciones opciones;
    opciones.malla = campo::Malla::gruesa;
    campo::Cotas cotas;
    cotas.error_max_pct = 1e-9;
    cotas.memoria_gb = 1e-6;
    const campo::Resultado r = campo::resolver_con_error(esfera_en_esfera(), opciones, cotas);
    ASSERT_TRUE(r.error_estimado);
    EXPECT_FALSE(r.error_estimado->alcanzado);
    EXPECT_NE(r.error_estimado->aviso.find("la malla siguiente necesitaria unos"), std::string::npos) << r.error_estimado->aviso;
    EXPECT_EQ(r.malla.refinamiento, 1.0);
    const std::optional<double> memoria = campo::memoria_disponible_gb();
    ASSERT_TRUE(memoria);
    EXPECT_GT(*memoria, 0.01);
}

// A ring of thin tube (20 mm, 1 m round) whose coarse meshes differ little from one another
// while still far from its series: the estimate it states is never below its true error, and a
// bound said to be met is met.
TEST(ErrorEstimado, ElDeUnAnilloDeTuboFinoNoQuedaPorDebajoDelVerdadero) {
    const campo::Escena anillo{{Cuerpo{Toro{{0, 0, 0}, {0, 0, 1}, 1000, 20}, "anillo"}}, {Conductor{"anillo", 1.0}}, 20000.0, true};
    campo::Opciones opciones;
    opciones.malla = campo::Malla::gruesa;
    const campo::Resultado r = campo::resolver_con_error(anillo, opciones, campo::Cotas{});
    ASSERT_TRUE(r.error_estimado);
    const campo::ErrorEstimado& e = *r.error_estimado;
    const double referencia = referencias::toro_en_frontera(1000, 20, 20000);
    const double verdadero = 100 * std::abs(r.maxwell_pF[0][0] - referencia) / referencia;
    std::printf("anillo: estimado %.3e %%, verdadero %.3e %%; %s\n", e.capacidades_pct, verdadero, e.metodo.c_str());
    EXPECT_GE(e.capacidades_pct, verdadero);
    if (e.alcanzado) {
        EXPECT_LE(verdadero, campo::Cotas{}.error_max_pct);
    }
}

// A bound that the starting mesh misses refines it until the estimate meets it, and the true
// error is then under the bound; a time that allows no finer solve keeps the first result,
// saying why.
TEST(ErrorEstimado, LaCotaAfinaLaMallaHastaCumplirseOHastaQueSeAcabaElTiempo) {
    campo::Opciones opciones;
    opciones.malla = campo::Malla::gruesa;
    opciones.orden = 1;
    const campo::Resultado inicial = campo::resolver(esfera_en_esfera(), opciones);
    const double verdadero_inicial = error_verdadero_pct(inicial.maxwell_pF, de_esfera_en_esfera());
    const double cota = verdadero_inicial / 20;

    const campo::Resultado afinado = campo::resolver_con_error(esfera_en_esfera(), opciones, cotas(cota));
    ASSERT_TRUE(afinado.error_estimado);
    const double verdadero = error_verdadero_pct(afinado.maxwell_pF, de_esfera_en_esfera());
    std::printf("cota %.3e %%: estimado %.3e %%, verdadero %.3e %% en %zu nodos (%zu al principio); %s\n", cota,
                afinado.error_estimado->capacidades_pct, verdadero, afinado.malla.nodos, inicial.malla.nodos,
                afinado.error_estimado->metodo.c_str());
    EXPECT_TRUE(afinado.error_estimado->alcanzado);
    EXPECT_EQ(afinado.error_estimado->aviso, "");
    EXPECT_LE(afinado.error_estimado->capacidades_pct, cota);
    EXPECT_LT(verdadero, cota);
    EXPECT_GT(afinado.malla.nodos, 4 * inicial.malla.nodos);

    const campo::Resultado corto = campo::resolver_con_error(esfera_en_esfera(), opciones, cotas(cota, 0.2, 1e-6));
    ASSERT_TRUE(corto.error_estimado);
    EXPECT_FALSE(corto.error_estimado->alcanzado);
    EXPECT_TRUE(corto.error_estimado->aviso.starts_with("el tiempo maximo de 1e-06 s llega antes que el error pedido"))
        << corto.error_estimado->aviso;
    EXPECT_GT(corto.error_estimado->capacidades_pct, cota);
    EXPECT_EQ(corto.maxwell_pF, inicial.maxwell_pF);
    EXPECT_EQ(corto.malla.nodos, inicial.malla.nodos);
}

// A string's estimate states its share's error, and a bound of the share under it refines the
// mesh: the share's estimate then lies under that bound, or the run says why it does not.
TEST(ErrorEstimado, ElDeUnaCadenaDaElDeSuReparto) {
    campo::CadenaDeDiscos discos;
    discos.aisladores = 3;
    campo::Opciones opciones;
    opciones.malla = campo::Malla::gruesa;
    opciones.orden = 1;
    const campo::ResultadoCadena r = campo::resolver_cadena_con_error(discos, opciones, cotas(100, 100));
    ASSERT_TRUE(r.campo.error_estimado);
    const campo::ErrorEstimado& e = *r.campo.error_estimado;
    ASSERT_TRUE(e.reparto_puntos);
    std::printf("cadena de 3: capacidades %.3e %%, reparto %.3e puntos, campos %.3e %%; %s\n", e.capacidades_pct, *e.reparto_puntos,
                e.campo_pct, e.metodo.c_str());
    EXPECT_GT(*e.reparto_puntos, 0);
    EXPECT_NE(e.metodo.find("; reparto orden 2 por 3;"), std::string::npos) << e.metodo;
    const double cota = *e.reparto_puntos / 2;
    const campo::ResultadoCadena fina = campo::resolver_cadena_con_error(discos, opciones, cotas(100, cota));
    ASSERT_TRUE(fina.campo.error_estimado);
    const campo::ErrorEstimado& f = *fina.campo.error_estimado;
    std::printf("  con el reparto a %.3e puntos: %.3e en %zu nodos (%zu al principio); %s\n", cota, *f.reparto_puntos,
                fina.campo.malla.nodos, r.campo.malla.nodos, f.aviso.c_str());
    EXPECT_GT(fina.campo.malla.nodos, 2 * r.campo.malla.nodos);
    EXPECT_EQ(f.alcanzado, *f.reparto_puntos <= cota);
    EXPECT_EQ(f.alcanzado, f.aviso.empty()) << f.aviso;
}

}  // namespace
