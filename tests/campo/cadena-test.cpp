// Strings of discs as scenes: the network of their field solve against the nodal equations
// solved here by elimination, the ladder, the physics of the share, and the strings refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "campo/cadena.h"

namespace {

using campo::Anillo;
using campo::CadenaDeDiscos;
using campo::ResultadoCadena;
using cadena::Acoplamiento;

// The joints' potentials V(0) = 0 .. V(n) = 1 of a network: the nodal equations
// sum_j c(k, j) (V(k) - V(j)) = 0 of the inner joints by Gauss-Jordan elimination with partial
// pivoting, in long double.
std::vector<long double> potenciales(int n, const std::vector<Acoplamiento>& red) {
    std::vector<std::vector<long double>> c(n + 1, std::vector<long double>(n + 1, 0));
    for (const Acoplamiento& a : red) c[a.i][a.j] = c[a.j][a.i] = a.valor;
    const int m = n - 1;
    std::vector<std::vector<long double>> a(m, std::vector<long double>(m + 1, 0));
    for (int k = 1; k < n; ++k) {
        for (int j = 0; j <= n; ++j) {
            if (j == k) continue;
            a[k - 1][k - 1] += c[k][j];
            if (j == n) a[k - 1][m] += c[k][j];
            else if (j > 0) a[k - 1][j - 1] -= c[k][j];
        }
    }
    for (int p = 0; p < m; ++p) {
        int mayor = p;
        for (int f = p + 1; f < m; ++f)
            if (std::abs(a[f][p]) > std::abs(a[mayor][p])) mayor = f;
        std::swap(a[p], a[mayor]);
        for (int f = 0; f < m; ++f) {
            if (f == p) continue;
            const long double factor = a[f][p] / a[p][p];
            for (int col = p; col <= m; ++col) a[f][col] -= factor * a[p][col];
        }
    }
    std::vector<long double> v(n + 1, 0);
    v[n] = 1;
    for (int k = 1; k < n; ++k) v[k] = a[k - 1][m] / a[k - 1][k - 1];
    return v;
}

// The ladder's arrays as the network they stand for: c(0, 1) = C(1) + CT(1) and
// c(n-1, n) = C(n) + CC(n-1).
std::vector<Acoplamiento> red_de_escalera(const ResultadoCadena& r) {
    const int n = static_cast<int>(r.escalera.C.size());
    std::vector<std::vector<double>> c(n + 1, std::vector<double>(n + 1, 0));
    for (int k = 1; k <= n; ++k) c[k - 1][k] += r.escalera.C[k - 1];
    for (int k = 1; k < n; ++k) {
        c[0][k] += r.escalera.CT[k - 1];
        c[k][n] += r.escalera.CC[k - 1];
    }
    std::vector<Acoplamiento> red;
    for (int i = 0; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) red.push_back({i, j, c[i][j]});
    return red;
}

// The insulators' voltages of the joints' potentials.
std::vector<double> tensiones(const std::vector<long double>& v) {
    std::vector<double> u;
    for (std::size_t k = 1; k < v.size(); ++k) u.push_back(static_cast<double>(v[k] - v[k - 1]));
    return u;
}

campo::Opciones gruesa_lineal() { return {campo::Malla::gruesa, 1}; }

CadenaDeDiscos de(int aisladores) {
    CadenaDeDiscos discos;
    discos.aisladores = aisladores;
    return discos;
}

TEST(Cadena, LaRedDelCampoResueltaPorSusEcuacionesNodalesDaElRepartoDirecto) {
    const int n = 4;
    CadenaDeDiscos discos = de(n);
    discos.tension_kv = 66;
    const ResultadoCadena r = campo::resolver_cadena(discos, gruesa_lineal());
    ASSERT_EQ(r.campo.conductores, (std::vector<std::string>{"nudo 1", "nudo 2", "nudo 3", "linea"}));
    EXPECT_NEAR(r.campo.potencial_kv[n - 1], std::sqrt(2.0) * 66, 1e-12);
    EXPECT_EQ(r.red.tension_kv, 66);

    const auto& m = r.campo.maxwell_pF;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) EXPECT_NEAR(m[i][j], m[j][i], 1e-9 * m[i][i]) << i << j;
    // Every pair of joints once, in order, each coupling above 0.
    std::vector<std::pair<int, int>> pares, esperados;
    for (int i = 0; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) esperados.push_back({i, j});
    for (const Acoplamiento& a : r.acoplamientos) {
        pares.push_back({a.i, a.j});
        EXPECT_GT(a.valor, 0) << a.i << " " << a.j;
    }
    EXPECT_EQ(pares, esperados);

