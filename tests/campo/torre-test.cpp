// A string beside its tower over an earthed ground: the scene it builds, the strings refused, the
// share the tower moves, and the field of a long conductor over a ground against its images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <utility>
#include <vector>

#include "campo/cadena.h"
#include "campo/referencias.h"

namespace {

using campo::CadenaDeDiscos;
using campo::ResultadoCadena;

// A string of `n` discs under a cross-arm with a conductor, at the defaults.
CadenaDeDiscos colgada(int n) {
    CadenaDeDiscos discos;
    discos.aisladores = n;
    discos.cruceta = campo::Cruceta{};
    discos.conductor = campo::ConductorLinea{};
    return discos;
}

// The insulators' voltages of a network with its line at 1: the nodal equations of its inner
// joints, sum_j c(k, j) (V(k) - V(j)) = 0, by a dense LU factorisation.
std::vector<double> tensiones_de_red(int n, const std::vector<cadena::Acoplamiento>& red) {
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n - 1, n - 1);
    Eigen::VectorXd b = Eigen::VectorXd::Zero(n - 1);
    for (const cadena::Acoplamiento& c : red)
        for (const auto& [k, j] : {std::pair{c.i, c.j}, std::pair{c.j, c.i}}) {
            if (k == 0 || k == n) continue;
            a(k - 1, k - 1) += c.valor;
            if (j == n) b(k - 1) += c.valor;
            else if (j > 0) a(k - 1, j - 1) -= c.valor;
        }
    Eigen::VectorXd v = Eigen::VectorXd::Zero(n + 1);
    v(n) = 1;
    v.segment(1, n - 1) = a.partialPivLu().solve(b);
    std::vector<double> u;
    for (int k = 1; k <= n; ++k) u.push_back(v(k) - v(k - 1));
    return u;
}

TEST(Torre, LaTorreEstaASuDistanciaDelEjeSobreElSueloYElConductorEsCincoVecesSuAltura) {
    CadenaDeDiscos discos = colgada(3);
    discos.torre = campo::Torre{};
    const campo::Escena escena = campo::escena_de(discos);
    EXPECT_FALSE(escena.axisimetrica);
    // The boxes of tierra: the beam, the tower, the ground (the lowest).
    std::vector<campo::Caja> cajas;
    double conductor = 0;
    for (const campo::Cuerpo& c : escena.cuerpos) {
        if (const auto* caja = std::get_if<campo::Caja>(&c.forma)) {
            EXPECT_EQ(c.conductor, campo::tierra);
            cajas.push_back(*caja);
        }
        // The conductor's straight lengths along x.
        if (const auto* k = std::get_if<campo::Cilindro>(&c.forma); k && k->eje[0] != 0) conductor += std::abs(k->eje[0]);
    }
    ASSERT_EQ(cajas.size(), 3u);
    std::sort(cajas.begin(), cajas.end(), [](const campo::Caja& a, const campo::Caja& b) { return a.esquina[2] > b.esquina[2]; });
    const campo::Caja &viga = cajas[0], &torre = cajas[1], &suelo = cajas[2];
    // The beam's underside 150 mm above cap 1's top; the ground's top 25 m below it.
    const double tope_del_suelo = suelo.esquina[2] + suelo.lados[2];
    EXPECT_DOUBLE_EQ(tope_del_suelo, 150 - 25000);
    // The tower's face 3.5 m from the axis on the beam's root side, 2 m by 2 m, up to the
    // beam's top from within the ground, and the beam reaching into it and 1 m past the axis.
    EXPECT_DOUBLE_EQ(torre.esquina[1] + torre.lados[1], -3500);
    EXPECT_DOUBLE_EQ(torre.lados[1], 2000);
    EXPECT_DOUBLE_EQ(torre.lados[0], 2000);
    EXPECT_DOUBLE_EQ(torre.esquina[0], -1000);
    EXPECT_DOUBLE_EQ(torre.esquina[2] + torre.lados[2], viga.esquina[2] + viga.lados[2]);
    EXPECT_LT(torre.esquina[2], tope_del_suelo);
    EXPECT_LT(viga.esquina[1], -3500);
    EXPECT_GT(viga.esquina[1], -5500);
    EXPECT_DOUBLE_EQ(viga.esquina[1] + viga.lados[1], 1000);
    // The conductor's axis 438 + 250 mm below cap 1's top, so 24.162 m above the ground: its
    // length five times that, and the ground wider than it by the beam's height on each side.
    const double altura = -688 - tope_del_suelo;
    EXPECT_NEAR(conductor, 5 * altura, 1e-9);
    EXPECT_NEAR(suelo.lados[0], 5 * altura + 50000, 1e-9);
    EXPECT_NEAR(suelo.lados[1], 5 * altura + 50000, 1e-9);
    // The earthed boundary twice the ground's side round the scene, unless given.
    ASSERT_TRUE(escena.frontera_mm);
    EXPECT_NEAR(*escena.frontera_mm, 2 * suelo.lados[0], 1e-9);
    discos.frontera_mm = 500000;
    EXPECT_EQ(campo::escena_de(discos).frontera_mm, 500000);
    // A length given is kept.
    discos.conductor->largo = 6000;
    conductor = 0;
    for (const campo::Cuerpo& c : campo::escena_de(discos).cuerpos)
        if (const auto* k = std::get_if<campo::Cilindro>(&c.forma); k && k->eje[0] != 0) conductor += std::abs(k->eje[0]);
    EXPECT_NEAR(conductor, 6000, 1e-9);
}

