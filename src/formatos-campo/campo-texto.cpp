// The text report of a field solve: tables of fixed columns, numbers with fixed decimals.
#include "formatos-campo/campo-texto.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "formatos-campo/axisimetrica.h"
#include "formatos-campo/campo-caso.h"
#include "formatos-campo/campo-corona.h"
#include "formatos/escritores.h"

namespace formatos {

// The sign goes only when every character left is a minus, a zero or a point, so rounding decides:
// -0.0004 with 3 decimals prints as "-0.000" and becomes "0.000", while -0.0006 stays "-0.001".
std::string fijo(double x, int decimales) {
    std::string s = fmt::format("{:.{}f}", x, decimales);
    if (s.starts_with('-') && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

namespace {


// The text's length varies with the coordinates, so a table that puts it before another column has
// to measure it first, as partes does.
std::string donde(const campo::Punto& p) { return fijo(p[0], 1) + ", " + fijo(p[1], 1) + ", " + fijo(p[2], 1); }

// The value starts at column 28; a longer label is not cut but pushes its value to the right. An
// empty label gives a continuation line under the previous value.
void fila(std::string& s, std::string_view rotulo, const std::string& valor) {
    s += fmt::format("{:<28}{}\n", rotulo, valor);
}

std::string de_la_malla(const campo::DatosMalla& m) {
    // Only a factor of exactly 1 counts as unrefined; 1.5 adds " refinada x1.5".
    const std::string refinada = m.refinamiento == 1 ? "" : fmt::format(" refinada x{:.3g}", m.refinamiento);
    return fmt::format("{}{}, orden {}: {} nodos, {} elementos", campo::nombre_de_malla(m.finura), refinada, m.orden, m.nodos,
                       m.elementos);
}

// The row of the estimated error, when the solve made one.
void error_estimado(std::string& s, const campo::Resultado& r) {
    if (!r.error_estimado) return;
    const campo::ErrorEstimado& e = *r.error_estimado;
    std::string valor = "capacidades " + fijo(e.capacidades_pct, 3) + " %";
    if (e.reparto_puntos) valor += ", reparto " + fijo(*e.reparto_puntos, 3) + " puntos";
    valor += ", campos " + fijo(e.campo_pct, 2) + " %" + (e.alcanzado ? "" : ", sin alcanzar el pedido");
    fila(s, "Error estimado:", valor);
    fila(s, "", "(" + e.metodo + ")");
}

// The largest fields of the named parts, on the air side and inside the dielectric each touches.
void partes(std::string& s, const campo::Resultado& r) {
    // The starting widths are the lengths of the headings "parte", "conductor" and "donde x, y, z
    // (mm)", so a column is never narrower than its heading. The dielectric's position is not
    // measured because it comes last and needs no padding.
    std::size_t ancho = 5, ancho_c = 9, ancho_d = 18;
    for (const campo::Parte& p : r.partes) {
        ancho = std::max(ancho, p.nombre.size());
        ancho_c = std::max(ancho_c, p.conductor.size());
        ancho_d = std::max(ancho_d, donde(p.maximo.donde).size());
    }
    // Each "{:<{}}" takes two arguments, the text and then its width, so they must stay in pairs.
    // The rows below repeat these widths and must change together with the heading.
    s += fmt::format(" {:<{}}  {:<{}}  {:>15}  {:<{}}  {:>15}  {}\n", "parte", ancho, "conductor", ancho_c, "aire kV/cm",
                     "donde x, y, z (mm)", ancho_d, "dielectrico", "donde x, y, z (mm)");
    for (const campo::Parte& p : r.partes) {
        const std::string aire = fmt::format(" {:<{}}  {:<{}}  {:>15}  ", p.nombre, ancho, p.conductor, ancho_c, fijo(p.maximo.kv_cm, 4));
        // A part that touches no dielectric ends its row at the air position, unpadded, leaving no
        // trailing blanks.
        if (p.dielectrico)
            s += aire + fmt::format("{:<{}}  {:>15}  {}\n", donde(p.maximo.donde), ancho_d, fijo(p.dielectrico->kv_cm, 4),
                                    donde(p.dielectrico->donde));
        else s += aire + donde(p.maximo.donde) + "\n";
    }
}

// One index i runs over the conductors' names, the Maxwell rows, potentials, charges and largest
// fields of `r`, and over escena.conductores, so all of them must be in the same order.
std::string de_escena(const Resolucion& resolucion, const campo::Escena& escena, const campo::Resultado& r) {
    const Geometria& g = resolucion.geometria;
    std::string s;
    fila(s, "Escena:", g.titulo);
    fila(s, "Conductores:", fmt::format("{}, y tierra: la frontera, a 0 kV", r.conductores.size()));
    fila(s, "Malla:", de_la_malla(r.malla));
    error_estimado(s, r);
    s += "\nCapacitancias de Maxwell (pF):\n";
    // Starts at the length of "conductor", the heading of the second table; both tables share this
    // width.
    std::size_t ancho = 9;
    for (const std::string& c : r.conductores) ancho = std::max(ancho, c.size());
    s += fmt::format(" {:<{}}", "", ancho);
    for (const std::string& c : r.conductores) s += fmt::format("  {:>14}", c);
    s += "\n";
    for (std::size_t i = 0; i < r.conductores.size(); ++i) {
        s += fmt::format(" {:<{}}", r.conductores[i], ancho);
        for (double c : r.maxwell_pF[i]) s += fmt::format("  {:>14}", fijo(c, 4));
        s += "\n";
    }
    s += "\nPotenciales y campos a la cresta; el campo, en el aire:\n";
    // The name column is two wider than `ancho` because each row puts a two-character mark, " *"
    // or blanks, after the name: with names of up to 9 characters, heading and rows both take 11.
    s += fmt::format(" {:<{}}  {:>14}  {:>14}  {:>15}  {}\n", "conductor", ancho + 2, "potencial kV", "carga nC",
                     "campo max kV/cm", "donde x, y, z (mm)");
    bool flotantes = false;
    for (std::size_t i = 0; i < r.conductores.size(); ++i) {
        // A conductor without a prescribed potential in the scene is floating; the potential
        // printed for it is the one in the result.
        const bool flotante = !escena.conductores[i].potencial_kv;
        flotantes = flotantes || flotante;
        s += fmt::format(" {:<{}}{}  {:>14}  {:>14}  {:>15}  {}\n", r.conductores[i], ancho, flotante ? " *" : "  ",
                         fijo(r.potencial_kv[i], 6), fijo(r.carga_nC[i], 6), fijo(r.campo_max[i].kv_cm, 4),
                         donde(r.campo_max[i].donde));
    }
    if (flotantes) s += "* flotante: su carga neta es 0, y su potencial el que la anula\n";
    // Without named parts a scene's report ends here, with neither the table of parts nor the
    // corona text; a string's report adds both unconditionally.
    if (!r.partes.empty()) {
        s += "\n";
        partes(s, r);
        s += texto_de_corona(resolucion, corona_de(resolucion));
    }
    return s;
}

std::string de_cadena(const Resolucion& resolucion, const campo::CadenaDeDiscos& discos, const campo::ResultadoCadena& rc) {
    const Geometria& g = resolucion.geometria;
    std::string s;
    texto(s, reparto_directo(g, rc), nullptr);
    const int n = rc.aisladores();
    s += "\n";
    fila(s, "Malla:", de_la_malla(rc.campo.malla));
    error_estimado(s, rc.campo);
    if (const auto omision = omision_de(g)) s += texto_de_omision(*omision);

    s += "\nRed de capacitancias parciales (pF; el nudo 0 es tierra, el nudo " + std::to_string(n) + " la linea):\n";
    s += "   nudos              pF\n";
    for (const cadena::Acoplamiento& a : rc.acoplamientos) {
        // The pair is formatted first so that "0-3" is padded as one text.
        s += fmt::format(" {:>7}  {:>14}\n", fmt::format("{}-{}", a.i, a.j), fijo(a.valor, 6));
    }

    s += "\nEscalera de vecinos (pF) y su reparto frente al del campo:\n";
    s += " aislador  nodos            C        CT(k)        CC(k)  escalera pu   campo pu\n";
    int peor = 1;
    // Below any absolute difference, so the first insulator is taken even when its difference is
    // 0. The strict comparison in the loop keeps the lowest number on a tie: 0.01, 0.03, 0.03
    // gives insulator 2.
    double mayor = -1;
    const cadena::Caso& escalera = rc.escalera;
    const std::vector<double>& directa = rc.reparto.tension;
    const std::vector<double>& de_escalera = rc.reparto_escalera.tension;
    for (int k = 1; k <= n; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        // Insulator k lies between nodes k-1 and k, and its values sit at index k-1. CT and CC
        // belong to the nodes below the line, so the last row leaves both blank and does not read
        // them: with n = 3, C is read at 0 to 2 but CT and CC only at 0 and 1.
        const std::string ct = k < n ? fijo(escalera.CT[i], 6) : "", cc = k < n ? fijo(escalera.CC[i], 6) : "";
        s += fmt::format(" {:>8}  {:>5}  {:>11}  {:>11}  {:>11}  {:>11}  {:>9}\n", k, fmt::format("{}-{}", k - 1, k),
                         fijo(escalera.C[i], 6), ct, cc, fijo(de_escalera[i], 6), fijo(directa[i], 6));
        const double d = std::abs(de_escalera[i] - directa[i]);
        if (d > mayor) {
            mayor = d;
            peor = k;
        }
    }
    s += "(CT(k) y CC(k) son los del nudo k, bajo el aislador k + 1)\n";
    // The size of the deviation comes from the result; the loop above only finds which insulator
    // has it.
    fila(s, "Desviacion de la escalera:", fmt::format("{} puntos, la mayor, en el aislador {}", fijo(rc.desviacion_puntos, 2), peor));

    // The factor, the root of 2, turns the tension into its crest value: 100 kV is shown as
    // 141.421 kV.
    const double kv = discos.tension_del_campo_kv();
    s += fmt::format(
        "\nCampo maximo en la superficie, a la cresta ({} kV x raiz de 2 = {} kV): en el aire, y dentro del dielectrico "
        "que toca:\n",
        fijo(kv, 3), fijo(kv * std::sqrt(2.0), 3));
    partes(s, rc.campo);
    s += texto_de_corona(resolucion, corona_de(resolucion));
    return s;
}

}  // namespace

// The presence of a string's result picks the report, and std::get then requires the matching
// model: a string result with a scene as its model, or the reverse, throws
// std::bad_variant_access.
std::string texto_de_campo(const Resolucion& resolucion) {
    const Geometria& g = resolucion.geometria;
    if (resolucion.de_cadena) return de_cadena(resolucion, std::get<campo::CadenaDeDiscos>(g.modelo), *resolucion.de_cadena);
    return de_escena(resolucion, std::get<campo::Escena>(g.modelo), resolucion.campo);
}

}  // namespace formatos