    const std::vector<double> red = tensiones(potenciales(n, r.acoplamientos));
    ASSERT_EQ(r.reparto.tension.size(), static_cast<std::size_t>(n));
    double suma = 0;
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(r.reparto.tension[k], red[k], 1e-9) << k;
        suma += r.reparto.tension[k];
    }
    EXPECT_NEAR(suma, 1, 1e-12);

    // The share grows toward the line end, whose insulator carries the most.
    for (int k = 2; k < n; ++k) EXPECT_GT(r.reparto.tension[k], r.reparto.tension[k - 1]) << k;
    EXPECT_EQ(std::max_element(r.reparto.tension.begin(), r.reparto.tension.end()) - r.reparto.tension.begin(), n - 1);

    // The ladder's voltages are its own network's, and it drops c(1, 3): they differ from the
    // direct share by the largest distance it reports.
    const std::vector<double> escalera = tensiones(potenciales(n, red_de_escalera(r)));
    double distancia = 0;
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(r.reparto_escalera.tension[k], escalera[k], 1e-12) << k;
        distancia = std::max(distancia, 100 * std::abs(escalera[k] - r.reparto.tension[k]));
    }
    EXPECT_NEAR(r.desviacion_puntos, distancia, 1e-9);
    EXPECT_GT(r.desviacion_puntos, 0);

    // Cap 1 is earth's, cap k joint k-1's, pin k joint k's; the fitting at the line end is the
    // line's. Caps and pins touch the glass (the pin's top is all in it), the fitting only air.
    for (const campo::Parte& p : r.campo.partes) {
        if (p.nombre == "herraje de linea") {
            EXPECT_EQ(p.conductor, "linea");
            EXPECT_FALSE(p.dielectrico);
        }
        for (int k = 1; k <= n; ++k) {
            if (p.nombre == "casquete " + std::to_string(k)) {
                EXPECT_EQ(p.conductor, k == 1 ? "tierra" : "nudo " + std::to_string(k - 1));
                EXPECT_TRUE(p.dielectrico) << p.nombre;
            }
            if (p.nombre == "espiga " + std::to_string(k)) {
                EXPECT_EQ(p.conductor, k == n ? "linea" : "nudo " + std::to_string(k));
                ASSERT_TRUE(p.dielectrico) << p.nombre;
                // The glass over the pin's top carries the disc's field, far above the air's.
                EXPECT_GT(p.dielectrico->kv_cm, 3 * p.maximo.kv_cm) << p.nombre;
            }
        }
    }
    EXPECT_EQ(r.campo.partes.size(), static_cast<std::size_t>(2 * n + 1));
}

// A network given by its partial capacitances (pF) as a solve of its conductors would give it:
// their Maxwell matrix and their potentials with the line at 10 kV.
campo::Resultado resuelto(const std::vector<Acoplamiento>& red, int n) {
    campo::Resultado campo;
    for (int k = 1; k < n; ++k) campo.conductores.push_back("nudo " + std::to_string(k));
    campo.conductores.push_back("linea");
    campo.maxwell_pF.assign(n, std::vector<double>(n, 0));
    for (const Acoplamiento& a : red) {
        if (a.i > 0) {
            campo.maxwell_pF[a.i - 1][a.j - 1] -= a.valor;
            campo.maxwell_pF[a.j - 1][a.i - 1] -= a.valor;
            campo.maxwell_pF[a.i - 1][a.i - 1] += a.valor;
        }
        campo.maxwell_pF[a.j - 1][a.j - 1] += a.valor;
    }
    const std::vector<long double> v = potenciales(n, red);
    for (int k = 1; k <= n; ++k) campo.potencial_kv.push_back(static_cast<double>(10 * v[k]));
    return campo;
}

