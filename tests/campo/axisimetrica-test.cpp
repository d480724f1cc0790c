// The axisymmetric solve of scenes of revolution against closed forms, the image series of two
// spheres and the 3-D solve of the same body.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>

#include "campo/campo.h"
#include "campo/referencias.h"

namespace {

using campo::Caja;
using campo::Cilindro;
using campo::Conductor;
using campo::Cuerpo;
using campo::Escena;
using campo::Esfera;
using campo::Toro;
using referencias::relativo;

Escena axisimetrica(std::vector<Cuerpo> cuerpos, std::vector<Conductor> conductores, std::optional<double> frontera = std::nullopt) {
    return Escena{std::move(cuerpos), std::move(conductores), frontera, true};
}

TEST(Axisimetrica, UnaEsferaYUnaCapaDielectricaDanLaCapacidadDeSusEsferasConcentricas) {
    const double a = 500, b = 1000, frontera = 5000, er = 4;
    const Cuerpo bola{Esfera{{0, 0, 200}, a}, "bola"};
    struct Caso {
        std::vector<Cuerpo> cuerpos;
        double esperada;
    };
    const Caso casos[] = {
        {{bola}, referencias::esfera_con_capa(a, a, 1, frontera)},
        {{Cuerpo{Esfera{{0, 0, 200}, b}, "", er}, bola}, referencias::esfera_con_capa(a, b, er, frontera)},
    };
    for (const Caso& caso : casos) {
        const campo::Resultado r = campo::resolver(axisimetrica(caso.cuerpos, {Conductor{"bola", 1.0}}, frontera));
        ASSERT_EQ(r.maxwell_pF.size(), 1u);
        EXPECT_LT(relativo(r.maxwell_pF[0][0], caso.esperada), 0.005) << r.maxwell_pF[0][0] << " frente a " << caso.esperada;
    }
}

Escena dos_esferas(double a, double d, std::optional<double> segunda) {
    return axisimetrica({Cuerpo{Esfera{{0, 0, -d / 2}, a}, "uno"}, Cuerpo{Esfera{{0, 0, d / 2}, a}, "dos"}},
                        {Conductor{"uno", 1.0}, Conductor{"dos", segunda}});
}

TEST(Axisimetrica, DosEsferasSobreElEjeDanLaMatrizDeMaxwellDeSusImagenes) {
    const double a = 1000, d = 3000;
    const campo::Resultado r = campo::resolver(dos_esferas(a, d, 0.0));
    // The default boundary: ten times the extent d + 2 a, centred between the spheres.
    const Eigen::Matrix2d c = referencias::dos_esferas_en_frontera(a, d, 10 * (d + 2 * a));
    ASSERT_EQ(r.conductores, (std::vector<std::string>{"uno", "dos"}));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_LT(relativo(r.maxwell_pF[i][j], c(i, j)), 0.005) << i << j << ": " << r.maxwell_pF[i][j] << " frente a " << c(i, j);
}

TEST(Axisimetrica, UnaEsferaFlotanteSinCargaTomaElPotencialDeSusCapacidades) {
    const double a = 1000, d = 3000;
    const campo::Resultado r = campo::resolver(dos_esferas(a, d, std::nullopt));
    const Eigen::Matrix2d c = referencias::dos_esferas_en_frontera(a, d, 10 * (d + 2 * a));
    EXPECT_EQ(r.potencial_kv[0], 1.0);
    EXPECT_LT(relativo(r.potencial_kv[1], -c(1, 0) / c(1, 1)), 0.005) << r.potencial_kv[1];
    EXPECT_NEAR(r.carga_nC[1], 0, 1e-9 * r.carga_nC[0]);
}

TEST(Axisimetrica, ElCampoEnLaSuperficieDeUnaEsferaEsElDeSuCondensadorYEstaSobreElla) {
    const double a = 100, frontera = 500, kv = 10, z = 40;
    const campo::Resultado r = campo::resolver(axisimetrica({Cuerpo{Esfera{{0, 0, z}, a}, "bola"}}, {Conductor{"bola", kv}}, frontera));
    // kV/mm to kV/cm.
    const double esperado = 10 * kv / (a * (1 - a / frontera));
    EXPECT_LT(relativo(r.campo_max[0].kv_cm, esperado), 0.01) << r.campo_max[0].kv_cm;
    const campo::Punto& donde = r.campo_max[0].donde;
    EXPECT_EQ(donde[1], 0);
    EXPECT_GE(donde[0], 0);
    EXPECT_NEAR(std::hypot(donde[0], donde[2] - z), a, 1e-3 * a);
}

TEST(Axisimetrica, CadaParteTieneSuCampoMaximoYDondeEstaYElCampoEsLaSeccion) {
    // One conductor of a ring and two spheres far apart on the axis: the field on each sphere is
    // nearly its potential over its radius, so the small one's is twice the large one's. The
    // parts come in the order of the bodies, though a dielectric round the ring splits its piece.
    const double chica = 50, grande = 100, d = 2000;
    campo::Opciones opciones;
    opciones.con_campo = true;
    const campo::Resultado r = campo::resolver(
        axisimetrica({Cuerpo{Toro{{0, 0, -d}, {0, 0, 1}, 300, 30}, "par", 1, "anillo"}, Cuerpo{Esfera{{0, 0, 0}, chica}, "par", 1, "chica"},
                      Cuerpo{Esfera{{0, 0, d}, grande}, "par", 1, "grande"}, Cuerpo{Esfera{{0, 0, -d}, 300}, "", 3}},
                     {Conductor{"par", 1.0}}, 10000.0),
        opciones);
    ASSERT_EQ(r.partes.size(), 3u);
    EXPECT_EQ(r.partes[0].nombre, "anillo");
    EXPECT_EQ(r.partes[1].nombre, "chica");
    EXPECT_EQ(r.partes[2].nombre, "grande");
    EXPECT_EQ(r.partes[1].conductor, "par");
    const campo::Maximo& m_chica = r.partes[1].maximo;
    const campo::Maximo& m_grande = r.partes[2].maximo;
    EXPECT_NEAR(m_chica.kv_cm / m_grande.kv_cm, grande / chica, 0.1 * grande / chica);
    EXPECT_EQ(r.campo_max[0].kv_cm, m_chica.kv_cm);
    EXPECT_NEAR(std::hypot(m_chica.donde[0], m_chica.donde[2]), chica, 0.01 * chica);
    EXPECT_NEAR(std::hypot(m_grande.donde[0], m_grande.donde[2] - d), grande, 0.01 * grande);

    ASSERT_TRUE(r.campo);
    const campo::CampoResuelto& campo = *r.campo;
    EXPECT_EQ(campo.dimension, 2);
    ASSERT_EQ(campo.nodos_por_elemento, 6);
    ASSERT_EQ(campo.elementos.size(), 6 * campo.campo_kv_cm.size());
    ASSERT_EQ(campo.coordenadas.size(), 3 * campo.potencial_kv.size());
    // The section's nodes are (r, z, 0) inside the boundary's half disc round the middle of the
    // bodies' z range; the potential is 1 on the spheres, 0 on the boundary, between them inside.
    const double medio = (d + grande - d - 300) / 2;
    for (std::size_t i = 0; i < campo.potencial_kv.size(); ++i) {
        const double r_nodo = campo.coordenadas[3 * i], z_nodo = campo.coordenadas[3 * i + 1];
        EXPECT_EQ(campo.coordenadas[3 * i + 2], 0);
        EXPECT_GE(r_nodo, 0);
        EXPECT_LE(std::hypot(r_nodo, z_nodo - medio), 10000 * (1 + 1e-9));
        EXPECT_GE(campo.potencial_kv[i], -1e-9);
        EXPECT_LE(campo.potencial_kv[i], 1 + 1e-9);
    }
}

TEST(Axisimetrica, UnCilindroUnToroYUnDielectricoDanLaMatrizDeSuSolucionEn3D) {
    // A rod along the axis, a ring round it at a floating potential and a dielectric sphere
    // below, the rod's axis pointing down to show either sense turns; the boundary near, so that
    // the coarse 3-D mesh is fine enough between the bodies.
    Escena escena{{Cuerpo{Cilindro{{0, 0, 300}, {0, 0, -600}, 80}, "barra"}, Cuerpo{Toro{{0, 0, 400}, {0, 0, 1}, 250, 80}, "anillo"},
                   Cuerpo{Esfera{{0, 0, -500}, 150}, "", 5.0}},
                  {Conductor{"barra", 1.0}, Conductor{"anillo", std::nullopt}},
                  1500.0};
    const campo::Resultado en_3d = campo::resolver(escena, {campo::Malla::gruesa, 2});
    escena.axisimetrica = true;
    const campo::Resultado en_2d = campo::resolver(escena);
    ASSERT_EQ(en_2d.maxwell_pF.size(), 2u);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_LT(relativo(en_2d.maxwell_pF[i][j], en_3d.maxwell_pF[i][j]), 0.005)
                << i << j << ": " << en_2d.maxwell_pF[i][j] << " frente a " << en_3d.maxwell_pF[i][j];
    EXPECT_LT(relativo(en_2d.potencial_kv[1], en_3d.potencial_kv[1]), 0.005);
}

TEST(Axisimetrica, LosCuerposQueNoGiranAlrededorDelEjeYLasEscenasQueNoSeConstruyenSeRechazan) {
    const Cuerpo bola{Esfera{{0, 0, 0}, 100}, "bola"};
    const Cuerpo vidrio{Esfera{{0, 0, 0}, 200}, "", 7.0};
    const Cuerpo porcelana{Esfera{{0, 0, 250}, 200}, "", 6.0};
    // Each scene is the sphere `bola` and these bodies.
    struct Caso {
        std::vector<Cuerpo> cuerpos;
        std::string mensaje;
    };
    const Caso casos[] = {
        {{Cuerpo{Caja{{-50, -50, 300}, {100, 100, 100}}, "bola"}}, "el cuerpo 2 no gira"},
        {{Cuerpo{Esfera{{0, 1, 400}, 50}, "bola"}}, "el cuerpo 2 no gira"},
        {{Cuerpo{Cilindro{{0, 0, 300}, {0, 10, 100}, 50}, "bola"}}, "el cuerpo 2 no gira"},
        {{Cuerpo{Cilindro{{5, 0, 300}, {0, 0, 100}, 50}, "bola"}}, "el cuerpo 2 no gira"},
        {{Cuerpo{Toro{{0, 0, 300}, {1, 0, 0}, 200, 20}, "bola"}}, "el cuerpo 2 no gira"},
        // A body of no extent is refused as such before whether it turns.
        {{Cuerpo{Caja{{-50, -50, 300}, {100, 0, 100}}, "bola"}}, "una caja necesita lados > 0"},
        {{Cuerpo{Esfera{{0, 1, 400}, -50}, "bola"}}, "una esfera necesita radio > 0"},
        {{Cuerpo{Esfera{{0, 0, 150}, 100}, "otra"}}, "el cuerpo 1 y el cuerpo 2, de conductores distintos, se solapan"},
        {{vidrio, porcelana}, "el cuerpo 2 y el cuerpo 3, dielectricos, se solapan"},
        {{Cuerpo{Toro{{0, 0, 0}, {0, 0, 1}, 4000, 40}, "bola"}}, "el cuerpo 2 sale de la frontera"},
        {{Cuerpo{Toro{{0, 0, 0}, {0, 0, 1}, 160, 60}, "otra"}}, "los conductores bola y otra se tocan"},
    };
    for (const Caso& caso : casos) {
        std::vector<Cuerpo> cuerpos{bola};
        std::vector<Conductor> conductores{{"bola", 1.0}};
        for (const Cuerpo& cuerpo : caso.cuerpos) {
            cuerpos.push_back(cuerpo);
            if (cuerpo.conductor == "otra") conductores.push_back({"otra", 0.0});
        }
        try {
            campo::resolver(axisimetrica(cuerpos, conductores, 3000.0), {campo::Malla::gruesa, 1});
            ADD_FAILURE() << "sin rechazo: " << caso.mensaje;
        } catch (const campo::ErrorDeCampo& rechazo) {
            EXPECT_NE(std::string(rechazo.what()).find(caso.mensaje), std::string::npos) << rechazo.what();
        }
    }
}

}  // namespace
