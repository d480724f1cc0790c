// The string efficiency, the most and the least stressed insulator, and the summary that shows
// them.
#include "informe/analysis.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "cadena/analisis.h"
#include "informe/printed.h"

namespace informe {
namespace {

std::string insulator_line(std::string_view label, const Insulator& ins, std::optional<float> kv) {
    std::string line = printed("%-28s%d (nodos %d-%d)  %s pu = %.2f %%", std::string(label).c_str(),
                               ins.number, ins.lower, ins.upper, ins.voltage.text.c_str(),
                               100.0 * ins.voltage.value);
    if (kv) line += printed(" = %.3f kV", double(ins.voltage.value * *kv));
    return line + "\n";
}

// The most that a potential recomputed from the echo may depart from the listed one.
constexpr double echo_tolerance = 1e-4;

double number(const Fixed& x) { return std::strtod(x.text.c_str(), nullptr); }

// The nodal equations of the string from the printed CA, CT and CC, solved in double precision
// by elimination along the band, against the listed potentials of the inner nodes. Row k:
// -CA x(k-1) + (CT + CC + 2 CA) x(k) - CA x(k+1) = CC, and CA more in the row next to the
// conductor. A singular system (every capacitance printed as zero) carries nothing.
bool echo_carries(const Results& r) {
    const std::size_t NN = r.nodes.size();
    const double CA = number(r.CA);
    std::vector<double> diagonal(NN), x(NN);
    for (std::size_t k = 0; k < NN; ++k) {
        const double CT = number(r.nodes[k].CT), CC = number(r.nodes[k].CC);
        diagonal[k] = CT + CC + 2.0 * CA;
        x[k] = CC + (k + 1 == NN ? CA : 0.0);
        if (k > 0) {
            const double w = CA / diagonal[k - 1];
            diagonal[k] -= w * CA;
            x[k] += w * x[k - 1];
        }
    }
    for (std::size_t k = NN; k-- > 0;) {
        x[k] = (x[k] + (k + 1 < NN ? CA * x[k + 1] : 0.0)) / diagonal[k];
        if (!(std::fabs(x[k] - number(r.insulators[k].potential)) <= echo_tolerance)) return false;
    }
    return true;
}

}  // namespace

// The most and least stressed insulator are found by the string engine over the listed
// voltages (signed as listed); the efficiency and the even share stay in single precision, as
// the listing's values are.
Analysis analyse(const Results& results) {
    Analysis a;
    a.n = static_cast<int>(results.insulators.size());
    cadena::Solucion listed;
    for (const Insulator& ins : results.insulators) listed.tension.push_back(ins.voltage.value);
    const cadena::Analisis found = cadena::analizar(listed);
    a.most = found.mas_solicitado.aislador - 1;
    a.least = found.menos_solicitado.aislador - 1;
    const float largest = results.insulators[a.most].voltage.value;
    for (const Insulator& ins : results.insulators) a.most_count += ins.voltage.value == largest;
    a.uniform = 1.0f / static_cast<float>(a.n);
    a.efficiency = 1.0f / (static_cast<float>(a.n) * largest);
    a.echo_carries = echo_carries(results);
    return a;
}

std::string summary_text(const Results& results, const Analysis& a, std::string_view file_name,
                         std::optional<float> kv) {
    const Insulator& most = results.insulators[a.most];
    std::string s = "Resultados de plovek: " + std::string(file_name) + "\n";
    s += printed("%-28s%d  (N = %s, CA = %s)\n", "Aisladores de la cadena:", a.n,
                 results.N.text.c_str(), results.CA.text.c_str());
    if (kv) s += printed("%-28s%.3f kV\n", "Tension fase-tierra:", double(*kv));
    s += printed("%-28s1/%d = %.6f pu = %.2f %%\n", "Reparto uniforme:", a.n, double(a.uniform),
                 100.0 * a.uniform);
    s += insulator_line("Aislador mas solicitado:", most, kv);
    if (a.most_count > 1) {
        s += printed("%-28s(la misma tension en %d aisladores)\n", "", a.most_count);
    }
    s += insulator_line("Aislador menos solicitado:", results.insulators[a.least], kv);
    s += printed("%-28s%.2f %%  = 1 / (%d x %s)\n", "Eficiencia de la cadena:",
                 100.0 * a.efficiency, a.n, most.voltage.text.c_str());
    if (kv) {
        s += "\n aislador  nodos     tension pu        %         kV\n";
        for (const Insulator& ins : results.insulators) {
            s += printed("%9d  %5s %14s %9.2f %10.3f\n", ins.number,
                         (std::to_string(ins.lower) + "-" + std::to_string(ins.upper)).c_str(),
                         ins.voltage.text.c_str(), 100.0 * ins.voltage.value,
                         double(ins.voltage.value * *kv));
        }
    }
    if (!a.echo_carries) {
        s += printed("%-28s%s\n", "Aviso:",
                     "el eco tiene pocas cifras para CA, CT y CC; use pF o por unidad de CA");
    }
    return s;
}

}  // namespace informe
