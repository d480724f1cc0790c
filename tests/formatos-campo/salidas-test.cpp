// The writers of a solved field: the .msh file read back by gmsh itself, the .vtu grid parsed
// and its quadratic cells checked against their geometry, and the section's equipotentials of
// an isolated sphere against the closed form.
#include <gtest/gtest.h>
#include <gmsh.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "campo/campo.h"
#include "formatos-campo/campo-malla.h"
#include "formatos-campo/campo-svg.h"
#include "support/sandbox.h"

namespace {

using campo::Conductor;
using campo::Cuerpo;
using campo::Esfera;

constexpr double radio = 100, frontera = 400, kv = 10;

// An isolated sphere at `kv` in the earthed boundary.
campo::Escena esfera(bool axisimetrica = false) {
    campo::Escena escena{{Cuerpo{Esfera{{0, 0, 0}, radio}, "bola"}}, {Conductor{"bola", kv}}, frontera};
    escena.axisimetrica = axisimetrica;
    return escena;
}

// The closed form between concentric spheres: the potential at r, and the radius at which it
// is the fraction f of the sphere's.
double potencial(double r) { return kv * (1 / r - 1 / frontera) / (1 / radio - 1 / frontera); }
double radio_de(double f) { return 1 / (f * (1 / radio - 1 / frontera) + 1 / frontera); }

campo::Resultado resuelto(const campo::Escena& escena, campo::Malla malla, int orden) {
    campo::Opciones opciones;
    opciones.malla = malla;
    opciones.orden = orden;
    opciones.con_campo = true;
    return campo::resolver(escena, opciones);
}

// The order of the elements, and whether the sphere is solved on its section (triangles whose
// nodes are at x = r, y = z).
class PorMalla : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(PorMalla, GmshLeeLaMallaConSusDosVistasYElPotencialDeLaFormaCerrada) {
    const auto [orden, axisimetrica] = GetParam();
    const campo::Resultado r = resuelto(esfera(axisimetrica), campo::Malla::gruesa, orden);
    ASSERT_TRUE(r.campo);
    const campo::CampoResuelto& c = *r.campo;
    const testing_support::TempDir dir;
    dir.write("campo.msh", formatos::msh_de_campo(c));

