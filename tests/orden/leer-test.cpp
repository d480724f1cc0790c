// The reader of a command line through a table of options, on a small table of its own: how
// each argument is taken, which mistake a line with several is refused for, and what the rules
// of the table and of the command refuse.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "orden/orden.h"

namespace {

using orden::Error;
using orden::ErrorDeUso;

struct Prueba {
    bool x = false, a = false, con = false, ayuda = false;
    std::optional<std::string> uno, b, sin, mal;
    std::vector<std::string> varios, libres;
};

enum class Grupo { ninguno, modo };

using Opcion = orden::Opcion<Prueba, int, Grupo>;

template <std::optional<std::string> Prueba::*campo>
Error guardar(Prueba& p, std::string_view, const std::string& valor) {
    p.*campo = valor;
    return std::nullopt;
}

constexpr Opcion tabla[] = {
    {.nombre = "--x", .ayuda = "", .leer = orden::bandera<&Prueba::x>},
    {.nombre = "--uno", .valor = "U", .ayuda = "", .leer = guardar<&Prueba::uno>},
    {.nombre = "--varios",
     .valor = "V",
     .ayuda = "",
     .repetible = true,
     .leer = [](Prueba& p, std::string_view, const std::string& valor) -> Error {
         p.varios.push_back(valor);
         return std::nullopt;
     }},
    {.nombre = "--a", .ayuda = "", .grupo = Grupo::modo, .leer = orden::bandera<&Prueba::a>},
    {.nombre = "--b", .valor = "B", .ayuda = "", .grupo = Grupo::modo, .leer = guardar<&Prueba::b>},
    {.nombre = "--con", .ayuda = "", .requiere = "--uno", .leer = orden::bandera<&Prueba::con>},
    {.nombre = "--sin", .valor = "S", .ayuda = "", .excluye = "--uno", .porque = "que lo dice todo", .leer = guardar<&Prueba::sin>},
    {.nombre = "--mal",
     .valor = "M",
     .ayuda = "",
     .leer = [](Prueba&, std::string_view opcion, const std::string& valor) -> Error {
         return ErrorDeUso{std::string(opcion), "no vale \"" + valor + "\""};
     }},
    {.nombre = "--ayuda", .ayuda = "", .termina = true, .leer = orden::bandera<&Prueba::ayuda>},
};
static_assert(orden::bien_formada(tabla));

// The command's own rules: a free argument "malo" is refused before the table's rules, and the
// value "tarde" of --uno once every value is read.
constexpr orden::Reglas<Prueba> reglas{
    .antes = [](const orden::Dados& d) -> Error {
        for (const std::string& libre : d.posicionales) {
            if (libre == "malo") return ErrorDeUso{"LIBRE", "antes"};
        }
        return std::nullopt;
    },
    .despues = [](const orden::Dados& d, Prueba& p) -> Error {
        p.libres = d.posicionales;
        if (p.uno == "tarde") return ErrorDeUso{"", "despues"};
        return std::nullopt;
    },
};

std::variant<Prueba, ErrorDeUso> leer(const std::vector<std::string>& argumentos) {
    return orden::leer(std::span<const Opcion>(tabla), argumentos, reglas);
}

Prueba leida(const std::vector<std::string>& argumentos) {
    auto r = leer(argumentos);
    if (auto* e = std::get_if<ErrorDeUso>(&r)) ADD_FAILURE() << e->opcion << ": " << e->texto;
    return std::get_if<Prueba>(&r) ? std::get<Prueba>(r) : Prueba{};
}

TEST(LeerOrden, TakesAValueAfterItsOptionOrAfterAnEqualsSign) {
    EXPECT_EQ(leida({"--uno", "1"}).uno, "1");
    EXPECT_EQ(leida({"--uno=1"}).uno, "1");
    EXPECT_EQ(leida({"--uno=a=b"}).uno, "a=b");
    // An equals sign with nothing after it takes the next argument, whatever it is.
    EXPECT_EQ(leida({"--uno=", "1"}).uno, "1");
    EXPECT_EQ(leida({"--uno", "--x"}).uno, "--x");
    EXPECT_FALSE(leida({"--uno", "--x"}).x);
    EXPECT_EQ(leida({"--uno", ""}).uno, "");
    EXPECT_EQ(leida({"--varios", "b", "--x", "--varios=a"}).varios, (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(leida({"--x", "--x"}).x);
    EXPECT_TRUE(leida({"--x="}).x);
}

TEST(LeerOrden, KeepsTheArgumentsThatAreNoOptionsAsTyped) {
    EXPECT_EQ(leida({"a", "-", "--x", "-5", "---x", "[b,c]", "", "-!"}).libres,
              (std::vector<std::string>{"a", "-", "-5", "---x", "[b,c]", "", "-!"}));
}

TEST(LeerOrden, RefusesTheFirstMistakeOfALineInItsOrder) {
    struct Fila {
        std::vector<std::string> argumentos;
        std::string opcion, texto;
    };
    const Fila filas[] = {
        {{"--uno"}, "--uno", "falta su valor"},
        {{"a", "--uno="}, "--uno", "falta su valor"},
        {{"--uno", "1", "--uno=2"}, "--uno", "se da mas de una vez"},
        {{"--x=1"}, "--x", "no lleva valor"},
        {{"--zeta=3"}, "--zeta", "opcion desconocida"},
        {{"-z=3"}, "-z", "opcion desconocida"},
        {{"--uno", "1", "--"}, "--", "opcion desconocida"},
        // After "--" every argument is no option's.
        {{"a", "--", "--uno"}, "--", "opcion desconocida"},
        // A missing value, then a flag given a value or an option given twice in the table's
        // order, then the first unknown option.
        {{"--zeta", "--uno", "1", "--uno", "2", "--x=1", "--uno"}, "--uno", "falta su valor"},
        {{"--zeta", "--uno", "1", "--uno", "2", "--x=1"}, "--x", "no lleva valor"},
        {{"--zeta", "--b", "1", "--uno", "1", "--uno", "2"}, "--uno", "se da mas de una vez"},
        {{"--ayuda", "-q", "--zeta"}, "-q", "opcion desconocida"},
        // Then the command's rules before the table's, the table's, the values in the table's
        // order, and the command's rules of the whole order.
        {{"--mal", "m", "--a", "--b", "1", "malo"}, "LIBRE", "antes"},
        {{"--mal", "m", "--b", "1", "--a"}, "--b", "--a y --b no pueden darse a la vez"},
        {{"--con"}, "--con", "solo puede darse con --uno"},
        {{"--uno", "1", "--sin", "2"}, "--sin", "no puede darse con --uno, que lo dice todo"},
        {{"--mal", "m", "--uno", "tarde"}, "--mal", "no vale \"m\""},
        {{"--uno", "tarde"}, "", "despues"},
    };
    for (const Fila& f : filas) {
        auto r = leer(f.argumentos);
        ASSERT_TRUE(std::holds_alternative<ErrorDeUso>(r)) << f.texto;
        EXPECT_EQ(std::get<ErrorDeUso>(r).opcion, f.opcion) << f.texto;
        EXPECT_EQ(std::get<ErrorDeUso>(r).texto, f.texto) << f.opcion;
    }
}

TEST(LeerOrden, AnOptionThatEndsTheReadingTakesNothingElse) {
    const Prueba p = leida({"malo", "--uno", "tarde", "--a", "--b", "1", "--ayuda", "--mal", "m"});
    EXPECT_TRUE(p.ayuda);
    EXPECT_FALSE(p.uno || p.a || p.b || p.mal);
    EXPECT_TRUE(p.libres.empty());
}

TEST(LeerOrden, TheOptionsGivenAreToldByName) {
    auto d = orden::leer_argumentos(std::vector<orden::Firma>{{"--x"}, {"--uno", true}}, {"--uno", "1"});
    ASSERT_TRUE(std::holds_alternative<orden::Dados>(d));
    EXPECT_TRUE(std::get<orden::Dados>(d).dada("--uno"));
    EXPECT_FALSE(std::get<orden::Dados>(d).dada("--x"));
    EXPECT_THROW((void)std::get<orden::Dados>(d).dada("--nada"), std::logic_error);
}

}  // namespace
