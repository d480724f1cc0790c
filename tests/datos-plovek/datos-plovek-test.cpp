// The reading of plovek data files: every shipped example and data written in the free forms
// plovek reads give the voltages of plovek's own table, and what plovek cannot compute is
// refused with the line at fault.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datos-plovek/datos-plovek.h"
#include "estudios/estudio.h"
#include "informe/results-file.h"
#include "support/informe-run.h"

namespace {

using formatos::Rechazo;
using testing_support::TempDir;

void como_plovek(const std::string& nombre, const std::string& datos) {
    TempDir dir;
    const informe::Results tabla = informe::read_results(testing_support::plovek_results(dir, "caso", datos));
    const auto leido = formatos::leer_datos_plovek(datos, nombre);
    if (const auto* r = std::get_if<Rechazo>(&leido)) FAIL() << nombre << ": " << formatos::mensaje(*r);
    const auto& caso = std::get<cadena::Caso>(leido);
    EXPECT_EQ(caso.titulo, std::filesystem::path(nombre).filename().string());
    EXPECT_EQ(caso.unidad, cadena::Unidad::pu);
    const auto r = estudios::calcular(caso, estudios::Sencillo{});
    ASSERT_EQ(r.solucion.tension.size(), tabla.insulators.size()) << nombre;
    for (std::size_t k = 0; k < tabla.insulators.size(); ++k) {
        EXPECT_NEAR(r.solucion.tension[k], std::fabs(tabla.insulators[k].voltage.value), 1e-5)
            << nombre << " insulator " << k + 1;
    }
}

TEST(DatosPlovek, EveryShippedExampleGivesPloveksTable) {
    int ejemplos = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(PLOVEK_SOURCE_DIR) + "/examples")) {
        if (e.path().extension() != ".dat") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        como_plovek(e.path().string(), s.str());
        ++ejemplos;
    }
    EXPECT_GE(ejemplos, 3);
}

TEST(DatosPlovek, FreeFormValuesCommentsAndReplacementsAsPlovekReadsThem) {
    const char* casos[] = {
        // Values over two lines, comment lines between node records, a repeat count.
        "* CA y N\n  1.0\n 5\nC nudo 1\n0.1 0.0\n2*0.1\n* nudo 3\n0.1, 0.3\n0.1 0.5\n",
        // Null values keep 0; a slash ends a record's values; commas and tabs separate.
        "1.0,4\n0.1,,\n,0.2\n0.1\t0.05 / 9 9\n",
        // CA and N not above 0 are replaced by 1 and 10: nine node records follow.
        "0 -3\n0.1 0\n0.1 0\n0.1 0\n0.1 0\n0.1 0\n0.1 0\n0.1 0\n0.1 0\n0.2 0.4\n",
        // 0 < N < 2 is one insulator; the rest of the file is not read.
        "2.0 1.5\nno es un numero\n",
        // N is truncated: 4.9 gives three inner nodes; CR LF line ends and no last line end.
        "1.5 4.9\r\n0.2 0.0\r\n0.2 0.1\r\n0.2 0.3",
        // A blank line is a data line whose values are on the next.
        "1.0 3\n\n0.05 0.0\n0.05 0.01\n",
    };
    int i = 0;
    for (const char* datos : casos) como_plovek("caso-" + std::to_string(++i) + ".dat", datos);
}

TEST(DatosPlovek, WhatPlovekCannotComputeIsRefused) {
    struct Fila {
        const char* datos;
        int linea;
        const char* texto;
    };
    const Fila filas[] = {
        {"* solo comentarios\n", 0, "no hay datos: falta el registro de CA y N"},
        {"", 0, "no hay datos: falta el registro de CA y N"},
        {"1.0\n", 0, "el archivo termina antes de CA y N"},
        {"1.0 4\n0.1 0\n* fin\n", 0, "el archivo termina antes de CT y CC del nudo 2 de 3"},
        {"1.0 4\n0.1 0\n0.1 0\n0.1\n", 0, "el archivo termina antes de CT y CC del nudo 3 de 3"},
        {"1.0 3\n0.1 0\nx 0\n", 3, "plovek no puede leer CT y CC del nudo 2 de 2: un valor no es un numero (F6103)"},
        {"* caso\n1.0 3\n0.1 0\n* nudo 2\n-0.1 0\n", 5, "CT(2) no puede ser negativo, no -0.10000000149011612"},
        {"1.0 3\n0.1 -2\n0.1 0\n", 2, "CC(1) no puede ser negativo, no -2"},
        {"1.0 2000000\n", 1, "N = 2e+06 pasa de 1000000 aisladores"},
    };
    for (const Fila& f : filas) {
        const auto leido = formatos::leer_datos_plovek(f.datos, "datos.dat");
        const auto* r = std::get_if<Rechazo>(&leido);
        ASSERT_TRUE(r) << f.datos;
        EXPECT_EQ(r->archivo, "datos.dat");
        EXPECT_EQ(r->linea, f.linea) << f.datos;
        EXPECT_EQ(r->texto, f.texto) << f.datos;
    }
}

}  // namespace
