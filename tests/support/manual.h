// What the tests of the commands' tables of options read from the source tree: a file whole,
// and the options a manual page describes.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace soporte {

// The file `nombre` of the source tree, whole.
inline std::string fuente(const std::string& nombre) {
    std::ifstream in(std::string(PLOVEK_SOURCE_DIR) + "/" + nombre, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tags of the OPTIONS section of the manual page `pagina`, as "--name VALUE" or "--name":
// the line after each .TP, ".BI \-\-name " VALUE"" or ".B \-\-name".
inline std::vector<std::string> opciones_del_manual(const std::string& pagina) {
    const std::string texto = fuente(pagina);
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

}  // namespace soporte