TEST(Torre, LasTorresQueNoSeConstruyenSeRechazanDiciendoPorQue) {
    struct Caso {
        void (*cambiar)(CadenaDeDiscos&);
        std::string mensaje;
    };
    const Caso casos[] = {
        {[](CadenaDeDiscos& c) { c.cruceta.reset(); }, "la torre necesita una cruceta"},
        {[](CadenaDeDiscos& c) { c.torre->ancho = 0; }, "torre.ancho debe ser mayor que 0, no 0"},
        {[](CadenaDeDiscos& c) { c.torre->fondo = -1; }, "torre.fondo debe ser mayor que 0, no -1"},
        {[](CadenaDeDiscos& c) { c.torre->distancia = 0; }, "torre.distancia debe ser mayor que 0, no 0"},
        {[](CadenaDeDiscos& c) { c.torre->altura_cruceta = -3; }, "torre.altura_cruceta debe ser mayor que 0, no -3"},
        // The shed's radius is 127 mm.
        {[](CadenaDeDiscos& c) { c.torre->distancia = 120; },
         "la torre atraviesa la cadena: torre.distancia (120 mm) debe ser mayor que el radio del faldon (127 mm)"},
        {[](CadenaDeDiscos& c) {
             c.anillos = {campo::Anillo{campo::Anillo::Lado::tierra, 200, 50, 100}};
             c.torre->distancia = 220;
         },
         "la torre atraviesa el anillo 1"},
        // A bundle of two 400 mm apart: a subconductor's far side at y = -215 mm.
        {[](CadenaDeDiscos& c) {
             c.conductor->subconductores = 2;
             c.torre->distancia = 215;
         },
         "la torre atraviesa el conductor"},
        // The line-end fitting's ball, 26.25 mm round the conductor's axis, hangs lowest: 438 +
        // 250 + 26.25 mm below cap 1's top, 150 mm below the beam.
        {[](CadenaDeDiscos& c) { c.torre->altura_cruceta = 864.25; },
         "el suelo atraviesa la cadena: torre.altura_cruceta (864.25 mm) debe pasar de los 864.25 mm"},
        // Without a conductor the fitting's ball reaches 26.25 mm below half a pitch under the
        // line end: 150 + 438 + 73 + 26.25 mm.
        {[](CadenaDeDiscos& c) {
             c.conductor.reset();
             c.torre->altura_cruceta = 687;
         },
         "debe pasar de los 687.25 mm"},
    };
    for (const Caso& caso : casos) {
        CadenaDeDiscos discos = colgada(3);
        discos.torre = campo::Torre{};
        caso.cambiar(discos);
        try {
            campo::escena_de(discos);
            ADD_FAILURE() << "sin rechazo: " << caso.mensaje;
        } catch (const campo::ErrorDeCampo& rechazo) {
            EXPECT_NE(std::string(rechazo.what()).find(caso.mensaje), std::string::npos) << rechazo.what();
        }
    }
    // Clear of them, by a millimetre, it builds.
    CadenaDeDiscos justa = colgada(3);
    justa.torre = campo::Torre{};
    justa.torre->altura_cruceta = 865.25;
    justa.torre->distancia = 216;
    EXPECT_NO_THROW(campo::escena_de(justa));
}

