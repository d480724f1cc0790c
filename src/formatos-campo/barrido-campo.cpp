// The rows of a sweep of a geometry and their writers.
#include "formatos-campo/barrido-campo.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include <fmt/format.h>

#include "cadena/analisis.h"
#include "cadena/fallado.h"
#include "formatos-campo/axisimetrica.h"
#include "formatos-campo/campo-corona.h"
#include "formatos-campo/campo-texto.h"
#include "formatos-campo/campo-json.h"
#include "formatos/escritores.h"
#include "formatos/numeros.h"

namespace formatos {
namespace {

// Condenses each solved point of a sweep into a row and writes the rows as JSON lines, CSV, a text
// table and an SVG chart. A row's values stand in the order of the sweep's keys, so both must come
// from the same sweep. The ok flag decides what the writers read: a failed row gives its values
// and, in JSON and text, its reason. json_de_fila and fila_de_json mirror each other, so a change
// of keys in one needs the same change in the other. The text header and its rows share the key
// widths computed here.
std::size_t ancho_de(const std::string& clave) { return std::max<std::size_t>(clave.size(), 8); }

// The largest share of a healthy insulator with each one failed in turn, from the network.
std::optional<double> fallado_peor(const cadena::Caso& red) {
    const cadena::Caso en_faradios = cadena::en_faradios(red);
    const int n = red.aisladores();
    // With a single insulator failed no healthy one would be left to measure, so there is no value
    // rather than a zero.
    if (n < 2) return std::nullopt;
    double peor = 0;
    for (int k = 1; k <= n; ++k) {
        // Insulators count from 1 while `tension` is indexed from 0, hence the i - 1 below.
        const int fallados[] = {k};
        const cadena::Solucion s = cadena::resolver_con_fallados(en_faradios, fallados);
        // The failed one is skipped. For n = 3 six shares are compared: 2 and 3 with 1 failed, 1
        // and 3 with 2 failed, 1 and 2 with 3 failed.
        for (int i = 1; i <= n; ++i)
            if (i != k) peor = std::max(peor, s.tension[i - 1]);
    }
    return peor;
}

// One pass into a new string, so the ampersands it inserts are not escaped again. The apostrophe
// stays as it is: the result suits element text and double-quoted attributes, not single-quoted
// ones.
std::string escapado_xml(const std::string& t) {
    std::string s;
    for (char c : t) {
        if (c == '<') s += "&lt;";
        else if (c == '>') s += "&gt;";
        else if (c == '&') s += "&amp;";
        else if (c == '"') s += "&quot;";
        else s += c;
    }
    return s;
}

}  // namespace

FilaDeBarrido fila_de(const Resolucion& r, std::vector<double> valores) {
    FilaDeBarrido f;
    f.valores = std::move(valores);
    f.ok = true;
    // Starts empty and is handed to json_de_partes, so the test for "corona" must come after that
    // call.
    ObjetoJson de_corona;
    f.json["partes"] = json_de_partes(r, de_corona);
    if (de_corona.contains("corona")) {
        f.json["corona"] = de_corona["corona"];
        const ObjetoJson& m = de_corona["corona"];
        // A missing or null margin leaves the optional empty, which the writers show as null or a
        // blank and not as a margin of 0.
        if (m.contains("margen_min") && m["margen_min"].is_number()) f.margen_min = m["margen_min"].get<double>();
    }
    if (const auto omision = omision_de(r.geometria)) json_de_omision(*omision, f.json);
    f.error = r.campo.error_estimado;
    // Null when the geometry has no string result; the string's fields then stay unset and
    // de_cadena tells the writers to leave them blank.
    if (const campo::ResultadoCadena* rc = r.de_cadena) {
        f.de_cadena = true;
        const cadena::Analisis a = cadena::analizar(rc->reparto);
        f.aislador = a.mas_solicitado.aislador;
        f.tension_pu_max = a.mas_solicitado.tension_pu;
        f.tension_pu_linea = rc->reparto.tension.back();
        f.eficiencia = a.eficiencia;
        // Solves the network once more per insulator, on the capacitances already found, without
        // another field solution.
        f.fallado_peor = fallado_peor(rc->red);
    }
    return f;
}

// Does not assign ok, so the row's state rests on that field's default; fila_de has to set it to
// true.
FilaDeBarrido fila_fallida(std::vector<double> valores, std::string motivo) {
    FilaDeBarrido f;
    f.valores = std::move(valores);
    f.motivo = std::move(motivo);
    return f;
}

// Gives none for a line that does not fit: at() throws on a missing key and get() on a wrong type,
// and the catch below turns either into nullopt. Only JSON exceptions are caught.
std::optional<FilaDeBarrido> fila_de_json(std::span<const std::string> claves, const ObjetoJson& o) {
    try {
        FilaDeBarrido f;
        // Looked up by name, so the values follow the order of `claves` whatever the order in the
        // line. Extra keys in "punto" are ignored, a missing one rejects the row.
        for (const std::string& c : claves) f.valores.push_back(o.at("punto").at(c).get<double>());
        f.ok = o.at("estado") == "ok";
        if (!f.ok) {
            f.motivo = o.at("motivo").get<std::string>();
            return f;
        }
        // The presence of this key marks a row of a string; json_de_fila writes the other three
        // string values along with it, so here they are required. The const operator[] does not
        // check for the key, hence contains() first.
        if (o.contains("mas_solicitado")) {
            f.de_cadena = true;
            f.aislador = o["mas_solicitado"].at("aislador").get<int>();
            f.tension_pu_max = o["mas_solicitado"].at("tension_pu").get<double>();
            f.tension_pu_linea = o.at("tension_pu_linea").get<double>();
            f.eficiencia = o.at("eficiencia").get<double>();
            // Null means no value, but the key itself must be there.
            if (o.at("fallado_peor").is_number()) f.fallado_peor = o["fallado_peor"].get<double>();
        }
        if (o.at("margen_min").is_number()) f.margen_min = o["margen_min"].get<double>();
        if (o.contains("error_estimado")) {
            const ObjetoJson& e = o["error_estimado"];
            campo::ErrorEstimado error;
            error.capacidades_pct = e.at("capacidades_pct").get<double>();
            if (e.contains("reparto_puntos")) error.reparto_puntos = e["reparto_puntos"].get<double>();
            error.campo_pct = e.at("campo_pct").get<double>();
            error.metodo = e.at("metodo").get<std::string>();
            error.alcanzado = e.at("alcanzado").get<bool>();
            f.error = error;
        }
        // Carried over as raw JSON, so that json_de_fila can write the row again without the
        // resolution it came from.
        for (const char* clave : {"partes", "corona", "axisimetrica"})
            if (o.contains(clave)) f.json[clave] = o[clave];
        return f;
    } catch (const ObjetoJson::exception&) {
        return std::nullopt;
    }
}

std::string json_de_fila(std::span<const std::string> claves, const FilaDeBarrido& f) {
    ObjetoJson o = ObjetoJson::object();
    ObjetoJson punto = ObjetoJson::object();
    // Needs at least as many values as keys.
    for (std::size_t e = 0; e < claves.size(); ++e) punto[claves[e]] = f.valores[e];
    o["punto"] = punto;
    o["estado"] = f.ok ? "ok" : "fallo";
    if (!f.ok) {
        o["motivo"] = f.motivo;
        return linea_json(o);
    }
    if (f.de_cadena) {
        o["mas_solicitado"] = ObjetoJson{{"aislador", f.aislador}, {"tension_pu", f.tension_pu_max}};
        o["tension_pu_linea"] = f.tension_pu_linea;
        o["eficiencia"] = f.eficiencia;
        // Written as null when there is no value, since fila_de_json requires the key. The same
        // holds for margen_min below.
        o["fallado_peor"] = f.fallado_peor ? ObjetoJson(*f.fallado_peor) : ObjetoJson();
    }
    for (const char* clave : {"partes", "corona"})
        if (f.json.contains(clave)) o[clave] = f.json[clave];
    o["margen_min"] = f.margen_min ? ObjetoJson(*f.margen_min) : ObjetoJson();
    if (f.error) o["error_estimado"] = json_de_error(*f.error);
    if (f.json.contains("axisimetrica")) o["axisimetrica"] = f.json["axisimetrica"];
    return linea_json(o);
}

std::string csv_cabecera_de_barrido(std::span<const std::string> claves) {
    std::string s;
    for (const std::string& c : claves) s += campo_csv(c) + ";";
    // Eight fixed columns follow the keys; csv_de_fila must write as many fields in this order.
    return s + "estado;aislador_mas_solicitado;tension_pu_max;tension_pu_linea;eficiencia;fallado_peor;margen_min;error_capacidades_pct\n";
}

std::string csv_de_fila(const FilaDeBarrido& f) {
    std::string s;
    auto out = std::back_inserter(s);
    // The plain format gives the shortest decimal that reads back as the same double, so 0.1 stays
    // 0.1.
    for (double v : f.valores) fmt::format_to(out, "{};", v);
    s += f.ok ? "ok" : "fallo";
    // Both branches write five separators, which keeps the later columns in place. A failed row at
    // 1.5 comes out as 1.5;fallo;;;;;;; with its seven separators after the state, and its reason
    // is not in the CSV.
    if (f.ok && f.de_cadena) fmt::format_to(out, ";{};{};{};{};", f.aislador, f.tension_pu_max, f.tension_pu_linea, f.eficiencia);
    else s += ";;;;;";
    if (f.fallado_peor) fmt::format_to(out, "{}", *f.fallado_peor);
    s += ";";
    if (f.margen_min) fmt::format_to(out, "{}", *f.margen_min);
    s += ";";
    if (f.error) fmt::format_to(out, "{}", f.error->capacidades_pct);
    return s + "\n";
}

std::string texto_cabecera_de_barrido(const Geometria& g, std::span<const std::string> claves, std::size_t puntos) {
    std::string nombres;
    for (const std::string& c : claves) nombres += (nombres.empty() ? "" : ", ") + c;
    std::string s = fmt::format("{:<28}{}\n", "Barrido:", g.titulo);
    s += fmt::format("{:<28}{} ({} {})\n", "Claves:", nombres, puntos, puntos == 1 ? "punto" : "puntos");
    s += "\n";
    for (const std::string& c : claves) s += fmt::format(" {:>{}}", c, ancho_de(c));
    // These widths repeat those of texto_de_fila. The four spaces before the last column stand for
    // the two characters of the margin's mark plus the usual gap of two.
    s += fmt::format("  {:<6}  {:>8}  {:>9}  {:>8}  {:>10}  {:>9}  {:>10}    {:>9}\n", "estado", "aislador", "reparto %", "linea %",
                     "eficiencia", "fallado %", "margen min", "error %");
    return s;
}

std::string texto_de_fila(std::span<const std::string> claves, const FilaDeBarrido& f, double margen) {
    std::string s;
    for (std::size_t e = 0; e < claves.size(); ++e) s += fmt::format(" {:>{}}", corto(f.valores[e]), ancho_de(claves[e]));
    // The reason takes the place of the remaining columns and is not cut to their width.
    if (!f.ok) return s + "  fallo   " + f.motivo + "\n";
    const auto pct = [](double x) { return fijo(100 * x, 3); };
    // Strictly below: a margin equal to the one asked for gets no mark, nor does a row without a
    // margin. texto_final_de_barrido repeats this test to decide on its footnote, so both must
    // change together.
    const bool bajo = f.margen_min && *f.margen_min < margen;
    s += fmt::format("  {:<6}  {:>8}  {:>9}  {:>8}  {:>10}  {:>9}  {:>10}{}  {:>9}", "ok", f.de_cadena ? std::to_string(f.aislador) : "",
                     f.de_cadena ? pct(f.tension_pu_max) : "", f.de_cadena ? pct(f.tension_pu_linea) : "",
                     f.de_cadena ? pct(f.eficiencia) : "", f.fallado_peor ? pct(*f.fallado_peor) : "",
                     f.margen_min ? fijo(*f.margen_min, 3) : "", bajo ? " *" : "  ", f.error ? fijo(f.error->capacidades_pct, 3) : "");
    return s + "\n";
}

std::string texto_final_de_barrido(const Geometria& g, std::span<const FilaDeBarrido> filas, double margen) {
    std::string s;
    const bool marcadas =
        std::any_of(filas.begin(), filas.end(), [margen](const FilaDeBarrido& f) { return f.margen_min && *f.margen_min < margen; });
    if (marcadas) s += "* margen de corona menor que " + fijo(margen, 3) + "\n";
    s += "(reparto, linea y fallado: % de la tension de la cadena; fallado: el mayor con un aislador cualquiera en corto; "
         "error: de las capacidades)\n";
    // Taken from the geometry, not from the rows, so the note appears once even if every point
    // failed.
    if (const auto omision = omision_de(g)) s += "\n" + texto_de_omision(*omision);
    return s;
}

std::string svg_de_barrido(const Geometria& g, std::span<const std::string> claves, std::span<const FilaDeBarrido> filas, double margen) {
    constexpr double ancho = 760, alto = 600, izquierda = 70, derecha = 200, arriba = 50, hueco = 60;
    // (600 - 50 - 60 - 50) / 2 = 220 for each panel. The lower one ends at 550, and the last 50
    // hold its tick labels and the key's name.
    const double panel = (alto - arriba - hueco - 50) / 2;
    // The last key is the x axis, so at least one key is needed: with none this unsigned
    // subtraction would wrap round.
    const std::size_t x_eje = claves.size() - 1;
    // The series: the rows of each combination of the other keys, in order of first appearance.
    std::vector<std::vector<double>> combinaciones;
    // Parallel to `combinaciones`, index by index. The pointers refer to the caller's rows, which
    // are not copied.
    std::vector<std::vector<const FilaDeBarrido*>> series;
    for (const FilaDeBarrido& f : filas) {
        // All values but the last identify the series. Rows (1, 10), (1, 20) and (2, 10) give one
        // series for 1 with two points and one for 2 with a single point; with one key this is
        // empty and all rows share a series.
        const std::vector<double> otras(f.valores.begin(), f.valores.begin() + static_cast<std::ptrdiff_t>(x_eje));
        auto it = std::find(combinaciones.begin(), combinaciones.end(), otras);
        if (it == combinaciones.end()) {
            combinaciones.push_back(otras);
            series.emplace_back();
            it = combinaciones.end() - 1;
        }
        series[static_cast<std::size_t>(it - combinaciones.begin())].push_back(&f);
    }
    double x0 = INFINITY, x1 = -INFINITY, r0 = INFINITY, r1 = -INFINITY, m0 = INFINITY, m1 = -INFINITY;
    for (const FilaDeBarrido& f : filas) {
        x0 = std::min(x0, f.valores[x_eje]);
        x1 = std::max(x1, f.valores[x_eje]);
        // Failed rows have already widened the x range above, but they add nothing to the vertical
        // ones.
        if (!f.ok) continue;
        if (f.de_cadena) {
            r0 = std::min(r0, 100 * f.tension_pu_max);
            // The top comes from the dashed curve where there is one, which relies on that curve
            // not lying below the solid one.
            r1 = std::max(r1, 100 * f.fallado_peor.value_or(f.tension_pu_max));
        }
        if (f.margen_min) {
            m0 = std::min(m0, *f.margen_min);
            m1 = std::max(m1, *f.margen_min);
        }
    }
    // Including the margin asked for keeps its dashed line inside the panel, even when no row has
    // a margin.
    m0 = std::min(m0, margen);
    m1 = std::max(m1, margen);
    // Makes a range that px and py can divide by. Without data it becomes 0 to 1; a flat one is
    // widened, then 5 % is added at each end. A flat 20 goes to 19 and 21, then to 18.9 and 21.1.
    const auto abierto = [](double& a, double& b) {
        if (!std::isfinite(a) || !std::isfinite(b)) a = 0, b = 1;
        if (b - a < 1e-9 * std::max(1.0, std::abs(a))) {
            a -= 0.5 * std::max(1.0, std::abs(a)) * 0.1;
            b += 0.5 * std::max(1.0, std::abs(b)) * 0.1;
        }
        const double holgura = 0.05 * (b - a);
        a -= holgura;
        b += holgura;
    };
    abierto(x0, x1);
    abierto(r0, r1);
    abierto(m0, m1);
    const double ancho_panel = ancho - izquierda - derecha;
    // Captures x0 and x1 by reference and is meant for the opened range, so abierto has to run
    // first.
    const auto px = [&](double x) { return izquierda + (x - x0) / (x1 - x0) * ancho_panel; };
    // SVG's y grows downwards: the low end a falls on the panel's bottom edge and b on its top.
    const auto py = [&](double y, double a, double b, double techo) { return techo + panel - (y - a) / (b - a) * panel; };
    const double techo_r = arriba, techo_m = arriba + panel + hueco;
    static constexpr const char* colores[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#e377c2", "#17becf"};

    std::string s = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" font-family=\"sans-serif\" "
        "font-size=\"12\">\n<rect width=\"{0}\" height=\"{1}\" fill=\"white\"/>\n",
        ancho, alto);
    s += fmt::format("<text x=\"{}\" y=\"24\" font-size=\"15\">{}</text>\n", izquierda, escapado_xml(g.titulo));
    // The two panels, their axes and ticks.
    const auto marco = [&](double techo, double a, double b, const std::string& rotulo) {
        s += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" stroke=\"#444\"/>\n", izquierda, techo,
                         ancho_panel, panel);
        // Five ticks at equal fifths of the way, ends included; their values follow from the
        // opened range and are not rounded to neat steps.
        for (int k = 0; k <= 4; ++k) {
            const double y = a + (b - a) * k / 4;
            s += fmt::format("<text x=\"{}\" y=\"{:.1f}\" text-anchor=\"end\">{}</text>\n", izquierda - 6, py(y, a, b, techo) + 4,
                             fmt::format("{:.3g}", y));
        }
        s += fmt::format("<text x=\"14\" y=\"{:.1f}\" transform=\"rotate(-90 14 {:.1f})\" text-anchor=\"middle\">{}</text>\n",
                         techo + panel / 2, techo + panel / 2, rotulo);
        for (int k = 0; k <= 4; ++k) {
            const double x = x0 + (x1 - x0) * k / 4;
            s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n", px(x), techo + panel + 16,
                             fmt::format("{:.4g}", x));
        }
    };
    marco(techo_r, r0, r1, "reparto (%)");
    marco(techo_m, m0, m1, "margen de corona");
    s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n", izquierda + ancho_panel / 2,
                     techo_m + panel + 34, escapado_xml(claves[x_eje]));
    // The margin asked for.
    s += fmt::format("<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\" stroke=\"#000\" stroke-dasharray=\"6 4\"/>\n", izquierda,
                     py(margen, m0, m1, techo_m), izquierda + ancho_panel, py(margen, m0, m1, techo_m));
    s += fmt::format("<text x=\"{}\" y=\"{:.1f}\">margen {}</text>\n", izquierda + ancho_panel + 6, py(margen, m0, m1, techo_m) + 4,
                     corto(margen));
    // A line per series, broken where a point failed: the share solid, with one insulator
    // failed dashed, the margin solid.
    const auto linea = [&](const std::vector<const FilaDeBarrido*>& serie, auto valor, double a, double b, double techo, const char* color,
                           bool rayada) {
        std::string puntos;
        const auto cerrar = [&] {
            // A space separates points, so finding one means there are at least two. A lone point
            // gets no line but still shows by its circle.
            if (puntos.find(' ') != std::string::npos)
                s += fmt::format("<polyline fill=\"none\" stroke=\"{}\" stroke-width=\"1.6\"{} points=\"{}\"/>\n", color,
                                 rayada ? " stroke-dasharray=\"4 3\"" : "", puntos);
            puntos.clear();
        };
        for (const FilaDeBarrido* f : serie) {
            const std::optional<double> y = valor(*f);
            if (!y) {
                // Closes the stretch so far, so that no line is drawn across the missing point.
                cerrar();
                continue;
            }
            const double x = px(f->valores[x_eje]), yy = py(*y, a, b, techo);
            s += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"2.5\" fill=\"{}\"/>\n", x, yy, color);
            puntos += fmt::format("{}{:.1f},{:.1f}", puntos.empty() ? "" : " ", x, yy);
        }
        // The last stretch has no gap after it to close it.
        cerrar();
    };
    for (std::size_t k = 0; k < series.size(); ++k) {
        // The eight colours repeat: series 8 takes that of series 0.
        const char* color = colores[k % std::size(colores)];
        linea(
            series[k], [](const FilaDeBarrido& f) { return f.ok && f.de_cadena ? std::optional(100 * f.tension_pu_max) : std::nullopt; },
            r0, r1, techo_r, color, false);
        linea(
            series[k], [](const FilaDeBarrido& f) { return f.ok && f.fallado_peor ? std::optional(100 * *f.fallado_peor) : std::nullopt; },
            r0, r1, techo_r, color, true);
        linea(
            series[k], [](const FilaDeBarrido& f) { return f.ok ? f.margen_min : std::nullopt; }, m0, m1, techo_m, color, false);
        // With a single key there is one series and nothing to tell apart. Otherwise the label
        // joins the other keys, such as "a = 1, b = 10", in the colour of its lines.
        if (x_eje > 0) {
            std::string rotulo;
            for (std::size_t e = 0; e < x_eje; ++e) rotulo += (e ? ", " : "") + claves[e] + " = " + corto(combinaciones[k][e]);
            s += fmt::format("<text x=\"{}\" y=\"{}\" fill=\"{}\">{}</text>\n", izquierda + ancho_panel + 6, arriba + 14 + 16 * k, color,
                             escapado_xml(rotulo));
        }
    }
    s += fmt::format("<text x=\"{}\" y=\"{:.1f}\">solida: mayor reparto</text>\n", izquierda + ancho_panel + 6, techo_r + panel - 48);
    s += fmt::format("<text x=\"{}\" y=\"{:.1f}\">rayada: con un aislador</text>\n", izquierda + ancho_panel + 6, techo_r + panel - 34);
    s += fmt::format("<text x=\"{}\" y=\"{:.1f}\">en corto</text>\n", izquierda + ancho_panel + 6, techo_r + panel - 20);
    return s + "</svg>\n";
}

}  // namespace formatos
