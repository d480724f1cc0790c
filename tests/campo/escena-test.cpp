// The field solve of scenes against closed forms and the image series of two spheres.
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

using referencias::cuatro_pi_e0;
using referencias::dos_esferas_en_frontera;
using referencias::dos_esferas_imagenes;
using referencias::relativo;

// One conductor at 1 kV centred on the origin. In the units used here (pF, kV, nC) its charge is
// then the same number as its capacitance. An empty `frontera` leaves the boundary's radius to the
// solver's default.
Escena esfera_sola(double a, std::optional<double> frontera) {
    return Escena{{Cuerpo{Esfera{{0, 0, 0}, a}, "bola"}}, {Conductor{"bola", 1.0}}, frontera};
}

TEST(Escena, UnaEsferaEnLaFronteraTieneLaCapacidadDeDosEsferasConcentricas) {
    // `frontera` is not handed to the solver here: it enters only the expected value, so it has to
    // equal the default boundary, 10 * 2 * 1000 = 20000 mm. A change of that default, or of `a`
    // alone, breaks the agreement.
    const double a = 1000, frontera = 20000;
    // The boundary by default: ten times the largest extent, 2 a.
    const campo::Resultado r = campo::resolver(esfera_sola(a, std::nullopt));
    ASSERT_EQ(r.maxwell_pF.size(), 1u);
    // 1 / (1/1000 - 1/20000) is 1052.6 mm, about 117.1 pF. The same sphere in free space has about
    // 111.3 pF, 5 % less, so the band of 0.5 % also tells whether the boundary was taken into
    // account.
    EXPECT_LT(relativo(r.maxwell_pF[0][0], cuatro_pi_e0 / (1 / a - 1 / frontera)), 0.005) << r.maxwell_pF[0][0];
    // pF times kV is nC, and the potential is 1 kV, so the charge must repeat the matrix entry up
    // to rounding.
    EXPECT_NEAR(r.carga_nC[0], r.maxwell_pF[0][0], 1e-12);
}

TEST(Escena, UnaCapaDielectricaAlrededorDeUnaEsferaSumaSusElastancias) {
    // The elastances in series are (1/500 - 1/1000) / 4 = 0.00025 for the shell and 1/1000 -
    // 1/5000 = 0.0008 outside it, 0.00105 per mm in all: about 106 pF. With the shell's
    // permittivity ignored it would be about 61.8 pF.
    const double a = 500, b = 1000, frontera = 5000, er = 4;
    // The dielectric is a whole sphere of radius `b` with the conductor inside it. The shell is
    // what the conductor leaves of it, so this overlap of a conductor with a dielectric has to be
    // accepted.
    Escena escena{{Cuerpo{Esfera{{0, 0, 0}, b}, "", er}, Cuerpo{Esfera{{0, 0, 0}, a}, "bola"}}, {Conductor{"bola", 1.0}}, frontera};
    const campo::Resultado r = campo::resolver(escena);
    const double esperada = referencias::esfera_con_capa(a, b, er, frontera);
    EXPECT_LT(relativo(r.maxwell_pF[0][0], esperada), 0.005) << r.maxwell_pF[0][0];
}

TEST(Escena, UnaMallaSinNodosLibresDaLaCapacidadDeSusElementos) {
    // A gap of one coarse first-order element across, in 3-D and on the section: every node lies
    // on the sphere or the boundary, and the charges are the conductors' own stiffness.
    const double a = 100, frontera = 120;
    for (bool axisimetrica : {false, true}) {
        Escena escena = esfera_sola(a, frontera);
        escena.axisimetrica = axisimetrica;
        const campo::Resultado r = campo::resolver(escena, {campo::Malla::gruesa, 1});
        // The gap of 20 mm gives 1 / (1/100 - 1/120) = 600 mm, about 66.8 pF. The band is 3 %
        // instead of 0.5 % because a single linear element across the gap follows neither the
        // curved faces nor the 1/r potential closely.
        EXPECT_LT(relativo(r.maxwell_pF[0][0], cuatro_pi_e0 / (1 / a - 1 / frontera)), 0.03) << axisimetrica << ": " << r.maxwell_pF[0][0];
        EXPECT_GT(r.campo_max[0].kv_cm, 0) << axisimetrica;
    }
}

