// The reading of case files: every key into the case, units into farads, and the refusals of
// what a case file cannot say, with the line at fault; and the writing of a case into a file
// that reads back to it.
#include <gtest/gtest.h>

#include <cmath>

#include "cadena/red.h"
#include "formatos/caso-toml.h"

namespace {

using formatos::leer_caso_toml;
using formatos::Rechazo;

// Parses a text that is expected to be accepted. A refusal is recorded as a non-fatal failure with
// its message and an empty case is returned, so the caller's own checks still run and fail after
// it. The file name matters only where the text has no titulo, since the title is then taken from
// it.
cadena::Caso leido(const std::string& texto, const std::string& archivo = "dir/caso.toml") {
    auto r = leer_caso_toml(texto, archivo);
    if (auto* e = std::get_if<Rechazo>(&r)) {
        ADD_FAILURE() << formatos::mensaje(*e);
        return {};
    }
    return std::get<cadena::Caso>(r);
}

// Sizes are compared first because the loop indexes both vectors. The comparison allows a few
// units in the last place, since scaling a value to farads may round differently from the literal
// written in the test. A size mismatch leaves only this helper, and the calling test goes on.
void cerca(const std::vector<double>& v, const std::vector<double>& esperado) {
    ASSERT_EQ(v.size(), esperado.size());
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_DOUBLE_EQ(v[i], esperado[i]) << i;
}

TEST(CasoToml, GradedArraysInNanofaradsWithALineToLineTension) {
    const auto c = leido("titulo = \"Cadena graduada\"\n"
                         "unidad = \"nF\"\n"
                         "aisladores = 3\n"
                         "C = [0.02, 0.025, 3]\n"
                         "CT = [0.002, 0.001]\n"
                         "CC = [0, 0.0005]\n"
                         "tension_linea_kv = 400\n");
    EXPECT_EQ(c.titulo, "Cadena graduada");
    EXPECT_EQ(c.unidad, cadena::Unidad::nF);
    cerca(c.C, {0.02e-9, 0.025e-9, 3e-9});
    cerca(c.CT, {0.002e-9, 0.001e-9});
    cerca(c.CC, {0.0, 0.0005e-9});
    ASSERT_TRUE(c.tension_kv);
    // A line-to-line tension is stored as phase to earth, divided by the square root of 3: 400 kV
    // becomes about 230.94 kV.
    EXPECT_DOUBLE_EQ(*c.tension_kv, 400.0 / std::sqrt(3.0));
    // The case holds m only when the file gives it; here CT was given directly.
    EXPECT_FALSE(c.m);
}

TEST(CasoToml, ScalarsFillTheStringAndMGivesCT) {
    // The file leaves out titulo, unidad and CC, so this also fixes their defaults: the file name
    // without directory or extension, picofarads, and zeros. Four insulators have three joints, so
    // C is repeated four times and CT, which is m times C = 0.1 × 15 pF = 1.5 pF, three times.
    const auto c = leido("aisladores = 4\nC = 15\nm = 0.1\ntension_kv = 66.5\n", "casos/uno.toml");
    EXPECT_EQ(c.titulo, "uno");
    EXPECT_EQ(c.unidad, cadena::Unidad::pF);
    cerca(c.C, {15e-12, 15e-12, 15e-12, 15e-12});
    cerca(c.CT, {1.5e-12, 1.5e-12, 1.5e-12});
    cerca(c.CC, {0, 0, 0});
    EXPECT_EQ(c.m, 0.1);
    EXPECT_EQ(c.tension_kv, 66.5);
}

TEST(CasoToml, PerUnitValuesStandAsGivenAndOneInsulatorHasNoJoints) {
    // With one insulator there are no joints, so an empty CT list has the right length, and CC
    // left out becomes empty too. The unit pu applies no factor, which is why C can be compared
    // exactly.
    const auto c = leido("unidad = \"pu\"\naisladores = 1\nC = [2]\nCT = []\n");
    EXPECT_EQ(c.C, std::vector<double>{2.0});
    EXPECT_TRUE(c.CT.empty());
    EXPECT_TRUE(c.CC.empty());
}

TEST(CasoToml, RefusalsNameTheLineAndTheKey) {
    struct Fila {
        const char* texto;
        int linea;
        const char* mensaje;
    };
    const Fila filas[] = {
        {"aisladores = 2\nC = 1\nCT = 0\nzeta = 1\n", 4, "clave desconocida: zeta"},
        {"C = 1\nCT = 0\n", 0, "falta la clave aisladores"},
        {"aisladores = 2.0\nC = 1\nCT = 0\n", 1, "aisladores debe ser un numero entero"},
        {"aisladores = 0\nC = 1\nCT = 0\n", 1, "aisladores debe estar entre 1 y 1000000, no 0"},
        {"aisladores = 9999999999\nC = 1\nCT = 0\n", 1,
         "aisladores debe estar entre 1 y 1000000, no 9999999999"},
        {"aisladores = 2\nCT = 0\n", 0, "falta la clave C"},
        {"aisladores = 2\nC = 1\n", 0, "falta la clave CT (o m)"},
        {"aisladores = 3\nC = [1, 2]\nCT = 0\n", 2, "C debe tener 3 valores, no 2"},
        {"aisladores = 3\nC = [1,\n 2,\n -1]\nCT = 0\n", 4, "C(3) debe ser mayor que 0, no -1"},
        {"aisladores = 3\nC = [1, \"2\", 3]\nCT = 0\n", 2, "C(2) debe ser un numero"},
        {"aisladores = 3\nC = \"15\"\nCT = 0\n", 2, "C debe ser un numero o una lista de numeros"},
        {"aisladores = 3\nC = 0\nCT = 0\n", 2, "C debe ser mayor que 0, no 0"},
        {"aisladores = 3\nC = nan\nCT = 0\n", 2, "C debe ser un numero finito"},
        {"aisladores = 3\nC = 1\nCT = [0, -inf]\n", 3, "CT(2) debe ser un numero finito"},
        {"aisladores = 3\nC = 1\nCT = 0\nCC = [0, -0.5]\n", 4, "CC(2) no puede ser negativo, no -0.5"},
        {"aisladores = 3\nC = 1\nm = -0.1\n", 3, "m no puede ser negativo, no -0.1"},
        {"aisladores = 2\nC = [1, 2]\nm = 0.1\n", 3, "m solo puede darse con un unico valor de C"},
        {"aisladores = 2\nC = 1\nCT = 1\nm = 0.1\n", 4, "m y CT no pueden darse a la vez: m es CT/C"},
        {"aisladores = 2\nC = 1\nCT = 0\nunidad = \"mF\"\n", 4,
         "unidad debe ser \"pF\", \"nF\", \"uF\", \"F\" o \"pu\""},
        {"aisladores = 2\nC = 1\nCT = 0\ntitulo = 3\n", 4, "titulo debe ser un texto"},
        {"aisladores = 2\nC = 1\nCT = 0\ntension_kv = -66\n", 4, "tension_kv debe ser mayor que 0 kV, no -66"},
        {"aisladores = 2\nC = 1\nCT = 0\ntension_linea_kv = 0\n", 4,
         "tension_linea_kv debe ser mayor que 0 kV, no 0"},
        {"aisladores = 2\nC = 1\nCT = 0\ntension_kv = 1\ntension_linea_kv = 2\n", 5,
         "tension_kv y tension_linea_kv no pueden darse a la vez"},
        {"aisladores = 2\nC = 1\nCT = 0\nfrecuencia_hz = 0\n", 4, "frecuencia_hz debe ser un numero mayor que 0"},
        {"aisladores = 2\nC = 1\nCT = 0\nG = 0.1\nunidad = \"pu\"\n", 4,
         "G no puede darse con la unidad pu: la fuga necesita capacitancias en faradios"},
        {"aisladores = 3\nC = 1\nCT = 0\nG = [0.1, 0.2]\n", 4, "G debe tener 3 valores, no 2"},
        {"aisladores = 3\nC = 1\nCT = 0\nG = [0.1,\n-0.2, 0]\n", 5, "G(2) no puede ser negativo, no -0.2"},
    };
    for (const Fila& f : filas) {
        const auto r = leer_caso_toml(f.texto, "caso.toml");
        // The pointer is null when the text was accepted, so the assertion has to stop the test
        // before e is read. The checks after it are non-fatal, and one wrong message does not hide
        // those of later rows.
        const auto* e = std::get_if<Rechazo>(&r);
        ASSERT_TRUE(e) << f.texto;
        EXPECT_EQ(e->archivo, "caso.toml");
        EXPECT_EQ(e->linea, f.linea) << f.texto;
        EXPECT_EQ(e->texto, f.mensaje) << f.texto;
    }
}

TEST(CasoToml, MalformedTomlIsRefusedAtItsLine) {
    // The array is never closed. Only the start of the message is compared, leaving the detail
    // that follows it free.
    const auto r = leer_caso_toml("aisladores = 2\nC = [1,\n", "roto.toml");
    const auto* e = std::get_if<Rechazo>(&r);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->linea, 2);
    EXPECT_TRUE(e->texto.starts_with("no es un caso TOML valido")) << e->texto;
}

