// A string beside its tower over an earthed ground: the scene it builds, the strings refused, the
// share the tower moves, and the field of a long conductor over a ground against its images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "campo/cadena.h"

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

// The joints' potentials V(0) = 0 .. V(n) = 1 of a network: the nodal equations of its inner
// joints by Gaussian elimination with partial pivoting, in long double.
std::vector<double> tensiones_de_red(int n, const std::vector<cadena::Acoplamiento>& red) {
    std::vector<std::vector<long double>> c(n + 1, std::vector<long double>(n + 1, 0));
    for (const cadena::Acoplamiento& a : red) c[a.i][a.j] = c[a.j][a.i] = a.valor;
    const int m = n - 1;
    std::vector<std::vector<long double>> a(m, std::vector<long double>(m + 1, 0));
    for (int k = 1; k < n; ++k)
        for (int j = 0; j <= n; ++j) {
            if (j == k) continue;
            a[k - 1][k - 1] += c[k][j];
            if (j == n) a[k - 1][m] += c[k][j];
            else if (j > 0) a[k - 1][j - 1] -= c[k][j];
        }
    for (int p = 0; p < m; ++p) {
        int mayor = p;
        for (int f = p + 1; f < m; ++f)
            if (std::abs(a[f][p]) > std::abs(a[mayor][p])) mayor = f;
        std::swap(a[p], a[mayor]);
        for (int f = p + 1; f < m; ++f) {
            const long double factor = a[f][p] / a[p][p];
            for (int col = p; col <= m; ++col) a[f][col] -= factor * a[p][col];
        }
    }
    std::vector<long double> v(n + 1, 0);
    v[n] = 1;
    for (int k = m - 1; k >= 0; --k) {
        long double s = a[k][m];
        for (int j = k + 1; j < m; ++j) s -= a[k][j] * v[j + 1];
        v[k + 1] = s / a[k][k];
    }
    std::vector<double> u;
    for (int k = 1; k <= n; ++k) u.push_back(static_cast<double>(v[k] - v[k - 1]));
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
    // Images: the line charges sqrt(h^2 - a^2) from the plane; the field where the surface is
    // nearest the plane, V d / (a (h - a) acosh(h / a)), kV/mm to kV/cm.
    const double d = std::sqrt(h * h - a * a);
    const double imagen = 10 * v * d / (a * (h - a) * std::acosh(h / a));
    ASSERT_EQ(r.partes.size(), 1u);
    const campo::Maximo& medio = r.partes[0].maximo;
    EXPECT_NEAR(medio.kv_cm, imagen, 0.02 * imagen) << medio.kv_cm << " " << imagen;
    // Where the plane is nearest.
    EXPECT_LT(medio.donde[2], h - 0.9 * a);
}

}  // namespace