// Equal spheres placed symmetrically about the origin, `d` between centres. The first is held at 1
// kV; `segunda` is the second's potential, and an empty one leaves it floating with no charge.
Escena dos_esferas(double a, double d, std::optional<double> segunda) {
    return Escena{{Cuerpo{Esfera{{-d / 2, 0, 0}, a}, "uno"}, Cuerpo{Esfera{{d / 2, 0, 0}, a}, "dos"}},
                  {Conductor{"uno", 1.0}, Conductor{"dos", segunda}},
                  std::nullopt};
}

TEST(Escena, LaSerieDeImagenesDaLasCapacidadesConocidasDeDosEsferas) {
    // Checks the reference itself, without any solve, since the tests below lean on the image
    // series. An isolated sphere of 1 m has about 111.3 pF; an earthed neighbour raises that to
    // 127.54 pF and carries the induced charge of the negative entry.
    const Eigen::Matrix2d c = dos_esferas_imagenes(1000, 3000);
    EXPECT_NEAR(c(0, 0), 127.54, 0.005);
    EXPECT_NEAR(c(0, 1), -43.29, 0.005);
    EXPECT_NEAR(c(1, 0), c(0, 1), 1e-12);
}

TEST(Escena, DosEsferasDanLaMatrizDeMaxwellDeSusImagenes) {
    const double a = 1000, d = 3000;
    const campo::Resultado r = campo::resolver(dos_esferas(a, d, 0.0));
    // The default boundary: ten times the extent d + 2 a.
    const Eigen::Matrix2d c = dos_esferas_en_frontera(a, d, 10 * (d + 2 * a));
    // The rows and columns of the matrix follow the order of this list, so it is asserted before
    // they are indexed.
    ASSERT_EQ(r.conductores, (std::vector<std::string>{"uno", "dos"}));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_LT(relativo(r.maxwell_pF[i][j], c(i, j)), 0.005) << i << j << ": " << r.maxwell_pF[i][j] << " frente a " << c(i, j);
}

TEST(Escena, UnCuerpoDeTierraEsUnConductorAPotencialCero) {
    const double a = 1000, d = 3000;
    Escena escena = dos_esferas(a, d, 0.0);
    escena.cuerpos[1].conductor = campo::tierra;
    // The entry of "dos" goes as well, because a conductor that is listed but has no bodies is
    // rejected. It is the last one in the list, which is what `pop_back` relies on.
    escena.conductores.pop_back();
    const campo::Resultado r = campo::resolver(escena);
    const Eigen::Matrix2d c = dos_esferas_en_frontera(a, d, 10 * (d + 2 * a));
    ASSERT_EQ(r.maxwell_pF.size(), 1u);
    // A diagonal entry is the conductor's charge per kV with the others at zero, so earthing the
    // second sphere leaves just c(0, 0) of the pair's matrix.
    EXPECT_LT(relativo(r.maxwell_pF[0][0], c(0, 0)), 0.005) << r.maxwell_pF[0][0];
}

TEST(Escena, UnaEsferaFlotanteSinCargaTomaElPotencialDeSusCapacidades) {
    const double a = 1000, d = 3000;
    const campo::Resultado r = campo::resolver(dos_esferas(a, d, std::nullopt));
    const Eigen::Matrix2d c = dos_esferas_en_frontera(a, d, 10 * (d + 2 * a));
    EXPECT_EQ(r.potencial_kv[0], 1.0);
    // No net charge means c10 V0 + c11 V1 = 0, and with V0 = 1 kV, V1 = -c10 / c11. The free-space
    // figures would give 43.29 / 127.54 = 0.339 kV; the boundary lowers it a little.
    EXPECT_LT(relativo(r.potencial_kv[1], -c(1, 0) / c(1, 1)), 0.005) << r.potencial_kv[1];
    // Zero has no relative error, so the remaining charge is measured against that of the driven
    // sphere.
    EXPECT_NEAR(r.carga_nC[1], 0, 1e-9 * r.carga_nC[0]);
}

