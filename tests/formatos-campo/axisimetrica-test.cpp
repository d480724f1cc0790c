// What a string's axisymmetric model leaves out is said of every string solved on its section,
// and of no other geometry.
#include <gtest/gtest.h>

#include <string>

#include "formatos-campo/axisimetrica.h"

namespace {

TEST(Axisimetrica, SoloLaCadenaQueGiraEnTornoASuEjeDiceLoQueDeja) {
    struct Caso {
        std::string texto;
        bool omite;
    };
    // The text opens with "[escena]" and its line end, 9 characters. The last case drops them with
    // substr(9) to put a key of its own under a single [escena] header, since TOML forbids
    // defining a table twice.
    const std::string esfera =
        "[escena]\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 10\nconductor = \"a\"\n"
        "[escena.conductores]\na = { potencial_kv = 1 }\n";
    // A ring keeps the symmetry about the axis, while a cross-arm or a conductor breaks it. The
    // last scene is axisymmetric but is no string, so it has nothing to declare.
    const Caso casos[] = {
        {"[cadena]\naisladores = 3\n", true},
        {"[cadena]\naisladores = 3\n[[cadena.anillo]]\n", true},
        {"[cadena]\naisladores = 3\n[cadena.cruceta]\n", false},
        {"[cadena]\naisladores = 3\n[cadena.conductor]\n", false},
        {"[cadena]\naisladores = 3\n[cadena.cruceta]\n[cadena.torre]\n", false},
        {"[escena]\naxisimetrica = true\n" + esfera.substr(9), false},
    };
    for (const Caso& c : casos) {
        auto g = formatos::leer_geometria(c.texto, "g.toml");
        ASSERT_TRUE(std::holds_alternative<formatos::Geometria>(g)) << c.texto;
        const auto omision = formatos::omision_de(std::get<formatos::Geometria>(g));
        EXPECT_EQ(omision.has_value(), c.omite) << c.texto;
        // A wrong presence is already reported above; the guard only avoids reading an empty
        // optional.
        if (omision) {
            EXPECT_EQ(omision->omite, (std::vector<std::string>{"cruceta", "torre", "suelo", "conductor"}));
        }
    }
}

}  // namespace