// Four insulators, with a coupling c(1, 3) beyond neighbours that the ladder drops.
const std::vector<Acoplamiento> red_de_cuatro = {{0, 1, 40}, {0, 2, 6}, {0, 3, 5},  {0, 4, 2}, {1, 2, 30},
                                                 {1, 3, 9},  {1, 4, 3}, {2, 3, 30}, {2, 4, 4}, {3, 4, 35}};

TEST(Cadena, LaEscaleraTomaLosVecinosYLosAcoplamientosATierraYALaLinea) {
    const ResultadoCadena r = campo::analizar_cadena(resuelto(red_de_cuatro, 4), 66.0);
    ASSERT_EQ(r.acoplamientos.size(), red_de_cuatro.size());
    for (std::size_t e = 0; e < red_de_cuatro.size(); ++e) EXPECT_NEAR(r.acoplamientos[e].valor, red_de_cuatro[e].valor, 1e-12) << e;
    EXPECT_EQ(r.escalera.C, (std::vector<double>{40, 30, 30, 35}));
    EXPECT_EQ(r.escalera.CT, (std::vector<double>{0, 6, 5}));
    EXPECT_EQ(r.escalera.CC, (std::vector<double>{3, 4, 0}));
    // The ladder's voltages, solved here without c(1, 3).
    std::vector<Acoplamiento> sin = red_de_cuatro;
    sin.erase(sin.begin() + 5);
    const std::vector<double> escalera = tensiones(potenciales(4, sin));
    const std::vector<double> red = tensiones(potenciales(4, red_de_cuatro));
    double distancia = 0;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(r.reparto_escalera.tension[k], escalera[k], 1e-12) << k;
        EXPECT_NEAR(r.reparto.tension[k], red[k], 1e-12) << k;
        distancia = std::max(distancia, 100 * std::abs(escalera[k] - red[k]));
    }
    EXPECT_NEAR(r.desviacion_puntos, distancia, 1e-9);
    // The network as a case of the engine is the whole network with the tension: solved, c(1, 3)
    // included, it gives the direct share.
    EXPECT_EQ(r.red.unidad, cadena::Unidad::pF);
    EXPECT_EQ(r.red.tension_kv, 66.0);
    const cadena::Solucion de_red = cadena::resolver(cadena::en_faradios(r.red));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(de_red.tension[k], red[k], 1e-12) << k;
}

TEST(Cadena, UnAcoplamientoDeSignoErroneoEsCeroDentroDelRuidoYSeRechazaFueraDeEl) {
    // c(1, 3) made slightly negative: within the noise of the two joints' smaller diagonal
    // (joint 3's, 70 pF less the coupling), then beyond it.
    std::vector<Acoplamiento> red = red_de_cuatro;
    red[5].valor = -0.5 * campo::ruido_acoplamiento * 70;
    const ResultadoCadena r = campo::analizar_cadena(resuelto(red, 4));
    EXPECT_EQ(r.acoplamientos[5].valor, 0);
    EXPECT_EQ(r.acoplamientos[6].valor, 3);
    red[5].valor = -2 * campo::ruido_acoplamiento * 70;
    try {
        campo::analizar_cadena(resuelto(red, 4));
        ADD_FAILURE() << "sin rechazo";
    } catch (const campo::ErrorDeCampo& rechazo) {
        EXPECT_NE(std::string(rechazo.what()).find("entre los nudos 1 y 3"), std::string::npos) << rechazo.what();
    }
}

TEST(Cadena, UnaRedQueElMotorNoTomaComoCasoSeRechazaDiciendoPorQue) {
    // Insulator 2 without a coupling between its joints: the engine has no case of it.
    std::vector<Acoplamiento> red = red_de_cuatro;
    red[4].valor = 0;
    try {
        campo::analizar_cadena(resuelto(red, 4));
        ADD_FAILURE() << "sin rechazo";
    } catch (const campo::ErrorDeCampo& rechazo) {
        EXPECT_EQ(std::string(rechazo.what()),
                  "la red de la cadena no es un caso: acoplamientos(5) el aislador 2 necesita un acoplamiento mayor que 0 entre "
                  "los nudos 1 y 2");
    }
}

