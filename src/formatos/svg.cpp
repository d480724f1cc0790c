// The chart comparing computed cases: the voltage of every insulator in % of the total, one
// line per case, over the uniform share of each string length.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>

#include <fmt/format.h>

#include "formatos/escritores.h"

namespace formatos {

// Walks the text one UTF-8 sequence at a time: the first byte gives the length, the rest are
// checked, and only a complete sequence is copied.
std::string xml(std::string_view t) {
    std::string s;
    for (std::size_t i = 0; i < t.size();) {
        const auto c = static_cast<unsigned char>(t[i]);
        // The high bits of the first byte give the length; 0 marks a byte that cannot start a
        // sequence, such as a stray continuation byte.
        std::size_t largo = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Refuses a sequence cut off by the end of the text, and the first bytes 0xC0 and 0xC1,
        // which could only spell in two bytes what fits in one.
        bool valido = largo > 0 && i + largo <= t.size() && (largo == 1 || c >= 0xC2);
        for (std::size_t j = 1; valido && j < largo; ++j) {
            valido = (static_cast<unsigned char>(t[i + j]) & 0xC0) == 0x80;
        }
        if (!valido) {
            s += '?';
            // Only the one byte is passed over, so a good character after a broken sequence
            // survives: the bytes C3 41 give "?A".
            ++i;
            continue;
        }
        if (largo > 1) {
            s.append(t.substr(i, largo));
        } else if (c == '&') {
            s += "&amp;";
        } else if (c == '<') {
            s += "&lt;";
        } else if (c == '>') {
            s += "&gt;";
        } else if (c == '"') {
            // Escaping the double quote as well lets the result stand inside a quoted attribute.
            s += "&quot;";
        } else if (c < 0x20 || c == 0x7F) {
            // Tabs and line ends fall here too, so the result stays on one line.
            s += '?';
        } else {
            s += static_cast<char>(c);
        }
        i += largo;
    }
    return s;
}

namespace {

constexpr double ancho = 800, alto_grafico = 440;
// The plot runs from x = 70 to 770 and from y = 50 to 380. In SVG y grows downwards, so abajo is
// the larger number.
constexpr double izquierda = 70, derecha = ancho - 30, arriba = 50, abajo = alto_grafico - 60;
constexpr double alto_leyenda = 18;
// Beyond this many insulators a series keeps, per group of insulators, the largest and the
// smallest voltage: the line looks the same and the document stays small.
constexpr std::size_t puntos_max = 2000;

// Grafico::svg takes these in turn and starts again after the tenth, so the eleventh series has
// the colour of the first.
constexpr const char* colores[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                   "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

// A step of 1, 2 or 5 times a power of ten that cuts `alcance` into at most about six.
double paso_de(double alcance) {
    // The range must be above zero because of the logarithm. For 100, bruto is 16.67 and potencia
    // 10: 10 is too small, 20 is enough, and the range takes five steps.
    const double bruto = alcance / 6.0;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double f : {1.0, 2.0, 5.0}) {
        if (bruto <= f * potencia) return f * potencia;
    }
    // Reached when bruto is above 5 times the power: for a range of 40 it is 6.67, and the step is
    // 10.
    return 10.0 * potencia;
}

// The insulators a series draws: all of them, or per group the largest and smallest in order.
std::vector<std::size_t> puntos(const std::vector<double>& v) {
    std::vector<std::size_t> p;
    if (v.size() <= puntos_max) {
        for (std::size_t i = 0; i < v.size(); ++i) p.push_back(i);
        return p;
    }
    const std::size_t grupos = puntos_max / 2;
    for (std::size_t g = 0; g < grupos; ++g) {
        // Each group starts where the one before ends, so no insulator is skipped or counted
        // twice. With 2500 insulators and 1000 groups the first are 0 to 1 and 2 to 4. There are
        // more than 2000 values here, so each group has at least two.
        const std::size_t desde = v.size() * g / grupos, hasta = v.size() * (g + 1) / grupos;
        const auto [menor, mayor] = std::minmax_element(v.begin() + desde, v.begin() + hasta);
        const auto a = static_cast<std::size_t>(menor - v.begin()), b = static_cast<std::size_t>(mayor - v.begin());
        // The lower index goes first whichever extreme it is, since the polyline must advance
        // along the string.
        p.push_back(std::min(a, b));
        if (a != b) p.push_back(std::max(a, b));
    }
    return p;
}

// The chart as a file of results: the points of each case are kept until the end.
class Dibujo final : public Escritor {
public:
    // No text is added to the chunk, so there is nothing to hand to vaciar; the whole document
    // comes from final.
    void anadir(std::string&, const Resultado& r, const Vaciar&) override { grafico_.anadir(r); }
    // The cast to a reference throws std::bad_cast when otro is not a Dibujo, which the
    // precondition of Escritor::juntar rules out.
    void juntar(Escritor& otro) override { grafico_.juntar(dynamic_cast<Dibujo&>(otro).grafico_); }
    std::string final() const override { return grafico_.svg(); }

private:
    Grafico grafico_;
};

constexpr std::uint64_t casos_del_grafico = 50;

}  // namespace

// The zero says that a case's size here does not grow with its length, as puntos bounds what is
// kept. The limit is inclusive: 50 cases pass and 51 get the message.
const Formato grafico_svg{[]() -> std::unique_ptr<Escritor> { return std::make_unique<Dibujo>(); }, 0,
                          [](std::uint64_t casos) -> std::optional<std::string> {
                              if (casos <= casos_del_grafico) return std::nullopt;
                              return "el grafico admite a lo sumo " + std::to_string(casos_del_grafico) + " casos, no " +
                                     std::to_string(casos);
                          }};

// Goes through the same Grafico as the writer Dibujo, so both ways give the same document for the
// same cases in the same order.
std::string svg(std::span<const Resultado> resultados) {
    Grafico g;
    for (const Resultado& r : resultados) g.anadir(r);
    return g.svg();
}

void Grafico::anadir(const Resultado& r) {
    // Title and figures are copied into the series, so the result may be discarded once this
    // returns.
    Serie serie{r.caso.titulo, r.caso.aisladores(), r.analisis.eficiencia, r.analisis.mas_solicitado.tension_pu, {}};
    const auto& v = r.solucion.tension;
    // The indices from puntos start at 0 and insulators at 1, hence k + 1.
    for (const std::size_t k : puntos(v)) serie.puntos.emplace_back(static_cast<int>(k + 1), v[k]);
    series_.push_back(std::move(serie));
}

// The order of the calls sets the order of the series, and with it their colours and legend rows.
void Grafico::juntar(Grafico& otro) {
    for (Serie& serie : otro.series_) series_.push_back(std::move(serie));
    otro.series_.clear();
}

std::string Grafico::svg() const {
    const std::vector<Serie>& resultados = series_;
    int n_max = 1;
    double mayor = 0.0;
    std::set<int> longitudes;
    for (const Serie& r : resultados) {
        n_max = std::max(n_max, r.aisladores);
        longitudes.insert(r.aisladores);
        // The uniform share counts towards the maximum too, so that its dashed line stays within
        // the axis.
        mayor = std::max({mayor, 100.0 * r.mayor_pu, 100.0 / r.aisladores});
    }
    const double paso = paso_de(mayor > 0.0 ? mayor : 100.0);
    // The axis ends at a whole step: a maximum of 34 has steps of 10 and ends at 40. The small
    // subtraction keeps a maximum that is a multiple but for rounding from gaining another step.
    const double tope = paso * std::ceil(mayor / paso - 1e-9);
    const auto x_de = [&](double k) {
        // With a single insulator n_max - 1 would be a zero divisor, so its point goes to the
        // middle of the plot.
        return n_max == 1 ? (izquierda + derecha) / 2 : izquierda + (k - 1) / (n_max - 1) * (derecha - izquierda);
    };
    // Zero falls on abajo and tope on arriba: with tope at 40, a share of 20 lies halfway, at y =
    // 215.
    const auto y_de = [&](double p) { return abajo - p / tope * (abajo - arriba); };
    // One legend row per series and one to spare: two series make 440 + 3 * 18 = 494.
    const double alto = alto_grafico + alto_leyenda * static_cast<double>(resultados.size() + 1);

    std::string s;
    auto out = std::back_inserter(s);
    fmt::format_to(out,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
                   "viewBox=\"0 0 {0} {1}\" font-family=\"sans-serif\" font-size=\"12\">\n"
                   "<title>Tensión de cada aislador en % de la total</title>\n"
                   "<rect width=\"{0}\" height=\"{1}\" fill=\"white\"/>\n"
                   "<text x=\"{2}\" y=\"28\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\">"
                   "Tensión de cada aislador en % de la total</text>\n",
                   ancho, alto, ancho / 2);
    // As many decimals as the step needs to be told apart: none from 1 up, one for 0.5, two for
    // 0.02.
    const int decimales = paso >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(paso) - 1e-9));
    // Adding the step repeatedly gathers rounding error; the half step of slack keeps the line at
    // tope from being lost to it.
    for (double p = 0.0; p <= tope + paso / 2; p += paso) {
        fmt::format_to(out,
                       "<line x1=\"{0}\" y1=\"{2:.2f}\" x2=\"{1}\" y2=\"{2:.2f}\" stroke=\"#dddddd\"/>\n"
                       "<text x=\"{3}\" y=\"{4:.2f}\" text-anchor=\"end\">{5:.{6}f}</text>\n",
                       izquierda, derecha, y_de(p), izquierda - 6, y_de(p) + 4, p, decimales);
    }
    // The insulator numbers along the axis: the first, then every multiple of a round step.
    const double paso_x = n_max <= 1 ? 1.0 : std::max(1.0, paso_de(n_max - 1.0));
    std::vector<double> marcas{1.0};
    for (double k = paso_x; k <= n_max; k += paso_x) {
        // With a step of 1 the first multiple is insulator 1, already in the list.
        if (k > 1.0) marcas.push_back(k);
    }
    for (double k : marcas) {
        fmt::format_to(out, "<text x=\"{:.2f}\" y=\"{:.2f}\" text-anchor=\"middle\">{}</text>\n", x_de(k),
                       abajo + 16, k);
    }
    fmt::format_to(out,
                   "<line x1=\"{0}\" y1=\"{2}\" x2=\"{0}\" y2=\"{3}\" stroke=\"black\"/>\n"
                   "<line x1=\"{0}\" y1=\"{3}\" x2=\"{1}\" y2=\"{3}\" stroke=\"black\"/>\n"
                   "<text x=\"{4}\" y=\"{5}\" text-anchor=\"middle\">aislador, numerado desde tierra</text>\n"
                   "<text x=\"18\" y=\"{6}\" text-anchor=\"middle\" transform=\"rotate(-90 18 {6})\">"
                   "tensión del aislador (%)</text>\n",
                   izquierda, derecha, arriba, abajo, (izquierda + derecha) / 2, abajo + 36, (arriba + abajo) / 2);

    // The set gives each length once, so cases of equal length share one line. It runs from
    // insulator 1 to n, at 25 % for n = 4, and is drawn before the series so that they lie over
    // it.
    for (int n : longitudes) {
        const double y = y_de(100.0 / n);
        fmt::format_to(out,
                       "<line class=\"uniforme\" x1=\"{:.2f}\" y1=\"{:.2f}\" x2=\"{:.2f}\" y2=\"{:.2f}\" "
                       "stroke=\"#222222\" stroke-dasharray=\"6 4\"/>\n"
                       "<text x=\"{:.2f}\" y=\"{:.2f}\" text-anchor=\"end\" font-size=\"11\">uniforme 100/{} = "
                       "{:.2f} %</text>\n",
                       x_de(1), y, x_de(n), y, x_de(n), y - 4, n, 100.0 / n);
    }
    for (std::size_t i = 0; i < resultados.size(); ++i) {
        const Serie& r = resultados[i];
        const char* color = colores[i % std::size(colores)];
        fmt::format_to(out, "<polyline class=\"serie\" fill=\"none\" stroke=\"{}\" stroke-width=\"2\" points=\"",
                       color);
        for (std::size_t j = 0; j < r.puntos.size(); ++j) {
            const auto& [k, v] = r.puntos[j];
            fmt::format_to(out, "{}{:.2f},{:.2f}", j ? " " : "", x_de(double(k)), y_de(100.0 * v));
        }
        // Closes the polyline opened before the loop over the points; its title goes through xml
        // because it is the case's own text.
        fmt::format_to(out, "\"><title>{}</title></polyline>\n", xml(r.titulo));
        // Up to 60 insulators is far below puntos_max, so every insulator of such a series has its
        // circle.
        if (r.aisladores <= 60) {
            for (const auto& [k, v] : r.puntos) {
                fmt::format_to(out, "<circle cx=\"{:.2f}\" cy=\"{:.2f}\" r=\"3\" fill=\"{}\"/>\n", x_de(double(k)),
                               y_de(100.0 * v), color);
            }
        }
        // Legend rows start where the plot's area ends, 18 apart, in the order and colours of the
        // series.
        const double y = alto_grafico + alto_leyenda * static_cast<double>(i);
        fmt::format_to(out,
                       "<line x1=\"{0}\" y1=\"{1:.2f}\" x2=\"{2}\" y2=\"{1:.2f}\" stroke=\"{3}\" stroke-width=\"3\"/>\n"
                       "<text class=\"leyenda\" x=\"{4}\" y=\"{5:.2f}\">{6}: eficiencia {7:.2f} %</text>\n",
                       izquierda, y, izquierda + 24, color, izquierda + 32, y + 4, xml(r.titulo),
                       100.0 * r.eficiencia);
    }
    s += "</svg>\n";
    return s;
}

}  // namespace formatos