// A case as given and the file written of it; the file must read back to the case in farads,
// every value to the bit.
struct Escrito {
    cadena::Caso caso;
    std::vector<cadena::Acoplamiento> red;  // the network as its source gave it, if any
};

std::vector<Escrito> escritos() {
    // Values such as 1/3, 2/7 and 1/9 have no short decimal form, so they come back equal only if
    // the writer gives enough digits. The quotes in the title need escaping to survive the trip.
    cadena::Caso graduada;
    graduada.titulo = "Cadena \"graduada\" de vidrio, 1/3";
    graduada.unidad = cadena::Unidad::nF;
    graduada.C = {1.0 / 3, 0.025, 3};
    graduada.CT = {2.0 / 7, 0};
    graduada.CC = {0, 5e-4};
    graduada.tension_kv = 400 / std::sqrt(3.0);
    graduada.G = {0.1, 0.2, 1.0 / 9};
    graduada.frecuencia_hz = 60;

    // Four insulators with c(1, 3) beyond neighbours; given with c(0, 4), which the case drops,
    // and a c(2, 4) of 0.
    const std::vector<cadena::Acoplamiento> red = {{0, 1, 40.1}, {0, 2, 0.75}, {0, 3, 5}, {0, 4, 7}, {1, 2, 30},
                                                   {1, 3, 0.1},  {1, 4, 3},       {2, 3, 30}, {2, 4, 0}, {3, 4, 35.5}};
    cadena::Caso base;
    base.titulo = "red";
    base.tension_kv = 66.4;
    const cadena::Caso de_red = cadena::con_red(base, 4, red);
    // The last two entries share the same case, once written from its own couplings and once from
    // the source's list. Both must read back alike, so the reader has to drop the pairs that the
    // case does not keep. Another test picks these entries by position, so their order matters.
    return {{graduada, {}}, {de_red, {}}, {de_red, red}};
}