TEST(Cadena, UnAnilloDeLineaBajaLaTensionDelAisladorDelExtremoDeLinea) {
    CadenaDeDiscos sin_anillo = de(3);
    CadenaDeDiscos con_anillo = sin_anillo;
    con_anillo.anillos.push_back(Anillo{});
    const ResultadoCadena sin = campo::resolver_cadena(sin_anillo, gruesa_lineal());
    const ResultadoCadena con = campo::resolver_cadena(con_anillo, gruesa_lineal());
    EXPECT_LT(con.reparto.tension[2], sin.reparto.tension[2] - 0.05);
    // The ring couples the inner joints to the line: their couplings to it grow.
    EXPECT_GT(con.acoplamientos[4].valor, sin.acoplamientos[4].valor);  // c(1, 3)
    ASSERT_EQ(con.campo.partes.size(), 8u);
    EXPECT_EQ(std::count_if(con.campo.partes.begin(), con.campo.partes.end(),
                            [](const campo::Parte& p) { return p.nombre == "anillo 1" && p.conductor == "linea"; }),
              1);
}

TEST(Cadena, UnaCrucetaMasLargaAcoplaMasLosNudosATierraYCargaElExtremoDeLinea) {
    CadenaDeDiscos corta = de(3);
    corta.cruceta = campo::Cruceta{};
    corta.cruceta->largo = 400;
    corta.frontera_mm = 20000;
    CadenaDeDiscos larga = corta;
    larga.cruceta->largo = 3000;
    const ResultadoCadena c = campo::resolver_cadena(corta, gruesa_lineal());
    const ResultadoCadena l = campo::resolver_cadena(larga, gruesa_lineal());
    EXPECT_GT(l.escalera.CT[1], c.escalera.CT[1]);
    EXPECT_GT(l.reparto.tension[2], c.reparto.tension[2]);
}

TEST(Cadena, ElRepartoDelExtremoDeLineaYLosCamposMaximosConvergenDeMediaAFina) {
    CadenaDeDiscos discos = de(13);
    discos.anillos.push_back(Anillo{});
    const ResultadoCadena media = campo::resolver_cadena(discos, {campo::Malla::media, 2});
    const ResultadoCadena fina = campo::resolver_cadena(discos, {campo::Malla::fina, 2});
    EXPECT_LT(100 * std::abs(media.reparto.tension[12] - fina.reparto.tension[12]), 0.2) << media.reparto.tension[12] << " " << fina.reparto.tension[12];
    ASSERT_EQ(media.campo.partes.size(), fina.campo.partes.size());
    // Every field on either side of a part within 2 %, or, where it is too weak to decide
    // anything (the pins' shanks and the caps' undersides in air, a fifth of the glass's field or
    // less), within 1 % of the string's largest.
    double mayor = 0;
    for (const campo::Parte& p : fina.campo.partes) mayor = std::max({mayor, p.maximo.kv_cm, p.dielectrico ? p.dielectrico->kv_cm : 0});
    for (std::size_t p = 0; p < fina.campo.partes.size(); ++p) {
        const campo::Parte &pm = media.campo.partes[p], &pf = fina.campo.partes[p];
        ASSERT_EQ(pm.dielectrico.has_value(), pf.dielectrico.has_value()) << pf.nombre;
        std::vector<std::pair<double, double>> lados{{pm.maximo.kv_cm, pf.maximo.kv_cm}};
        if (pf.dielectrico) lados.emplace_back(pm.dielectrico->kv_cm, pf.dielectrico->kv_cm);
        for (const auto& [m, f] : lados) EXPECT_LT(std::abs(m - f), std::max(0.02 * f, 0.01 * mayor)) << pf.nombre << ": " << m << " " << f;
    }
}

TEST(Cadena, LaSeccionDeLaCadenaDaElRepartoDeSuSolidoEnTresDimensiones) {
    const campo::Opciones opciones{campo::Malla::gruesa, 2};
    campo::Escena escena = campo::escena_de(de(4));
    ASSERT_TRUE(escena.axisimetrica);
    const ResultadoCadena seccion = campo::analizar_cadena(campo::resolver(escena, opciones));
    escena.axisimetrica = false;
    const ResultadoCadena solido = campo::analizar_cadena(campo::resolver(escena, opciones));
    // The solid's tetrahedra, not the section's triangles again.
    EXPECT_GT(solido.campo.malla.elementos, 10 * seccion.campo.malla.elementos);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(seccion.reparto.tension[k], solido.reparto.tension[k], 1e-3) << k;
}