    gmsh::initialize(0, nullptr, false);
    gmsh::option::setNumber("General.Terminal", 0);
    gmsh::open(dir.file("campo.msh"));
    std::vector<std::size_t> nodos;
    std::vector<double> xyz, parametricas;
    gmsh::model::mesh::getNodes(nodos, xyz, parametricas);
    ASSERT_EQ(nodos.size(), c.potencial_kv.size());
    for (std::size_t i = 0; i < nodos.size(); ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(xyz[3 * i + k], c.coordenadas[3 * (nodos[i] - 1) + k]) << nodos[i];
    std::vector<int> tipos;
    std::vector<std::vector<std::size_t>> etiquetas, de_elementos;
    gmsh::model::mesh::getElements(tipos, etiquetas, de_elementos);
    // gmsh's types: the triangle of 3 and 6 nodes, the tetrahedron of 4 and 10.
    ASSERT_EQ(tipos, std::vector<int>{axisimetrica ? (orden == 1 ? 2 : 9) : (orden == 1 ? 4 : 11)});
    ASSERT_EQ(etiquetas[0].size(), r.malla.elementos);
    ASSERT_EQ(de_elementos[0].size(), c.elementos.size());

    std::vector<int> vistas;
    gmsh::view::getTags(vistas);
    ASSERT_EQ(vistas.size(), 2u);
    std::string nombre;
    gmsh::option::getString("View[0].Name", nombre);
    EXPECT_EQ(nombre, "potencial (kV, cresta)");
    gmsh::option::getString("View[1].Name", nombre);
    EXPECT_EQ(nombre, "campo (kV/cm, cresta)");
    std::string tipo_datos;
    std::vector<std::size_t> de;
    std::vector<std::vector<double>> datos;
    double tiempo;
    int componentes;
    gmsh::view::getModelData(vistas[1], 0, tipo_datos, de, datos, tiempo, componentes);
    EXPECT_EQ(tipo_datos, "ElementData");
    ASSERT_EQ(de.size(), r.malla.elementos);
    for (std::size_t e = 0; e < de.size(); ++e) ASSERT_EQ(datos[e][0], c.campo_kv_cm[de[e] - 1]) << de[e];

    // gmsh interpolates the potential in its own elements: the closed form between the sphere
    // and the boundary (within 2 % of the sphere's potential; 8 % for linear elements, whose
    // coarse mesh is a polyhedron).
    const double tolerancia = (orden == 1 ? 0.08 : 0.02) * kv;
    using Direcciones = std::vector<std::array<double, 3>>;
    const Direcciones direcciones = axisimetrica ? Direcciones{{1, 0, 0}, {0.6, -0.8, 0}, {0.28, 0.96, 0}}
                                                 : Direcciones{{1, 0, 0}, {0, -1, 0}, {0.6, 0, -0.8}, {-0.48, 0.6, -0.64}};
    for (double r_mm : {130.0, 180.0, 300.0})
        for (const auto& [x, y, z] : direcciones) {
            std::vector<double> valor;
            gmsh::view::probe(vistas[0], r_mm * x, r_mm * y, r_mm * z, valor);
            ASSERT_EQ(valor.size(), 1u) << r_mm;
            EXPECT_NEAR(valor[0], potencial(r_mm), tolerancia) << r_mm << " " << x << " " << z;
        }
    gmsh::finalize();
}

// The numbers of one DataArray of a .vtu document, by its name.
std::vector<double> arreglo(const std::string& vtu, const std::string& nombre) {
    const std::string abre = "Name=\"" + nombre + "\"";
    std::size_t desde = vtu.find(abre);
    if (desde == std::string::npos) return {};
    desde = vtu.find('>', desde) + 1;
    std::istringstream en(vtu.substr(desde, vtu.find("</DataArray>", desde) - desde));
    std::vector<double> v;
    for (double x; en >> x;) v.push_back(x);
    return v;
}

TEST_P(PorMalla, LaRejillaTieneLosNodosDeCadaAristaEnSuMitadEnElOrdenDeVtk) {
    const auto [orden, axisimetrica] = GetParam();
    const campo::Resultado r = resuelto(esfera(axisimetrica), campo::Malla::gruesa, orden);
    const campo::CampoResuelto& c = *r.campo;
    const std::string vtu = formatos::vtu_de_campo(c);
    const std::size_t nodos = c.potencial_kv.size(), celdas = r.malla.elementos;
    EXPECT_NE(vtu.find("NumberOfPoints=\"" + std::to_string(nodos) + "\" NumberOfCells=\"" + std::to_string(celdas) + "\""),
              std::string::npos);
    const std::size_t esquinas = axisimetrica ? 3 : 4;
    const std::size_t por = orden == 1 ? esquinas : axisimetrica ? 6 : 10;
    const std::vector<double> potencial = arreglo(vtu, "potencial (kV, cresta)");
    ASSERT_EQ(potencial, c.potencial_kv);
    ASSERT_EQ(arreglo(vtu, "campo (kV/cm, cresta)"), c.campo_kv_cm);
    const std::vector<double> tipos = arreglo(vtu, "types"), finales = arreglo(vtu, "offsets");
    const std::vector<double> conectividad = arreglo(vtu, "connectivity");
    // VTK's types: the triangle and the quadratic triangle, the tetrahedron and the quadratic one.
    ASSERT_EQ(tipos, std::vector<double>(celdas, axisimetrica ? (orden == 1 ? 5 : 22) : (orden == 1 ? 10 : 24)));
    ASSERT_EQ(finales.size(), celdas);
    ASSERT_EQ(finales.back(), static_cast<double>(conectividad.size()));
    ASSERT_EQ(conectividad.size(), celdas * por);
    const std::size_t puntos_desde = vtu.find("<Points>");
    std::istringstream en(vtu.substr(vtu.find('>', vtu.find("<DataArray", puntos_desde)) + 1));
    std::vector<double> xyz(3 * nodos);
    for (double& x : xyz) ASSERT_TRUE(en >> x);
    // Each quadratic cell's edge nodes are at the middles of VTK's edges (0 1) (1 2) (2 0), then
    // for a tetrahedron (0 3) (1 3) (2 3), each nearer to its own edge's middle than to any
    // other's (the curved ones on the sphere are slightly off it).
    constexpr int aristas[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    const int de_celda = axisimetrica ? 3 : 6;
    auto punto = [&](std::size_t celda, int k) {
        const auto n = static_cast<std::size_t>(conectividad[celda * por + k]);
        return std::array<double, 3>{xyz[3 * n], xyz[3 * n + 1], xyz[3 * n + 2]};
    };
    for (std::size_t e = 0; e < celdas; ++e) {
        ASSERT_EQ(finales[e], static_cast<double>((e + 1) * por));
        if (por == esquinas) continue;
        for (int m = 0; m < de_celda; ++m) {
            const auto nodo = punto(e, static_cast<int>(esquinas) + m);
            double mejor = HUGE_VAL;
            int cual = -1;
            for (int a = 0; a < de_celda; ++a) {
                const auto p = punto(e, aristas[a][0]), q = punto(e, aristas[a][1]);
                const double d = std::hypot(nodo[0] - (p[0] + q[0]) / 2, nodo[1] - (p[1] + q[1]) / 2, nodo[2] - (p[2] + q[2]) / 2);
                if (d < mejor) mejor = d, cual = a;
            }
            ASSERT_EQ(cual, m) << "celda " << e;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OrdenYSeccion, PorMalla, testing::Combine(testing::Values(1, 2), testing::Bool()));

// The equipotentials of an SVG section by level (per cent), each a list of points (the
// drawing's x and y, which is -z), and the viewBox.
struct Seccion {
    std::map<int, std::vector<std::array<double, 2>>> niveles;
    std::array<double, 4> vista{};
};

Seccion leer_seccion(const std::string& svg) {
    Seccion s;
    std::smatch m;
    if (std::regex_search(svg, m, std::regex("viewBox=\"([^\"]*)\"")))
        std::istringstream(m[1]) >> s.vista[0] >> s.vista[1] >> s.vista[2] >> s.vista[3];
    const std::regex camino("<path data-por-ciento=\"(-?[0-9]+)\"[^>]* d=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), camino); it != std::sregex_iterator(); ++it) {
        auto& puntos = s.niveles[std::stoi((*it)[1])];
        std::string d = (*it)[2];
        for (char& ch : d)
            if (ch == 'M' || ch == 'L') ch = ' ';
        std::istringstream en(d);
        for (double x, y; en >> x >> y;) puntos.push_back({x, y});
    }
    return s;
}

class PorDimension : public testing::TestWithParam<bool> {};

TEST_P(PorDimension, LasEquipotencialesDeUnaEsferaEstanEnLosRadiosDeLaFormaCerrada) {
    const bool axisimetrica = GetParam();
    const campo::Escena escena = esfera(axisimetrica);
    const campo::Resultado r = resuelto(escena, campo::Malla::media, 2);
    ASSERT_EQ(r.campo->dimension, axisimetrica ? 2 : 3);
    const formatos::Geometria geometria{"esfera.toml", "Una esfera", escena};
    const std::string svg = formatos::svg_de_seccion({geometria, r});
    std::smatch circulo;
    ASSERT_TRUE(std::regex_search(svg, circulo, std::regex("<circle cx=\"([^\"]*)\" cy=\"([^\"]*)\" r=\"([^\"]*)\"")));
    EXPECT_EQ(std::stod(circulo[1]), 0);
    EXPECT_EQ(std::stod(circulo[2]), 0);
    EXPECT_EQ(std::stod(circulo[3]), radio);
    const Seccion s = leer_seccion(svg);
    // The view is round the sphere, not the far boundary: its levels from 95 % down to where
    // the view ends.
    EXPECT_LE(s.vista[0], -radio);
    EXPECT_GE(s.vista[0] + s.vista[2], radio);
    EXPECT_LT(s.vista[2], frontera);
    int visibles = 0;
    for (int por_ciento = 5; por_ciento < 100; por_ciento += 5) {
        const double esperado = radio_de(por_ciento / 100.0);
        if (esperado > s.vista[0] + s.vista[2]) continue;
        ASSERT_TRUE(s.niveles.count(por_ciento)) << por_ciento;
        ++visibles;
        bool izquierda = false, derecha = false;
        for (const auto& [x, y] : s.niveles.at(por_ciento)) {
            EXPECT_NEAR(std::hypot(x, y), esperado, 0.02 * esperado) << por_ciento << ": " << x << " " << y;
            izquierda |= x < -0.5 * esperado;
            derecha |= x > 0.5 * esperado;
        }
        EXPECT_TRUE(izquierda && derecha) << por_ciento;
    }
    EXPECT_GE(visibles, 5);
    EXPECT_FALSE(s.niveles.count(0) || s.niveles.count(100) || s.niveles.count(-5));
}

INSTANTIATE_TEST_SUITE_P(Dimension, PorDimension, testing::Bool());

TEST(Seccion, CadaAisladorLlevaSuRepartoJuntoASuDiscoDeArribaAAbajo) {
    campo::CadenaDeDiscos discos;
    discos.aisladores = 3;
    discos.tension_kv = 20;
    campo::Opciones opciones;
    opciones.malla = campo::Malla::gruesa;
    opciones.con_campo = true;
    const campo::ResultadoCadena r = campo::resolver_cadena(discos, opciones);
    const formatos::Geometria geometria{"cadena.toml", "Tres discos", discos};
    const std::string svg = formatos::svg_de_seccion({geometria, r.campo, &r});
    const std::regex texto("<text x=\"([^\"]*)\" y=\"([^\"]*)\">([0-9]+): ([0-9.]+) %</text>");
    std::vector<std::array<double, 4>> etiquetas;  // x, y, insulator, per cent
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), texto); it != std::sregex_iterator(); ++it)
        etiquetas.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    ASSERT_EQ(etiquetas.size(), 3u) << svg.substr(0, 3000);
    double suma = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(etiquetas[k][2], static_cast<double>(k + 1));
        EXPECT_NEAR(etiquetas[k][3], 100 * r.reparto.tension[k], 0.05 + 1e-9);
        suma += etiquetas[k][3];
        // Beside its shed, and one disc's pitch below the one before it (the drawing's y grows
        // downwards).
        EXPECT_GT(etiquetas[k][0], discos.disco.diametro / 2);
        if (k > 0) {
            EXPECT_NEAR(etiquetas[k][1] - etiquetas[k - 1][1], discos.disco.paso, 1e-6);
        }
    }
    EXPECT_NEAR(suma, 100, 0.15);
}

}  // namespace
