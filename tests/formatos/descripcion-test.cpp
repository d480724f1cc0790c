// The one making of a case from its description: each refusal worded as its source names keys,
// at the line of the value, and the values given once kept when the string is resized.
#include <gtest/gtest.h>

#include <cmath>

#include "cadena/aisladores-para.h"
#include "formatos/descripcion.h"

namespace {

using formatos::Descripcion;
using formatos::Negativa;
using formatos::Procedencia;

Descripcion de(Procedencia p, std::initializer_list<std::pair<const char*, formatos::Valor>> valores) {
    Descripcion d;
    d.procedencia = p;
    d.archivo = "dir/caso.toml";
    for (const auto& [clave, valor] : valores) d[clave] = valor;
    return d;
}

formatos::Valor v(double x, int linea = 0) { return {x, linea, {}}; }
formatos::Valor entero(long long x, int linea = 0) { return {x, linea, {}}; }
formatos::Valor lista(std::vector<double> x, int linea, std::vector<int> lineas) { return {std::move(x), linea, std::move(lineas)}; }

// The same fault from each source: a file and the keywords name the key in the text, the
// options and the fields put their name before it.
TEST(Descripcion, EachSourceWordsTheRefusalInItsOwnNames) {
    struct Fila {
        std::initializer_list<std::pair<const char*, formatos::Valor>> valores;
        Negativa archivo, opciones, campos;
    };
    const Fila filas[] = {
        {{{"aisladores", entero(9, 1)}, {"C", v(15, 2)}},
         {{}, 0, "", "falta la clave CT (o m)"},
         {{}, 0, "--CT", "falta --CT (o --m)"},
         {{}, 0, "CT", "falta CT (o m)"}},
        {{{"aisladores", entero(9, 1)}, {"C", v(15, 2)}, {"CT", v(1, 3)}, {"m", v(0.1, 4)}},
         {{}, 4, "", "m y CT no pueden darse a la vez: m es CT/C"},
         {{}, 4, "--m", "--m y --CT no pueden darse a la vez: m es CT/C"},
         {{}, 4, "m", "m y CT no pueden darse a la vez: m es CT/C"}},
        {{{"C", v(15, 2)}, {"m", v(0.1, 4)}},
         {{}, 0, "", "falta la clave aisladores"},
         {{}, 0, "--aisladores", "falta el numero de aisladores"},
         {{}, 0, "aisladores", "falta el numero de aisladores"}},
        {{{"aisladores", entero(9, 1)}, {"C", v(-15, 2)}, {"m", v(0.1, 4)}},
         {{}, 2, "", "C debe ser mayor que 0, no -15"},
         {{}, 2, "--C", "debe ser mayor que 0, no -15"},
         {{}, 2, "C", "debe ser mayor que 0, no -15"}},
        {{{"aisladores", entero(9, 1)}, {"C", v(15, 2)}, {"m", v(0.1, 4)}, {"unidad", {std::string("mF"), 3, {}}}},
         {{}, 3, "", "unidad debe ser \"pF\", \"nF\", \"uF\", \"F\" o \"pu\""},
         {{}, 3, "--unidad", "debe ser pF, nF, uF, F o pu, no \"mF\""},
         {{}, 3, "unidad", "debe ser pF, nF, uF, F o pu, no \"mF\""}},
        {{{"aisladores", entero(2, 1)}, {"C", v(15, 2)}, {"m", v(-0.5, 4)}},
         {{}, 4, "", "m no puede ser negativo, no -0.5"},
         {{}, 4, "--m", "no puede ser negativo, no -0.5"},
         {{}, 4, "m", "no puede ser negativo, no -0.5"}},
        {{{"aisladores", entero(2, 1)}, {"C", v(15, 2)}, {"CT", v(1, 3)}, {"G", v(-1, 5)}},
         {{}, 5, "", "G no puede ser negativo, no -1"},
         {{}, 5, "--G", "no puede ser negativo, no -1"},
         {{}, 5, "G", "no puede ser negativo, no -1"}},
    };
    for (const Fila& f : filas) {
        for (const auto& [procedencia, esperada] : {std::pair{Procedencia::archivo, f.archivo},
                                                    std::pair{Procedencia::palabras, f.archivo},
                                                    std::pair{Procedencia::opciones, f.opciones},
                                                    std::pair{Procedencia::campos, f.campos}}) {
            const auto r = formatos::caso_de(de(procedencia, f.valores));
            const auto* n = std::get_if<Negativa>(&r);
            ASSERT_TRUE(n) << esperada.texto;
            EXPECT_EQ(n->nombre, esperada.nombre);
            EXPECT_EQ(n->texto, esperada.texto);
            EXPECT_EQ(n->linea, esperada.linea) << esperada.texto;
        }
    }
}

// An element at fault is refused at its own line, under the key as given.
TEST(Descripcion, AnElementIsRefusedAtItsLine) {
    const auto r = formatos::caso_de(de(Procedencia::archivo, {{"aisladores", entero(3, 1)},
                                                               {"C", lista({1, 2, 3}, 2, {2, 3, 4})},
                                                               {"CT", lista({0.1, -0.2}, 5, {6, 7})}}));
    const auto* n = std::get_if<Negativa>(&r);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->texto, "CT(2) no puede ser negativo, no -0.2");
    EXPECT_EQ(n->linea, 7);
    EXPECT_EQ(n->defecto.elemento, 1u);
    const auto ajeno = formatos::caso_de(de(Procedencia::palabras, {{"aisladores", entero(3)},
                                                                    {"C", {formatos::Ajeno{2}, 0, {}}},
                                                                    {"CT", v(1)}}));
    EXPECT_EQ(std::get<Negativa>(ajeno).texto, "C(3) debe ser un numero");
    const auto linea = formatos::caso_de(de(Procedencia::archivo, {{"aisladores", entero(3, 1)}, {"C", v(1, 2)},
                                                                   {"CT", v(1, 3)}, {"tension_linea_kv", v(-1, 4)}}));
    EXPECT_EQ(std::get<Negativa>(linea).texto, "tension_linea_kv debe ser mayor que 0 kV, no -1");
}

