// The examples of plovek-estudio's manual page and of the README, run as written from a folder
// that holds the shipped examples, as the installed documentation does: each must succeed
// without a word on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"

namespace {

using testing_support::TempDir;

std::string fuente(const std::string& nombre) {
    std::ifstream in(std::string(PLOVEK_SOURCE_DIR) + "/" + nombre, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> palabras(const std::string& linea) {
    std::istringstream in(linea);
    std::vector<std::string> v;
    for (std::string p; in >> p;) v.push_back(p);
    return v;
}

// The command lines of the manual's EXAMPLES, between .nf and .fi, with \- as -.
std::vector<std::string> del_manual() {
    const std::string texto = fuente("docs/plovek-estudio.1");
    const std::size_t desde = texto.find(".SH EXAMPLES\n.nf\n");
    const std::size_t hasta = texto.find("\n.fi\n", desde);
    if (desde == std::string::npos || hasta == std::string::npos) return {};
    std::istringstream in(texto.substr(desde + 17, hasta - desde - 17));
    std::vector<std::string> lineas;
    for (std::string l; std::getline(in, l);) {
        for (std::size_t i; (i = l.find("\\-")) != std::string::npos;) l.erase(i, 1);
        lineas.push_back(l);
    }
    return lineas;
}

// The README's lines that run build/plovek-estudio, with their continuation lines joined.
std::vector<std::string> del_readme() {
    std::istringstream in(fuente("README.md"));
    std::vector<std::string> lineas;
    for (std::string l; std::getline(in, l);) {
        if (!l.starts_with("build/plovek-estudio ")) continue;
        while (l.ends_with("\\")) {
            std::string siguiente;
            if (!std::getline(in, siguiente)) break;
            l = l.substr(0, l.size() - 1) + siguiente;
        }
        lineas.push_back(l.substr(std::string("build/").size()));
    }
    return lineas;
}

void ejecutar(const std::string& linea) {
    auto argumentos = palabras(linea);
    ASSERT_FALSE(argumentos.empty());
    ASSERT_EQ(argumentos.front(), "plovek-estudio") << linea;
    TempDir dir;
    std::filesystem::copy(std::string(PLOVEK_SOURCE_DIR) + "/examples", dir.file("examples"),
                          std::filesystem::copy_options::recursive);
    testing_support::ChildOptions opciones;
    opciones.executable = PLOVEK_ESTUDIO_EXE;
    opciones.arguments.assign(argumentos.begin() + 1, argumentos.end());
    const auto r = testing_support::run_child(dir, opciones);
    EXPECT_EQ(r.status, 0) << linea << "\n" << r.err;
    EXPECT_EQ(r.err, "") << linea;
    EXPECT_FALSE(r.out.empty()) << linea;
}

TEST(Manual, EveryExampleOfTheManualPageRunsAsWritten) {
    const auto lineas = del_manual();
    ASSERT_FALSE(lineas.empty()) << "the manual has no EXAMPLES";
    for (const std::string& linea : lineas) ejecutar(linea);
}

TEST(Manual, EveryExampleOfTheReadmeRunsAsWritten) {
    const auto lineas = del_readme();
    ASSERT_FALSE(lineas.empty()) << "the README runs no plovek-estudio";
    for (const std::string& linea : lineas) ejecutar(linea);
}

}  // namespace