// Whether a body turns round the z axis.
bool gira_en_z(const campo::Forma& forma) {
    struct Visitante {
        bool operator()(const campo::Esfera& e) const { return e.centro[0] == 0 && e.centro[1] == 0; }
        bool operator()(const campo::Cilindro& c) const { return c.base[0] == 0 && c.base[1] == 0 && c.eje[0] == 0 && c.eje[1] == 0; }
        bool operator()(const campo::Caja&) const { return false; }
        bool operator()(const campo::Toro& t) const { return t.centro[0] == 0 && t.centro[1] == 0 && t.eje[0] == 0 && t.eje[1] == 0; }
    };
    return std::visit(Visitante{}, forma);
}

TEST(Cadena, SinCrucetaNiConductorLaEscenaGiraAlrededorDelEjeYConEllosNo) {
    CadenaDeDiscos discos = de(3);
    discos.anillos = {Anillo{}, Anillo{Anillo::Lado::tierra}};
    const campo::Escena simetrica = campo::escena_de(discos);
    EXPECT_TRUE(simetrica.axisimetrica);
    for (const campo::Cuerpo& c : simetrica.cuerpos) EXPECT_TRUE(gira_en_z(c.forma));
    ASSERT_EQ(simetrica.conductores.size(), 3u);
    EXPECT_FALSE(simetrica.conductores[0].potencial_kv);
    EXPECT_FALSE(simetrica.conductores[1].potencial_kv);

    for (int con : {0, 1}) {
        CadenaDeDiscos otra = discos;
        if (con) otra.conductor = campo::ConductorLinea{};
        else otra.cruceta = campo::Cruceta{};
        const campo::Escena escena = campo::escena_de(otra);
        EXPECT_FALSE(escena.axisimetrica);
        EXPECT_TRUE(std::any_of(escena.cuerpos.begin(), escena.cuerpos.end(), [](const campo::Cuerpo& c) { return !gira_en_z(c.forma); }));
    }
}

TEST(Cadena, LosSubconductoresDeUnHazEstanASuSeparacionAlrededorDeSuCentro) {
    for (int sub = 1; sub <= 4; ++sub) {
        CadenaDeDiscos discos = de(3);
        discos.conductor = campo::ConductorLinea{};
        discos.conductor->subconductores = sub;
        discos.conductor->separacion = 300;
        discos.conductor->distancia = 400;
        // The axes of the conductor's lengths along x: (y, z) once each.
        std::vector<campo::Punto> ejes;
        for (const campo::Cuerpo& c : campo::escena_de(discos).cuerpos) {
            const auto* cilindro = std::get_if<campo::Cilindro>(&c.forma);
            if (!cilindro || cilindro->eje[0] == 0 || c.parte != "conductor") continue;
            EXPECT_EQ(c.conductor, "linea");
            EXPECT_DOUBLE_EQ(cilindro->radio, 15);
            ejes.push_back({0, cilindro->base[1], cilindro->base[2]});
        }
        ASSERT_EQ(ejes.size(), static_cast<std::size_t>(sub));
        // The line end is 438 mm below cap 1's top: the bundle's centre 400 mm below that.
        double y = 0, z = 0, menor = HUGE_VAL;
        for (std::size_t a = 0; a < ejes.size(); ++a) {
            y += ejes[a][1] / sub;
            z += ejes[a][2] / sub;
            for (std::size_t b = a + 1; b < ejes.size(); ++b)
                menor = std::min(menor, std::hypot(ejes[a][1] - ejes[b][1], ejes[a][2] - ejes[b][2]));
        }
        EXPECT_NEAR(y, 0, 1e-9) << sub;
        EXPECT_NEAR(z, -838, 1e-9) << sub;
        if (sub > 1) {
            EXPECT_NEAR(menor, 300, 1e-9) << sub;
        }
    }
}