TEST(CasoToml, AWrittenCaseReadsBackToTheCase) {
    for (const Escrito& e : escritos()) {
        const std::string texto = formatos::toml_de_caso(e.caso, e.red);
        // The leading :: is needed because the variable being declared already hides the function
        // of the same name in its own initialiser.
        const cadena::Caso leido = ::leido(texto);
        // The file is written in the case's own unit but reading converts to farads, so the
        // original is converted the same way before comparing. The comparisons below are exact,
        // unlike those of cerca.
        const cadena::Caso esperado = cadena::en_faradios(e.caso);
        EXPECT_EQ(leido.titulo, esperado.titulo) << texto;
        EXPECT_EQ(leido.unidad, esperado.unidad) << texto;
        EXPECT_EQ(leido.C, esperado.C) << texto;
        EXPECT_EQ(leido.CT, esperado.CT) << texto;
        EXPECT_EQ(leido.CC, esperado.CC) << texto;
        EXPECT_EQ(leido.red, esperado.red) << texto;
        // Equal sizes are required before the loop, which indexes both lists by the same k.
        ASSERT_EQ(leido.acoplamientos.size(), esperado.acoplamientos.size()) << texto;
        for (std::size_t k = 0; k < leido.acoplamientos.size(); ++k) {
            EXPECT_EQ(leido.acoplamientos[k].i, esperado.acoplamientos[k].i) << texto;
            EXPECT_EQ(leido.acoplamientos[k].j, esperado.acoplamientos[k].j) << texto;
            EXPECT_EQ(leido.acoplamientos[k].valor, esperado.acoplamientos[k].valor) << texto;
        }
        EXPECT_EQ(leido.tension_kv, esperado.tension_kv) << texto;
        EXPECT_EQ(leido.G, esperado.G) << texto;
        EXPECT_EQ(leido.frecuencia_hz, esperado.frecuencia_hz) << texto;
    }
}

TEST(CasoToml, ANetworkIsWrittenAsItsSourceGaveIt) {
    const std::vector<Escrito> e = escritos();
    // The case's own couplings are those above 0; the source's are every pair, earth to line too.
    const std::string propia = formatos::toml_de_caso(e[1].caso), dada = formatos::toml_de_caso(e[2].caso, e[2].red);
    // The search is for the opening of a row, so it matches a pair whatever its value. Pair (0, 4)
    // is absent because the case drops it, and (2, 4) because its value is 0.
    EXPECT_EQ(propia.find("[0, 4,"), std::string::npos) << propia;
    EXPECT_EQ(propia.find("[2, 4,"), std::string::npos) << propia;
    // The whole text is compared, which fixes the order of the keys, the rows in the order given,
    // and numbers written in short form, as 0.1 and 66.4. The row of value 0 stays.
    EXPECT_EQ(dada,
              "titulo = \"red\"\nunidad = \"pF\"\naisladores = 4\ntension_kv = 66.4\nacoplamientos = [\n"
              "  [0, 1, 40.1],\n  [0, 2, 0.75],\n  [0, 3, 5],\n  [0, 4, 7],\n  [1, 2, 30],\n"
              "  [1, 3, 0.1],\n  [1, 4, 3],\n  [2, 3, 30],\n  [2, 4, 0],\n  [3, 4, 35.5],\n]\n");
}

}  // namespace
