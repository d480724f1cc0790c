// The table of the options of plovek-campo against what is written from it: the options of the
// manual page in the table's order with their value names, and --help within its width.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plovek-campo/orden.h"

namespace {

std::string fuente(const std::string& nombre) {
    std::ifstream in(std::string(PLOVEK_SOURCE_DIR) + "/" + nombre, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tags of the OPTIONS section: the line after each .TP, ".BI \-\-name " VALUE"" or
// ".B \-\-name".
std::vector<std::string> del_manual() {
    const std::string texto = fuente("docs/plovek-campo.1");
    const std::size_t desde = texto.find("\n.SH OPTIONS\n"), hasta = texto.find("\n.SH ", desde + 1);
    std::istringstream in(texto.substr(desde, hasta - desde));
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) {
        if (l != ".TP" || !std::getline(in, l)) continue;
        for (std::size_t i; (i = l.find("\\-")) != std::string::npos;) l.erase(i, 1);
        for (std::size_t i; (i = l.find('"')) != std::string::npos;) l.erase(i, 1);
        std::istringstream palabras(l);
        std::string macro, nombre, valor;
        palabras >> macro >> nombre >> valor;
        v.push_back(nombre + (valor.empty() ? "" : " " + valor));
    }
    return v;
}

TEST(OpcionesDeCampo, TheManualPageDescribesTheOptionsOfTheTableInItsOrder) {
    std::vector<std::string> tabla;
    for (const plovek_campo::Opcion& op : plovek_campo::opciones()) {
        tabla.push_back(std::string(op.nombre) + (op.valor.empty() ? "" : " " + std::string(op.valor)));
    }
    EXPECT_EQ(del_manual(), tabla);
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