TEST(Escena, LaMatrizDeMaxwellEsSimetricaConAcoplamientosNegativosYFilasPositivas) {
    // Every form, three conductors and a dielectric between them, on a coarse mesh.
    Escena escena{{Cuerpo{Caja{{-600, -200, -200}, {400, 400, 400}}, "caja"}, Cuerpo{Cilindro{{300, 0, -300}, {0, 100, 600}, 150}, "tubo"},
                   Cuerpo{Toro{{0, 700, 0}, {1, 1, 0}, 300, 60}, "anillo"}, Cuerpo{Esfera{{0, 700, 0}, 150}, "anillo"},
                   Cuerpo{Esfera{{0, 0, 500}, 200}, "", 5.0}},
                  {Conductor{"caja", 1.0}, Conductor{"tubo", 0.5}, Conductor{"anillo", std::nullopt}},
                  std::nullopt};
    // The properties checked below do not depend on the mesh being fine, so a coarse one is
    // enough.
    const campo::Resultado r = campo::resolver(escena, {campo::Malla::gruesa, 2});
    const auto& c = r.maxwell_pF;
    ASSERT_EQ(c.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        double fila = 0;
        EXPECT_GT(c[i][i], 0);
        for (int j = 0; j < 3; ++j) {
            fila += c[i][j];
            // Reciprocity makes the matrix symmetric; the tolerance is scaled by the diagonal, so
            // it covers rounding and no more.
            EXPECT_NEAR(c[i][j], c[j][i], 1e-9 * c[i][i]) << i << j;
            if (j != i) {
                EXPECT_LT(c[i][j], 0) << i << j;
            }
        }
        // A row's sum is the charge on that conductor with all three at 1 kV: what couples it to
        // the earthed boundary, hence positive.
        EXPECT_GT(fila, 0) << i;
    }
    EXPECT_NEAR(r.carga_nC[2], 0, 1e-9 * c[2][2]);
    // A floating conductor without charge lies strictly between the extremes of the other
    // potentials, here the boundary's 0 and the box's 1 kV.
    EXPECT_GT(r.potencial_kv[2], 0);
    EXPECT_LT(r.potencial_kv[2], 1);
}

TEST(Escena, ElCampoEnLaSuperficieDeUnaEsferaEsElDeSuCondensador) {
    const double a = 100, frontera = 500, kv = 10;
    Escena escena = esfera_sola(a, frontera);
    escena.conductores[0].potencial_kv = kv;
    const campo::Resultado r = campo::resolver(escena);
    // kV/mm to kV/cm.
    const double esperado = 10 * kv / (a * (1 - a / frontera));
    EXPECT_LT(relativo(r.campo_max[0].kv_cm, esperado), 0.01) << r.campo_max[0].kv_cm;
}

TEST(Escena, ElCampoMaximoDeUnConductorDejaLosCuerposNoLeidosYLasAristasDeSusCajas) {
    // A large sphere with a small one of the same conductor that is not read (a cut end's), and
    // a cube: the conductor's largest field is the large sphere's, though the small one's and the
    // cube's edges are stronger, and the cube's own lies beyond a tenth of its side from them.
    const double grande = 100, chica = 20, lado = 200, d = 600;
    // The final `false` is what keeps the small sphere out of the reading; it still belongs to
    // "bola" and still shapes the field.
    Escena escena{{Cuerpo{Esfera{{0, 0, 0}, grande}, "bola"}, Cuerpo{Esfera{{0, 0, d}, chica}, "bola", 1, {}, false},
                   Cuerpo{Caja{{d - lado / 2, -lado / 2, -lado / 2}, {lado, lado, lado}}, "caja"}},
                  {Conductor{"bola", 1.0}, Conductor{"caja", 1.0}},
                  5000.0};
    const campo::Resultado r = campo::resolver(escena, {campo::Malla::gruesa, 2});
    const campo::Punto& bola = r.campo_max[0].donde;
    // The distance is taken from the large sphere's centre: a point on the small one would lie 580
    // to 620 mm away, not 100.
    EXPECT_NEAR(std::hypot(bola[0], bola[1], bola[2]), grande, 0.01 * grande) << bola[0] << ", " << bola[1] << ", " << bola[2];
    const campo::Punto& caja = r.campo_max[1].donde;
    const double centro[3] = {d, 0, 0};
    int junto = 0;
    // Counts the axes along which the point is within 20 mm of a face. The middle of a face, (500,
    // 0, 0), counts 1; a point by an edge, (500, 95, 0), counts 2; a corner counts 3. Exactly 1
    // therefore means on the surface and clear of the edges.
    for (int k = 0; k < 3; ++k) junto += lado / 2 - std::abs(caja[k] - centro[k]) < lado / 10;
    EXPECT_EQ(junto, 1) << caja[0] << ", " << caja[1] << ", " << caja[2];
    EXPECT_GT(r.campo_max[1].kv_cm, 0);
}

