// The table of the options of plovek-estudio against what is written from it: --help, the
// options of the manual page in the table's order with its value names, the README's copy of
// --help, and the options the keys of a case name.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "estudio/orden.h"
#include "support/manual.h"
#include "formatos/descripcion.h"

namespace {

// "--name VALUE" of every option, or "--name" of a flag.
std::vector<std::string> de_la_tabla() {
    std::vector<std::string> v;
    for (const estudio::Opcion& op : estudio::opciones()) {
        v.push_back(std::string(op.nombre) + (op.valor.empty() ? "" : " " + std::string(op.valor)));
    }
    return v;
}

TEST(Opciones, TheManualPageDescribesTheOptionsOfTheTableInItsOrder) {
    EXPECT_EQ(soporte::opciones_del_manual("docs/plovek-estudio.1"), de_la_tabla());
}

TEST(Opciones, TheReadmeShowsTheHelpAsTheCommandGivesIt) {
    const std::string readme = soporte::fuente("README.md");
    const std::size_t aviso = readme.find("as `plovek-estudio --help` lists them");
    ASSERT_NE(aviso, std::string::npos);
    const std::size_t desde = readme.find("```\n", aviso) + 4, hasta = readme.find("```\n", desde);
    EXPECT_EQ(readme.substr(desde, hasta - desde), estudio::ayuda());
}

// Every option opens one line of --help, and the text fills at most 79 columns.
TEST(Opciones, TheHelpListsEveryOptionOnceWithinItsWidth) {
    const std::string ayuda = estudio::ayuda();
    std::istringstream in(ayuda);
    std::vector<std::string> abiertas;
    for (std::string l; std::getline(in, l);) {
        EXPECT_LE(l.size(), 79u) << l;
        if (l.starts_with("  --")) abiertas.push_back(l.substr(2, l.find(' ', 2) - 2));
    }
    std::vector<std::string> nombres;
    for (const estudio::Opcion& op : estudio::opciones()) nombres.emplace_back(op.nombre);
    EXPECT_EQ(abiertas, nombres);
}

// The keys of a case name the option that gives each: an option of the table, whose value
// goes to the case (the tension's options override a case's own).
TEST(Opciones, EveryKeyOfACaseNamesAnOptionOfTheTable) {
    for (const formatos::Clave& clave : formatos::claves) {
        if (clave.opcion.empty()) continue;
        const auto tabla = estudio::opciones();
        const auto op = std::find_if(tabla.begin(), tabla.end(),
                                     [&](const estudio::Opcion& o) { return o.nombre == clave.opcion; });
        ASSERT_NE(op, tabla.end()) << clave.nombre << " " << clave.opcion;
        EXPECT_TRUE(op->seccion == estudio::Seccion::caso || op->seccion == estudio::Seccion::fuga ||
                    op->seccion == estudio::Seccion::tension)
            << clave.opcion;
        EXPECT_FALSE(op->valor.empty()) << clave.opcion;
    }
}

}  // namespace
