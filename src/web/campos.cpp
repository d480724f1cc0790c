// The page's fields of the studies, made from the studies' records as the page is built: the
// select of a study (the one that finds n marked, so that the page leaves n out for it) and the
// fields of each study's values, which the page shows with their study alone. The page's build
// runs it under node and puts the markup it prints in the page.
#include <cstdio>
#include <string>
#include <string_view>

#include "estudios/fichas.h"

namespace {

// The text with &, <, > and " escaped for HTML.
std::string html(std::string_view texto) {
    std::string s;
    for (const char ch : texto) {
        switch (ch) {
            case '&':
                s += "&amp;";
                break;
            case '<':
                s += "&lt;";
                break;
            case '>':
                s += "&gt;";
                break;
            case '"':
                s += "&quot;";
                break;
            default:
                s += ch;
        }
    }
    return s;
}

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
        s += "          <option value=\"" + html(f.pagina) + "\"" + (f.busca_aisladores ? " data-sin-aisladores" : "") +
             (primero ? " selected" : "") + ">" + html(f.rotulo) + "</option>\n";
        primero = false;
    }
    s += "        </select>\n";
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.pagina.empty()) continue;
        for (const estudios::Parametro& p : f.parametros) {
            const estudios::Campo& c = p.campo;
            if (c.id.empty()) continue;
            const std::string estudio = " data-estudio=\"" + html(f.pagina) + "\"";
            s += "        <label for=\"" + html(c.id) + "\"" + estudio + ">" + html(c.rotulo) + " <small>" + html(c.nota) +
                 "</small></label>\n";
            s += "        <input id=\"" + html(c.id) + "\"" + estudio;
            if (!teclado(p.toma).empty()) s += " inputmode=\"" + std::string(teclado(p.toma)) + "\"";
            s += " autocomplete=\"off\"";
            if (!c.inicial.empty()) s += " value=\"" + html(c.inicial) + "\"";
            s += ">\n";
        }
    }
    std::fputs(s.c_str(), stdout);
    return 0;
}
