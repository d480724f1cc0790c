// The bar chart of the voltage across every insulator, written as a small self-contained SVG
// document: one bar per insulator from the earthed end to the conductor, the even share 1 / n as
// a dashed line, both axes labelled and the string efficiency in the title.
#include "informe/analysis.h"

#include <cmath>

#include "informe/printed.h"

namespace informe {
namespace {

// The plot area inside the margins that hold the titles and the axis labels.
constexpr float left = 80.0f, right = float(chart_width) - 100.0f;
// SVG counts y downwards, so bottom is the larger number. The space below it holds the insulator
// numbers and the captions.
constexpr float top = 64.0f, bottom = float(chart_height) - 80.0f;

// A step of 1, 2, 2.5 or 5 times a power of ten that cuts `span` into about five.
float tick_step(float span) {
    // The span must be above 0, as its logarithm is taken. A span of 0.23 gives raw 0.046 and
    // power 0.01, and the first multiple that reaches raw is 5, so the step is 0.05.
    const float raw = span / 5.0f;
    const float power = std::pow(10.0f, std::floor(std::log10(raw)));
    for (float f : {1.0f, 2.0f, 2.5f, 5.0f}) {
        // The factor 1.0001 keeps a raw step that rounding put just above a multiple from jumping
        // to the next one.
        if (raw <= f * power * 1.0001f) return f * power;
    }
    // Reached when raw lies between 5 and 10 times the power: 0.07 gives 0.1.
    return 10.0f * power;
}

int tick_decimals(float step) {
    int decimals = 0;
    // Looks for the first power of ten that makes the step whole: 0.05 needs 2 decimals and 0.025
    // needs 3. The tolerance absorbs the float error of the product.
    while (decimals < 6 && std::fabs(step * std::pow(10.0f, float(decimals)) -
                                     std::round(step * std::pow(10.0f, float(decimals)))) > 1e-3f) {
        ++decimals;
    }
    return decimals;
}

}  // namespace

std::string svg_chart(const Results& results, const Analysis& a) {
    const auto& insulators = results.insulators;
    // The members most and least are positions in insulators, counted from 0, so the analysis must
    // belong to these results and the listing must not be empty.
    const float largest = insulators[a.most].voltage.value;
    const float smallest = insulators[a.least].voltage.value;
    // The span takes in zero and the even share besides the voltages, so the bars' base and the
    // dashed line fall inside the plot.
    const float step = tick_step(std::fmax(largest, a.uniform) - std::fmin(smallest, 0.0f));
    // The axis limits are whole numbers of steps. The 1e-4 stops a quotient such as 4.0000002 from
    // adding an empty step; without negative voltages the lower limit is 0.
    const int ticks_below = static_cast<int>(std::floor(std::fmin(smallest, 0.0f) / step + 1e-4f));
    const int ticks_above = static_cast<int>(std::ceil(std::fmax(largest, a.uniform) / step - 1e-4f));
    const float lo = float(ticks_below) * step, hi = float(ticks_above) * step;
    // Maps lo to bottom and hi to top.
    const auto y_of = [&](float v) { return bottom - (v - lo) / (hi - lo) * (bottom - top); };
    const float slot = (right - left) / float(a.n);

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // printed cuts its text at 511 characters, so the document is put together from short
    // elements.
    s += printed("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                 "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"12\">\n",
                 chart_width, chart_height, chart_width, chart_height);
    const std::string title =
        printed("Tension en cada aislador: eficiencia de la cadena %.2f %%", 100.0 * a.efficiency);
    s += "<title>" + title + "</title>\n";
    s += printed("<rect width=\"%d\" height=\"%d\" fill=\"white\"/>\n", chart_width, chart_height);
    s += printed("<text x=\"%d\" y=\"28\" text-anchor=\"middle\" font-size=\"17\" "
                 "font-weight=\"bold\">%s</text>\n",
                 chart_width / 2, title.c_str());
    // Three cases: one insulator with the largest voltage, several that share it, or the whole
    // string. The voltage is shown with the digits of the file.
    const std::string subtitle =
        a.most_count == 1
            ? printed("%d aisladores; el mas solicitado es el %d, con %s pu (barra roja)", a.n,
                      insulators[a.most].number, insulators[a.most].voltage.text.c_str())
        : a.most_count < a.n
            ? printed("%d aisladores; %d llevan la mayor tension, %s pu (barras rojas)", a.n,
                      a.most_count, insulators[a.most].voltage.text.c_str())
            : printed("%d aisladores, todos con %s pu", a.n, insulators[a.most].voltage.text.c_str());
    s += printed("<text x=\"%d\" y=\"48\" text-anchor=\"middle\">%s</text>\n", chart_width / 2,
                 subtitle.c_str());

    const int decimals = tick_decimals(step);
    for (int k = ticks_below; k <= ticks_above; ++k) {
        // Computed from the whole number k, so rounding errors do not add up from tick to tick.
        const float v = float(k) * step, y = y_of(v);
        s += printed("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#dddddd\"/>\n",
                     left, y, right, y);
        s += printed("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%.*f</text>\n", left - 6.0f,
                     y + 4.0f, decimals, double(v));
    }

    // Bars carrying the largest voltage stand out, unless every insulator carries it.
    const bool mark = a.most_count < a.n;
    for (int i = 0; i < a.n; ++i) {
        const Insulator& ins = insulators[i];
        const float v = ins.voltage.value;
        // An SVG rectangle starts at its upper edge and needs a height that is not negative. A
        // negative voltage therefore starts at the zero line and hangs below it.
        const float y = y_of(std::fmax(v, 0.0f)), height = std::fabs(y_of(v) - y_of(0.0f));
        // Exact equality is enough for ties, as equal digits in the file were read into equal
        // floats.
        const bool stressed = mark && v == largest;
        s += printed("<rect class=\"barra\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" "
                     "fill=\"%s\"><title>aislador %d (nodos %d-%d): %s pu</title></rect>\n",
                     left + (float(i) + 0.15f) * slot, y, 0.7f * slot, height,
                     stressed ? "#c0392b" : "#4f81bd", ins.number, ins.lower, ins.upper,
                     ins.voltage.text.c_str());
        // Longer strings have narrower slots, so their numbers are set smaller.
        s += printed("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" font-size=\"%d\">%d</text>\n",
                     left + (float(i) + 0.5f) * slot, bottom + 16.0f, a.n > 16 ? 10 : 12, ins.number);
    }

    // Drawn after the bars, because later elements of an SVG cover earlier ones.
    const float y_uniform = y_of(a.uniform);
    s += printed("<line class=\"uniforme\" x1=\"%.1f\" y1=\"%.2f\" x2=\"%.1f\" y2=\"%.2f\" "
                 "stroke=\"#222222\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n",
                 left, y_uniform, right, y_uniform);
    s += printed("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\">uniforme</text>\n", right + 6.0f,
                 y_uniform - 4.0f);
    s += printed("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\">1/%d = %.4f</text>\n", right + 6.0f,
                 y_uniform + 11.0f, a.n, double(a.uniform));

    s += printed("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"black\"/>\n", left,
                 top, left, bottom);
    // The horizontal axis lies at zero, which is above the bottom of the plot when there are
    // negative voltages, and it covers the grey tick line there.
    s += printed("<line x1=\"%.1f\" y1=\"%.2f\" x2=\"%.1f\" y2=\"%.2f\" stroke=\"black\"/>\n", left,
                 y_of(0.0f), right, y_of(0.0f));
    // The three captions share one baseline, anchored at the left, the right and the middle. Earth
    // is on the left because the bars follow the order of the listing.
    s += printed("<text x=\"%.1f\" y=\"%.1f\" font-weight=\"bold\">tierra</text>\n", left,
                 bottom + 36.0f);
    s += printed("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\" font-weight=\"bold\">conductor"
                 "</text>\n",
                 right, bottom + 36.0f);
    s += printed("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">aislador, numerado desde "
                 "tierra</text>\n",
                 (left + right) / 2.0f, bottom + 36.0f);
    // Turned about its own anchor point, so the same height is given twice and the text stays
    // centred on the axis.
    s += printed("<text x=\"22\" y=\"%.1f\" text-anchor=\"middle\" transform=\"rotate(-90 22 %.1f)\">"
                 "tension en el aislador (pu)</text>\n",
                 (top + bottom) / 2.0f, (top + bottom) / 2.0f);
    s += "</svg>\n";
    return s;
}

}  // namespace informe