TEST(Cadena, LasCadenasQueNoSeConstruyenSeRechazanDiciendoPorQue) {
    struct Caso {
        void (*cambiar)(CadenaDeDiscos&);
        std::string mensaje;
    };
    const Caso casos[] = {
        {[](CadenaDeDiscos& c) { c.aisladores = 0; }, "aisladores debe ser al menos 1, no 0"},
        {[](CadenaDeDiscos& c) { c.disco.paso = 100; },
         "el paso (100 mm) no deja sitio al aislador: casquete_alto, cabeza_alto y faldon_espesor "
         "suman 110 mm"},
        {[](CadenaDeDiscos& c) { c.disco.diametro = 0; }, "diametro debe ser mayor que 0, no 0"},
        {[](CadenaDeDiscos& c) { c.disco.holgura = -2; }, "holgura debe ser mayor que 0, no -2"},
        {[](CadenaDeDiscos& c) { c.disco.holgura = 40; }, "holgura debe ser menor que cabeza_alto (40 mm)"},
        // A rim's radius within its flat face and half its part's height.
        {[](CadenaDeDiscos& c) { c.disco.casquete_radio_borde = 10; }, "casquete_radio_borde debe ser menor que 10 mm, no 10"},
        {[](CadenaDeDiscos& c) { c.disco.espiga_radio_borde = 0; }, "espiga_radio_borde debe ser mayor que 0, no 0"},
        {[](CadenaDeDiscos& c) {
             c.disco.holgura = 20;
             c.disco.espiga_radio_borde = 12;
         },
         "espiga_radio_borde debe ser menor que 10 mm, no 12"},
        {[](CadenaDeDiscos& c) { c.disco.herraje_radio_borde = 20; }, "herraje_radio_borde debe ser menor que 16.25 mm, no 20"},
        {[](CadenaDeDiscos& c) { c.tension_kv = 0; }, "tension_kv debe ser mayor que 0, no 0"},
        {[](CadenaDeDiscos& c) {
             c.cruceta = campo::Cruceta{};
             c.cruceta->alto = -1;
         },
         "cruceta.alto debe ser mayor que 0, no -1"},
        {[](CadenaDeDiscos& c) {
             c.conductor = campo::ConductorLinea{};
             c.conductor->largo = 0;
         },
         "conductor.largo debe ser mayor que 0, no 0"},
        {[](CadenaDeDiscos& c) {
             c.conductor = campo::ConductorLinea{};
             c.conductor->subconductores = 5;
         },
         "conductor.subconductores debe estar entre 1 y 4, no 5"},
        {[](CadenaDeDiscos& c) {
             c.conductor = campo::ConductorLinea{};
             c.conductor->subconductores = 0;
         },
         "conductor.subconductores debe estar entre 1 y 4, no 0"},
        // The bundle's upper subconductor 81 mm above the line end, by cap 3.
        {[](CadenaDeDiscos& c) {
             c.conductor = campo::ConductorLinea{};
             c.conductor->subconductores = 3;
             c.conductor->distancia = 150;
         },
         "el conductor atraviesa el aislador 3"},
        {[](CadenaDeDiscos& c) {
             c.anillos = {Anillo{}};
             c.anillos[0].tubo = 0;
         },
         "anillo.tubo debe ser mayor que 0, no 0"},
        // The line end is 438 mm below cap 1's top; disc 3's shed from 387 to 402 mm.
        {[](CadenaDeDiscos& c) {
             c.anillos = {Anillo{Anillo::Lado::linea, 100, 40, 45}};
         },
         "el anillo 1 atraviesa el aislador 3"},
        {[](CadenaDeDiscos& c) {
             c.anillos = {Anillo{}, Anillo{Anillo::Lado::tierra, 120, 40, 100}};
         },
         "el anillo 2 atraviesa el aislador 1"},
        {[](CadenaDeDiscos& c) {
             c.conductor = campo::ConductorLinea{};
             c.anillos = {Anillo{Anillo::Lado::linea, 200, 50, -240}};
         },
         "el anillo 1 atraviesa el conductor"},
    };
    for (const Caso& caso : casos) {
        CadenaDeDiscos discos = de(3);
        caso.cambiar(discos);
        try {
            campo::escena_de(discos);
            ADD_FAILURE() << "sin rechazo: " << caso.mensaje;
        } catch (const campo::ErrorDeCampo& rechazo) {
            EXPECT_NE(std::string(rechazo.what()).find(caso.mensaje), std::string::npos) << rechazo.what();
        }
    }
}

}  // namespace
