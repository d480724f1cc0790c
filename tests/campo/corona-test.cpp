// The corona margin: the air's density against the standard atmosphere's tables, the local radius
// each shape gives at a point of its surface, and the margin of a sphere in its boundary and of a
// cylinder over a plane against Peek's law written out here over their closed-form fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "campo/campo.h"
#include "campo/corona.h"
#include "campo/referencias.h"

namespace {

using campo::Curvatura;
using campo::Ley;

TEST(Corona, LaDensidadDelAireEsLaDeLaAtmosferaNormal) {
    // The standard atmosphere's pressures (kPa) at 0, 1000, 2000 and 3000 m, from its tables.
    struct Caso {
        double altitud_m, temperatura_c, presion_kpa;
    };
    const Caso casos[] = {{0, 20, 101.325}, {1000, 20, 89.876}, {2000, 10, 79.501}, {3000, -5, 70.121}};
    for (const Caso& c : casos) {
        const double esperada = c.presion_kpa / 101.325 * 293.15 / (273.15 + c.temperatura_c);
        EXPECT_NEAR(campo::densidad_relativa({c.altitud_m, c.temperatura_c}), esperada, 2e-4 * esperada) << c.altitud_m;
    }
}

TEST(Corona, LaTensionMaximaDelEquipoEsLaDeLaSerieNormal) {
    struct Caso {
        double nominal, maxima;
    };
    for (const Caso& c : {Caso{132, 145}, Caso{138, 145}, Caso{220, 245}, Caso{230, 245}, Caso{229.9, 245}, Caso{380, 420}, Caso{400, 420},
                          Caso{500, 550}, Caso{66, 72.6}})
        EXPECT_NEAR(campo::tension_max_de_equipo(c.nominal), c.maxima, 1e-9) << c.nominal;
}

TEST(Corona, CadaFormaDaSuRadioLocalEnElPuntoDeSuSuperficie) {
    const campo::Cilindro redondeado{{0, 0, 0}, {0, 0, 100}, 40, 5};
    const campo::Cilindro vivo{{0, 0, 0}, {0, 0, 100}, 40};
    const campo::Toro toro{{0, 0, 50}, {0, 0, 1}, 200, 25};
    const campo::Caja caja{{0, 0, 0}, {100, 200, 300}};
    // The rim's fillet round (35, 95): a point on it at 45 degrees.
    const double d = 5 / std::sqrt(2.0);
    struct Caso {
        const char* que;
        campo::Forma forma;
        campo::Punto p;
        Ley ley;
        double radio;
    };
    const Caso casos[] = {
        {"esfera", campo::Esfera{{1, 2, 3}, 30}, {31, 2, 3}, Ley::esfera, 30},
        {"lado", redondeado, {0, 40, 50}, Ley::cilindro, 40},
        {"borde redondeado", redondeado, {35 + d, 0, 95 + d}, Ley::cilindro, 5},
        {"cara", redondeado, {10, 0, 100}, Ley::plano, 0},
        {"arista viva", vivo, {40, 0, 98}, Ley::arista_viva, 0},
        {"lado lejos de la arista", vivo, {40, 0, 60}, Ley::cilindro, 40},
        {"toro, fuera", toro, {225, 0, 50}, Ley::cilindro, 25},
        {"toro, dentro", toro, {175, 0, 50}, Ley::cilindro, 25},
        {"caja", caja, {50, 100, 300}, Ley::plano, 0},
    };
    for (const Caso& c : casos) {
        const Curvatura k = campo::curvatura_en(c.forma, c.p);
        EXPECT_EQ(k.ley, c.ley) << c.que;
        EXPECT_EQ(k.radio_mm, c.radio) << c.que;
        EXPECT_NEAR(campo::distancia_a_superficie(c.forma, c.p), 0, 1e-9) << c.que;
    }
    EXPECT_NEAR(campo::distancia_a_superficie(redondeado, {0, 0, 130}), 30, 1e-12);
    EXPECT_NEAR(campo::distancia_a_superficie(toro, {200, 0, 50}), 25, 1e-12);
    EXPECT_NEAR(campo::distancia_a_superficie(caja, {50, 100, 150}), 50, 1e-12);
    // Peek's law at a sharp rim has no radius to take.
    EXPECT_FALSE(campo::inicio_de_corona_kv_cm({Ley::arista_viva, 0}, 1, 1));
}

// A sharp rim that another body of its conductor covers is a seam: the margin takes the side's
// radius; one that stands free has no onset, and a limit of the field gives it a margin.
TEST(Corona, UnaAristaCubiertaPorOtroCuerpoDelConductorEsUnaJunta) {
    campo::Escena escena;
    escena.cuerpos.push_back({campo::Cilindro{{0, 0, 0}, {0, 0, 100}, 40}, "a", 1, "tubo"});
    escena.cuerpos.push_back({campo::Cilindro{{0, 0, 100}, {0, 0, 100}, 40}, "a", 1, {}, false});
    std::vector<campo::Parte> partes{{"tubo", "a", {10, {40, 0, 98}}}};
    campo::Corona c = campo::corona_de(escena, partes, {});
    ASSERT_EQ(c.partes.size(), 1u);
    EXPECT_EQ(c.partes[0].curvatura.ley, Ley::cilindro);
    EXPECT_EQ(c.partes[0].curvatura.radio_mm, 40);
    partes[0].maximo.donde = {40, 0, 2};
    c = campo::corona_de(escena, partes, {});
    EXPECT_EQ(c.partes[0].curvatura.ley, Ley::arista_viva);
    EXPECT_FALSE(c.partes[0].margen);
    EXPECT_FALSE(c.margen_min);
    c = campo::corona_de(escena, partes, {.limite_kv_cm = 25});
    ASSERT_TRUE(c.partes[0].margen);
    EXPECT_DOUBLE_EQ(*c.partes[0].margen, 2.5);
    EXPECT_DOUBLE_EQ(*c.margen_min, 2.5);
}

// Peek's law, written out: kV/cm at the crest, r in cm.
double peek_cilindro(double m, double delta, double r_cm) { return 30 * m * delta * (1 + 0.301 / std::sqrt(delta * r_cm)); }
double peek_esfera(double m, double delta, double r_cm) { return 27.2 * m * delta * (1 + 0.54 / std::sqrt(delta * r_cm)); }

TEST(Corona, ElMargenDeUnaEsferaEnSuFronteraEsElDeLaLeyDePeekSobreSuCampo) {
    const double a = 100, frontera = 400, kv = 30;
    campo::Escena escena{{{campo::Esfera{{0, 0, 0}, a}, "bola", 1, "bola"}}, {{"bola", kv}}, frontera};
    escena.axisimetrica = true;
    const campo::Resultado r = campo::resolver(escena, {campo::Malla::media, 2});
    // At 1000 m and 30 degrees C, weathered metal.
    const campo::Aire aire{1000, 30, 0.9, 0.85};
    const double delta = 89.876 / 101.325 * 293.15 / 303.15;
    const double campo_kv_cm = 10 * kv / (a * (1 - a / frontera));
    const double esperado = peek_esfera(0.9, delta, a / 10) / campo_kv_cm;
    const campo::Corona c = campo::corona_de(escena, r.partes, {.aire = aire});
    ASSERT_EQ(c.partes.size(), 1u);
    EXPECT_EQ(c.partes[0].curvatura.ley, Ley::esfera);
    EXPECT_EQ(c.partes[0].curvatura.radio_mm, a);
    EXPECT_NEAR(c.densidad, delta, 2e-4 * delta);
    ASSERT_TRUE(c.partes[0].margen);
    EXPECT_NEAR(*c.partes[0].margen, esperado, 0.01 * esperado) << *c.partes[0].margen << " " << esperado;
    EXPECT_EQ(c.margen_min, c.partes[0].margen);
    // A field scaled to a higher tension lowers the margin in proportion.
    const campo::Corona doble = campo::corona_de(escena, r.partes, {.aire = aire, .escala = 2});
    EXPECT_NEAR(*doble.partes[0].margen, *c.partes[0].margen / 2, 1e-12);
}

TEST(Corona, ElMargenDeUnConductorTrenzadoSobreUnPlanoEsElDeLaLeyDePeekSobreSuImagen) {
    // As in the tower's test: a cylinder of radius a, its axis h above an earthed plane, ten
    // times h long with rounded ends, whose middle carries the field of its images.
    const double a = 50, h = 500, largo = 10 * h, v = 100;
    campo::Escena escena;
    const double cuarto = largo / 4;
    escena.cuerpos.push_back({campo::Cilindro{{-cuarto, 0, h}, {2 * cuarto, 0, 0}, a}, "linea", 1, "medio"});
    for (double lado : {-1.0, 1.0}) {
        escena.cuerpos.push_back({campo::Cilindro{{lado * cuarto, 0, h}, {lado * cuarto, 0, 0}, a}, "linea", 1, {}, false});
        escena.cuerpos.push_back({campo::Esfera{{2 * lado * cuarto, 0, h}, a}, "linea", 1, {}, false});
    }
    const double lado = largo + 2 * h;
    escena.cuerpos.push_back({campo::Caja{{-lado / 2, -lado / 2, -1000}, {lado, lado, 1000}}, campo::tierra});
    escena.conductores.push_back({"linea", v});
    const campo::Resultado r = campo::resolver(escena, {campo::Malla::gruesa, 2});
    const double imagen = referencias::cilindro_sobre_plano(a, h, v);
    const campo::PedidoDeCorona pedido{.trenzadas = {"medio"}};
    const campo::Corona c = campo::corona_de(escena, r.partes, pedido);
    ASSERT_EQ(c.partes.size(), 1u);
    EXPECT_EQ(c.partes[0].curvatura.ley, Ley::cilindro);
    EXPECT_EQ(c.partes[0].curvatura.radio_mm, a);
    EXPECT_EQ(c.partes[0].rugosidad, 0.85);
    EXPECT_DOUBLE_EQ(c.densidad, 1);
    const double esperado = peek_cilindro(0.85, 1, a / 10) / imagen;
    ASSERT_TRUE(c.partes[0].margen);
    EXPECT_NEAR(*c.partes[0].margen, esperado, 0.03 * esperado) << *c.partes[0].margen << " " << esperado;
    // A utility's limit replaces the onset.
    const campo::Corona limite = campo::corona_de(escena, r.partes, {.limite_kv_cm = 15, .trenzadas = {"medio"}});
    EXPECT_NEAR(*limite.partes[0].margen, 15 / imagen, 0.03 * 15 / imagen);
    EXPECT_DOUBLE_EQ(*limite.partes[0].inicio_kv_cm, 15);
}

}  // namespace
