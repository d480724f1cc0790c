// The exact texts of a run as the tests expect them: console transcripts and results records.
#pragma once

#include <string>
#include <vector>

namespace e2e {

inline std::string pad(const std::string& s, std::size_t n = 36) {
    return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' ');
}

// Console pieces as standard output receives them: every record loses its first column and
// its line end waits for the next record, a read, or the stop.
inline const std::string banner =
    "\r\n\r\n\r\n\r\nSE EJECUTA EL PROGRAMA:\r\nPLOVEK" + std::string(67, ' ') + "\r\n" +
    std::string(61, '-') +
    "\r\nINDICAR EL ARCHIVO DE DATOS DE ENTRADA EVIDENCIANDO EL"
    "\r\nCAMINO Y EL DISKETTE SI NECESARIO,"
    "\r\nEJEMPLO => A:ENTRADA.DAT"
    "\r\n=>";
// The banner again after a blank answer: the pending line end of the prompt comes first.
inline const std::string banner_again = "\r\n" + banner;
inline const std::string results_prompt =
    "\r\n"
    "\r\nINDICAR EL ARCHIVO DE SALIDA CAMINO Y DISKETTE"
    "\r\nEJEMPLO => A:SALIDA.TXT, O LA IMPRESORA => PRN, O LA"
    "\r\nPANTALLA => CON, O ARCHIVO NULO => NUL"
    "\r\n=>";
inline const std::string menu =
    "\r\n"
    "\r\nFija el tipo de informe:"
    "\r\n   0 tabla con valores separados por punto y coma"
    "\r\n   1 texto encabezado solo en la primera hoja"
    "\r\n   2 texto encabezado en todas las hojas"
    "\r\n=>";
inline const std::string dots = "\r\n...";
// The refusals of a name answer that does not fit a name; the question follows again.
inline const std::string name_too_long = "\r\n  nombre demasiado largo: mas de 36 caracteres";
inline const std::string name_invalid = "\r\n  nombre no valido: contiene un caracter nulo";
inline const std::string dialog = banner + results_prompt + menu + dots;

inline std::string close_down(const std::string& fnin, const std::string& fnout) {
    return "\r\n...\r\nFIN DE LA EJECUCION DEL PROGRAMA\r\n     DATOS: " + pad(fnin) +
           "\r\nRESULTADOS: " + pad(fnout);
}
inline const std::string stop_text = "\r\nStop - Program terminated.\r\n";

// Results file records, each with its carriage-control blank and CR LF.
inline std::string records(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

inline std::string header(const std::string& ca_and_n) {
    return records({
        " CALCULO DE LA REPARTICION DEL POTENCIAL EN UNA PLOVEK DE AISALADORES",
        "    CA - CAPACITANCIA DE UN AISLADOR (SOLO)",
        "               N - NUMERO DE AISLADORES",
        ca_and_n,
        " ENTRE POTENCIAL CERO Y POTENCIAL 100% HAY N - 1 PUNTOS EN TENSION",
        " CUYO POTENCIAL SE QUIERE DETERMINAR, CADA PUNTO, INTERMEDIO TIENE",
        " CAPACITANCIAS CA HACIA LOS PUNTOS ANTERIOR Y SIGUIENTE, CADA PUNTO",
        " ADEMAS TIENE CAPACITANCIAS A TIERRA Y AL CONDUCTOR",
        "    CT - CAPACITANCIAS A TIERRA",
        "              CC - AL CONDUCTOR",
    });
}

inline std::string heading(const std::string& count) {
    return records({
        " A CONTINUACION PARA CADA NODO DESDE EL 1 AL " + count + " SE INDICA LA POSICION",
        " Y LA TENSION EN PU DEL NODO, LOS DOS NODOS SUCESIVOS Y LA TENSION",
        " ENTRE ELLOS",
    });
}

// The worked case: three insulators, earth capacitances only.
inline const std::string worked_data =
    "* three insulators, earth capacitances only\n1.0 3.0\n1.0 0.0\n1.0 0.0\n";
inline const std::string worked_results =
    header("    1.00000   3.00000") + records({"    1.00000    .00000", "    1.00000    .00000"}) +
    heading(" 3") +
    records({
        "          1   .125000         0    1   .125000",
        "          2   .375000         1    2   .250000",
        "          3  1.000000         2    3   .625000",
    });

}  // namespace e2e
