// The page's fields of the studies, made from the studies' records as the page is built: the
// select of a study (the one that finds n marked, so that the page leaves n out for it) and the
// fields of each study's values, which the page shows with their study alone. The page's build
// runs it under node and puts the markup it prints in the page.
#include <cstdio>
#include <string>
#include <string_view>

#include "estudios/fichas.h"
#include "formatos/escritores.h"

namespace {

using formatos::xml;

// The keyboard a phone shows for a value of the kind.
std::string_view teclado(estudios::Toma toma) {
    switch (toma) {
        case estudios::Toma::entero:
            return "numeric";
        case estudios::Toma::kv:
        case estudios::Toma::porcentaje:
            return "decimal";
        default:
            return "";
    }
}

}  // namespace

int main() {
    std::string s = "        <select id=\"estudio\">\n";
    bool primero = true;
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.pagina.empty()) continue;
        s += "          <option value=\"" + xml(f.pagina) + "\"" + (f.busca_aisladores ? " data-sin-aisladores" : "") +
             (primero ? " selected" : "") + ">" + xml(f.rotulo) + "</option>\n";
        primero = false;
    }
    s += "        </select>\n";
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.pagina.empty()) continue;
        for (const estudios::Parametro& p : f.parametros) {
            const estudios::Campo& c = p.campo;
            if (c.id.empty()) continue;
            const std::string estudio = " data-estudio=\"" + xml(f.pagina) + "\"";
            s += "        <label for=\"" + xml(c.id) + "\"" + estudio + ">" + xml(c.rotulo) + " <small>" + xml(c.nota) +
                 "</small></label>\n";
            s += "        <input id=\"" + xml(c.id) + "\"" + estudio;
            if (!teclado(p.toma).empty()) s += " inputmode=\"" + std::string(teclado(p.toma)) + "\"";
            s += " autocomplete=\"off\"";
            if (!c.inicial.empty()) s += " value=\"" + xml(c.inicial) + "\"";
            s += ">\n";
        }
    }
    std::fputs(s.c_str(), stdout);
    return 0;
}