TEST(Escena, CadaParteDeUnConductorTieneSuCampoMaximoYDondeEsta) {
    // One conductor of two spheres far apart: the field on each is nearly its potential over its
    // radius, so the small one's is twice the large one's, and it is the conductor's largest.
    const double chica = 50, grande = 100, d = 2000;
    Escena escena{{Cuerpo{Esfera{{0, 0, 0}, chica}, "par", 1, "chica"}, Cuerpo{Esfera{{d, 0, 0}, grande}, "par", 1, "grande"}},
                  {Conductor{"par", 1.0}},
                  10000.0};
    campo::Opciones opciones;
    opciones.con_campo = true;
    const campo::Resultado r = campo::resolver(escena, opciones);
    ASSERT_EQ(r.partes.size(), 2u);
    EXPECT_EQ(r.partes[0].nombre, "chica");
    EXPECT_EQ(r.partes[0].conductor, "par");
    const campo::Maximo& m_chica = r.partes[0].maximo;
    const campo::Maximo& m_grande = r.partes[1].maximo;
    // Each sphere lowers the other's charge: roughly 100/2000 = 5 % for the small one and 50/2000
    // = 2.5 % for the large one. The ratio is then near 1.95, inside the band of 1.8 to 2.2.
    EXPECT_NEAR(m_chica.kv_cm / m_grande.kv_cm, grande / chica, 0.1 * grande / chica);
    EXPECT_EQ(r.campo_max[0].kv_cm, m_chica.kv_cm);
    EXPECT_NEAR(std::hypot(m_chica.donde[0], m_chica.donde[1], m_chica.donde[2]), chica, 0.01 * chica);
    EXPECT_NEAR(std::hypot(m_grande.donde[0] - d, m_grande.donde[1], m_grande.donde[2]), grande, 0.01 * grande);
    ASSERT_TRUE(r.campo);
    // One field value per element against ten node indices, those of a second-order tetrahedron;
    // the next line pairs one potential with three coordinates per node.
    EXPECT_EQ(r.campo->campo_kv_cm.size() * 10, r.campo->elementos.size());
    EXPECT_EQ(r.campo->potencial_kv.size() * 3, r.campo->coordenadas.size());
}

TEST(Escena, LasEscenasQueNoSeConstruyenSeRechazanNombrandoLosCuerpos) {
    const Cuerpo bola{Esfera{{0, 0, 0}, 100}, "bola"};
    const Cuerpo otra_bola{Esfera{{150, 0, 0}, 100}, "otra"};
    const Cuerpo vidrio{Esfera{{0, 0, 0}, 200}, "", 7.0};
    const Cuerpo porcelana{Esfera{{250, 0, 0}, 200}, "", 6.0};
    struct Caso {
        Escena escena;
        std::string mensaje;
    };
    // Bodies are numbered from 1 in the messages, in the scene's order. The overlaps follow from
    // the centres: 150 mm apart against radii adding up to 200, and 250 mm against 400.
    const Caso casos[] = {
        {{{bola, otra_bola}, {{"bola", 1.0}, {"otra", 0.0}}, std::nullopt},
         "el cuerpo 1 y el cuerpo 2, de conductores distintos, se solapan"},
        {{{bola, vidrio, porcelana}, {{"bola", 1.0}}, std::nullopt}, "el cuerpo 2 y el cuerpo 3, dielectricos, se solapan"},
        {{{bola}, {{"bola", 1.0}}, 50.0}, "el cuerpo 1 sale de la frontera"},
        {{{bola}, {{"bola", 1.0}, {"otra", 0.0}}, std::nullopt}, "el conductor otra no tiene cuerpos"},
        {{{bola, otra_bola}, {{"bola", 1.0}}, std::nullopt}, "el cuerpo 2 es del conductor otra, que no figura"},
        {{{bola}, {{"bola", 1.0}, {"tierra", 0.0}}, std::nullopt}, "el conductor tierra es la frontera"},
        // A body of no extent, whatever the scene.
        {{{bola, Cuerpo{Esfera{{0, 0, 500}, 0}, "", 2.0}}, {{"bola", 1.0}}, std::nullopt}, "una esfera necesita radio > 0"},
        {{{bola, Cuerpo{Esfera{{0, 0, 500}, std::nan("")}, "", 2.0}}, {{"bola", 1.0}}, std::nullopt}, "una esfera necesita radio > 0"},
        {{{bola, Cuerpo{Cilindro{{0, 0, 500}, {0, 0, 0}, 10}, "", 2.0}}, {{"bola", 1.0}}, std::nullopt},
         "un cilindro necesita radio > 0 y un eje no nulo"},
        {{{bola, Cuerpo{Cilindro{{0, 0, 500}, {0, 0, 10}, -1}, "", 2.0}}, {{"bola", 1.0}}, std::nullopt},
         "un cilindro necesita radio > 0 y un eje no nulo"},
        {{{bola, Cuerpo{Caja{{0, 0, 500}, {10, 0, 10}}, "", 2.0}}, {{"bola", 1.0}}, std::nullopt}, "una caja necesita lados > 0"},
        {{{bola, Cuerpo{Toro{{0, 0, 500}, {0, 0, 1}, 20, 20}, "", 2.0}}, {{"bola", 1.0}}, std::nullopt},
         "un toro necesita radio_mayor > radio_menor > 0 y un eje no nulo"},
        {{{bola, Cuerpo{Toro{{0, 0, 500}, {0, 0, 1}, 20, 0}, "", 2.0}}, {{"bola", 1.0}}, std::nullopt},
         "un toro necesita radio_mayor > radio_menor > 0 y un eje no nulo"},
        {{{bola, Cuerpo{Toro{{0, 0, 500}, {0, 0, 0}, 20, 5}, "", 2.0}}, {{"bola", 1.0}}, std::nullopt},
         "un toro necesita radio_mayor > radio_menor > 0 y un eje no nulo"},
    };
    for (const Caso& caso : casos) {
        try {
            campo::resolver(caso.escena, {campo::Malla::gruesa, 1});
            // Reached only when the solve does not throw. It records the failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "sin rechazo: " << caso.mensaje;
        } catch (const campo::ErrorDeCampo& rechazo) {
            // Looks for a fragment, so the message may carry more text around it.
            EXPECT_NE(std::string(rechazo.what()).find(caso.mensaje), std::string::npos) << rechazo.what();
        }
    }
}