// C = 30 pF and CT = 8 pF given once, on a string of one insulator: the case remembers both,
// in farads, and every resize (a new case, or the same one in place) keeps them at each joint.
TEST(Descripcion, ValuesGivenOnceHoldForAnyNumberOfInsulators) {
    const auto r = formatos::caso_de(de(Procedencia::opciones, {{"aisladores", entero(1)}, {"C", v(30)},
                                                                {"CT", v(8)}, {"G", v(0.5)}}));
    auto caso = std::get<cadena::Caso>(r);
    EXPECT_TRUE(caso.CT.empty());
    EXPECT_DOUBLE_EQ(caso.unicos.CT.value(), 8e-12);
    EXPECT_DOUBLE_EQ(caso.unicos.C.value(), 30e-12);
    EXPECT_DOUBLE_EQ(caso.unicos.G.value(), 0.5e-6);
    EXPECT_FALSE(caso.unicos.CC);
    ASSERT_TRUE(cadena::uniforme(caso));
    const auto cinco = cadena::con_aisladores(caso, 5);
    EXPECT_EQ(cinco.C, std::vector<double>(5, 30e-12));
    EXPECT_EQ(cinco.CT, std::vector<double>(4, 8e-12));
    EXPECT_EQ(cinco.CC, std::vector<double>(4, 0.0));
    EXPECT_EQ(cinco.G, std::vector<double>(5, 0.5e-6));
    cadena::con_aisladores(cinco, 1, caso);
    cadena::con_aisladores(caso, 3, caso);
    EXPECT_EQ(caso.CT, std::vector<double>(2, 8e-12));
    EXPECT_EQ(caso.C.size(), 3u);

    // An array is no value given once; a value given once that the case cannot take is
    // refused even where no joint holds it.
    const auto graduada = formatos::caso_de(de(Procedencia::archivo, {{"aisladores", entero(2, 1)},
                                                                      {"C", lista({1, 2}, 2, {2, 2})},
                                                                      {"CT", v(1, 3)}}));
    EXPECT_FALSE(cadena::uniforme(std::get<cadena::Caso>(graduada)));
    const auto negativo = formatos::caso_de(de(Procedencia::archivo, {{"aisladores", entero(1, 1)}, {"C", v(30, 2)},
                                                                      {"CT", v(-8, 3)}}));
    EXPECT_EQ(std::get<Negativa>(negativo).texto, "CT no puede ser negativo, no -8");
}

}  // namespace
