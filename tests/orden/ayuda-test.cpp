// What the command line library writes: the lines of --help from a table, the message of a line
// wrongly written, and the line's tension read from an option.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

#include "orden/orden.h"

namespace {

// Checks the text the command line library writes by comparing whole strings, so a change of one
// space or line break fails a test. Small tables of options go through the help functions, first
// an option at a time and then as a full page, with and without parts. The later tests build the
// message of a wrongly written line and turn the text of a tension into a number or an error of
// use. The order struct is empty because no test here reads a line through its table.
struct Nada {};

enum class Parte { una, otra };

using Opcion = orden::Opcion<Nada, Parte>;

// Fills the table's reader slot: it stores nothing and returns nullopt, which means no error.
orden::Error nada(Nada&, std::string_view, const std::string&) { return std::nullopt; }

TEST(Ayuda, AnOptionsHelpIsFilledTo79ColumnsFromColumn21) {
    EXPECT_EQ(orden::ayuda_de_opcion("--kv", "KV", "la tension"), "  --kv KV           la tension\n");
    // The option and its value name end at column 22, past where the help starts, so two spaces
    // separate them from the text. The double space inside the help becomes one.
    EXPECT_EQ(orden::ayuda_de_opcion("--nombre-largo", "VALOR", "dos  espacios"), "  --nombre-largo VALOR  dos espacios\n");
    // The first line ends at column 77 with "once"; " doce" would take it to 82, past 79, so it
    // wraps.
    const std::string palabras = "una dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce quince dieciseis diecisiete";
    EXPECT_EQ(orden::ayuda_de_opcion("--x", "", palabras),
              "  --x               una dos tres cuatro cinco seis siete ocho nueve diez once\n"
              "                    doce trece catorce quince dieciseis diecisiete\n");
    // A word wider than the column stands alone on its line.
    const std::string ancha(70, 'a');
    EXPECT_EQ(orden::ayuda_de_opcion("--x", "", "b " + ancha), "  --x               b\n                    " + ancha + "\n");
}

TEST(Ayuda, TheHelpListsEachPartsOptionsInTheTablesOrder) {
    constexpr Opcion tabla[] = {
        {.nombre = "--a", .ayuda = "A", .seccion = Parte::otra, .leer = nada},
        {.nombre = "--b", .valor = "B", .ayuda = "B", .seccion = Parte::una, .leer = nada},
        {.nombre = "--c", .ayuda = "C", .seccion = Parte::otra, .leer = nada},
    };
    // This array sets the order of the parts: una is printed first though the table opens with an
    // option of otra. An empty title prints no heading.
    constexpr orden::Apartado<Parte> apartados[] = {{Parte::una, ""}, {Parte::otra, "Otras:\n"}};
    EXPECT_EQ(orden::ayuda("Uso: p\n", std::span<const Opcion>(tabla), "\nFin\n", std::span<const orden::Apartado<Parte>>(apartados)),
              "Uso: p\n"
              "\n"
              "  --b B             B\n"
              "\n"
              "Otras:\n"
              "  --a               A\n"
              "  --c               C\n"
              "\n"
              "Fin\n");
    constexpr Opcion sin_partes[] = {{.nombre = "--a", .ayuda = "A", .leer = nada}, {.nombre = "--b", .ayuda = "B", .leer = nada}};
    EXPECT_EQ(orden::ayuda("Uso: p\n", std::span<const Opcion>(sin_partes), "\nFin\n"),
              "Uso: p\n\n  --a               A\n  --b               B\n\nFin\n");
}

TEST(Ayuda, ALineWronglyWrittenIsToldWithTheLineOfUse) {
    EXPECT_EQ(orden::mensaje_de_uso("p", "Uso: p [X]\n", {"--kv", "falta su valor"}),
              "p: --kv: falta su valor\nUso: p [X]\nPara mas informacion: p --help\n");
    // With an empty option name, the message leaves out the name and its colon.
    EXPECT_EQ(orden::mensaje_de_uso("p", "Uso: p [X]\n", {"", "la salida estandar va al caso x, que se lee"}),
              "p: la salida estandar va al caso x, que se lee\nUso: p [X]\nPara mas informacion: p --help\n");
}

TEST(Tension, IsAPositiveNumberOfKVThatACaseCanTake) {
    using orden::Tension;
    EXPECT_EQ(std::get<double>(orden::tension_de_linea("--kv", "127", Tension::fase_tierra)), 127.0);
    EXPECT_EQ(std::get<double>(orden::tension_de_linea("--kv", "+1e3", Tension::fase_tierra)), 1000.0);
    // A tension between phases is divided by the square root of 3, so 220 gives about 127.02. The
    // comparison is exact, to the last bit.
    EXPECT_EQ(std::get<double>(orden::tension_de_linea("--kv-linea", "220", Tension::entre_fases)), 220.0 / std::sqrt(3.0));
    // "1 " is refused because of its trailing space, and nan and inf although they are spellings
    // of floating-point values.
    for (const char* mal : {"0", "-1", "x", "", "nan", "inf", "1 "}) {
        auto t = orden::tension_de_linea("--kv", mal, Tension::fase_tierra);
        ASSERT_TRUE(std::holds_alternative<orden::ErrorDeUso>(t)) << mal;
        EXPECT_EQ(std::get<orden::ErrorDeUso>(t).opcion, "--kv");
        EXPECT_EQ(std::get<orden::ErrorDeUso>(t).texto, std::string("espera una tension positiva en kV, no \"") + mal + "\"");
    }
    // Past the case's limit, in the limit's words.
    auto alta = orden::tension_de_linea("--kv-linea", "20000", Tension::entre_fases);
    // 20000 is over 10000 even once divided, at about 11547.
    ASSERT_TRUE(std::holds_alternative<orden::ErrorDeUso>(alta));
    EXPECT_EQ(std::get<orden::ErrorDeUso>(alta).opcion, "--kv-linea");
    EXPECT_TRUE(std::get<orden::ErrorDeUso>(alta).texto.starts_with("debe ser a lo sumo 10000 kV"))
        << std::get<orden::ErrorDeUso>(alta).texto;
}

}  // namespace