TEST(Torre, LaTorreYElSueloAcoplanLosNudosATierraYCarganElExtremoDeLinea) {
    // A short string scaled down: the tower 400 mm from the axis, the ground 2 m below the beam.
    CadenaDeDiscos sin_torre = colgada(3);
    sin_torre.conductor->largo = 2000;
    sin_torre.conductor->diametro = 60;
    CadenaDeDiscos con_torre = sin_torre;
    con_torre.torre = campo::Torre{600, 600, 400, 2000};
    const campo::Opciones opciones{campo::Malla::gruesa, 1};
    const ResultadoCadena sin = campo::resolver_cadena(sin_torre, opciones);
    const ResultadoCadena con = campo::resolver_cadena(con_torre, opciones);
    // More capacitance to earth from the inner joints, and the line-end disc takes more.
    EXPECT_GT(con.escalera.CT[1], sin.escalera.CT[1]);
    EXPECT_GT(con.reparto.tension[2], sin.reparto.tension[2] + 0.005) << sin.reparto.tension[2] << " " << con.reparto.tension[2];
    // The network still gives the direct share.
    const std::vector<double> red = tensiones_de_red(3, con.acoplamientos);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(con.reparto.tension[k], red[k], 1e-9) << k;
}

TEST(Torre, ElCampoDeUnConductorLargoSobreElSueloEsElDeSusImagenesLejosDeSusExtremos) {
    // A cylinder of radius a, its axis h above an earthed plane, ten times h long with rounded
    // ends, over a slab wider by h on each side. (At h = 10 a its ends still raise its middle's
    // charge by 0.9 %, by a moment solution of its line charge; at a line's h = 1600 a, five
    // times h long as the string's conductor over its tower's ground, by 1.5 %.)
    const double a = 50, h = 500, largo = 10 * h, v = 1;
    campo::Escena escena;
    const double cuarto = largo / 4;
    escena.cuerpos.push_back({campo::Cilindro{{-cuarto, 0, h}, {2 * cuarto, 0, 0}, a}, "linea", 1, "medio"});
    for (double lado : {-1.0, 1.0}) {
        escena.cuerpos.push_back({campo::Cilindro{{lado * cuarto, 0, h}, {lado * cuarto, 0, 0}, a}, "linea"});
        escena.cuerpos.push_back({campo::Esfera{{2 * lado * cuarto, 0, h}, a}, "linea"});
    }
    const double lado = largo + 2 * h;
    escena.cuerpos.push_back({campo::Caja{{-lado / 2, -lado / 2, -1000}, {lado, lado, 1000}}, campo::tierra});
    escena.conductores.push_back({"linea", v});
    const campo::Resultado r = campo::resolver(escena, {campo::Malla::media, 2});
    const double imagen = referencias::cilindro_sobre_plano(a, h, v);
    ASSERT_EQ(r.partes.size(), 1u);
    const campo::Maximo& medio = r.partes[0].maximo;
    EXPECT_NEAR(medio.kv_cm, imagen, 0.02 * imagen) << medio.kv_cm << " " << imagen;
    // Where the plane is nearest.
    EXPECT_LT(medio.donde[2], h - 0.9 * a);
}

}  // namespace