TEST(Escena, LasOpcionesFueraDeSuRangoSeRechazan) {
    const Escena escena = esfera_sola(100, 500.0);
    struct Caso {
        int orden;
        double refinamiento;
        std::string mensaje;
    };
    const std::string refinamiento = "el refinamiento de la malla debe ser un numero finito mayor que 0";
    // Each case spoils one option and keeps the other valid, so the message can come from one
    // cause only. NaN needs its own case because it compares false with everything, and infinity
    // because it is greater than 0.
    const Caso casos[] = {
        {0, 1, "el orden de los elementos es 1 o 2"},
        {3, 1, "el orden de los elementos es 1 o 2"},
        {1, 0, refinamiento},
        {1, -1, refinamiento},
        {1, std::nan(""), refinamiento},
        {1, HUGE_VAL, refinamiento},
    };
    for (const Caso& caso : casos) {
        campo::Opciones opciones;
        opciones.orden = caso.orden;
        opciones.refinamiento = caso.refinamiento;
        try {
            campo::resolver(escena, opciones);
            ADD_FAILURE() << "sin rechazo: " << caso.mensaje;
        } catch (const campo::ErrorDeCampo& rechazo) {
            // Unlike the scenes' messages, these must match whole. The comparison is of text, not
            // of pointers, because `caso.mensaje` is a `std::string`.
            EXPECT_EQ(rechazo.what(), caso.mensaje);
        }
    }
}

}  // namespace

namespace {

// The reference figures for two spheres of 1 m, 3 m apart, inside an earthed boundary of 100 m,
// from the images with the boundary's correction to first order.
TEST(Escena, LaCorreccionDeLaFronteraDaLasCifrasDeReferenciaDeDosEsferas) {
    const Eigen::Matrix2d c = dos_esferas_en_frontera(1000, 3000, 100000);
    // The tolerances are half a unit of the last digit given. Against free space the boundary
    // raises the diagonal from 127.54 to 128.190 pF and weakens the coupling from -43.29 to
    // -42.644 pF.
    EXPECT_NEAR(c(0, 0), 128.190, 0.0005);
    EXPECT_NEAR(c(0, 1), -42.644, 0.0005);
    // The potential a floating second sphere would take per kV on the first: 42.644 / 128.190 =
    // 0.33266.
    EXPECT_NEAR(-c(1, 0) / c(1, 1), 0.33266, 0.000005);
}

}  // namespace
