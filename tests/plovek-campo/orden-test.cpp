// The table of the options of plovek-campo against what is written from it: the options of the
// manual page in the table's order with their value names, and --help within its width.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plovek-campo/orden.h"
#include "support/manual.h"

namespace {

TEST(OpcionesDeCampo, TheManualPageDescribesTheOptionsOfTheTableInItsOrder) {
    std::vector<std::string> tabla;
    for (const plovek_campo::Opcion& op : plovek_campo::opciones()) {
        tabla.push_back(std::string(op.nombre) + (op.valor.empty() ? "" : " " + std::string(op.valor)));
    }
    EXPECT_EQ(soporte::opciones_del_manual("docs/plovek-campo.1"), tabla);
}

TEST(OpcionesDeCampo, TheHelpListsEveryOptionOnceWithinItsWidth) {
    std::istringstream in(plovek_campo::ayuda());
    std::vector<std::string> abiertas;
    for (std::string l; std::getline(in, l);) {
        EXPECT_LE(l.size(), 79u) << l;
        if (l.starts_with("  --")) abiertas.push_back(l.substr(2, l.find(' ', 2) - 2));
    }
    std::vector<std::string> nombres;
    for (const plovek_campo::Opcion& op : plovek_campo::opciones()) nombres.emplace_back(op.nombre);
    EXPECT_EQ(abiertas, nombres);
}

}  // namespace
