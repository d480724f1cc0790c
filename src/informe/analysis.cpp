// The string efficiency, the most and the least stressed insulator, and the summary that shows
// them.
#include "informe/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cadena/analisis.h"
#include "cadena/resolver.h"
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

// The printed CA, CT and CC as a string of the engine, in per unit, solved by cadena::resolver
// against the listed potentials of the inner nodes (a string of one insulator has none). A
// system of zeros (every capacitance printed as zero) carries nothing.
// Subtle: plovek computes strings that cadena::comprobar refuses (a CA printed as zero, a
// negative CT or CC), and the echo is checked against them too: the engine's elimination is the
// same algebra for those values, and where a pivot vanishes it gives a potential that is not a
// number, which carries nothing. The engine scales by the largest value, which must be above 0:
// when none is, every value changes sign, which leaves the potentials as they are (the nodal
// equations are homogeneous in the capacitances).
bool echo_carries(const Results& r) {
    if (r.nodes.empty()) return true;
    cadena::Caso caso;
    caso.unidad = cadena::Unidad::pu;
    caso.C.assign(r.nodes.size() + 1, number(r.CA));
    for (const NodeData& node : r.nodes) {
        caso.CT.push_back(number(node.CT));
        caso.CC.push_back(number(node.CC));
    }
    const auto positivo = [](double x) { return x > 0.0; };
    if (!positivo(caso.C.front()) && std::none_of(caso.CT.begin(), caso.CT.end(), positivo) &&
        std::none_of(caso.CC.begin(), caso.CC.end(), positivo)) {
        const auto cero = [](double x) { return x == 0.0; };
        if (caso.C.front() == 0.0 && std::all_of(caso.CT.begin(), caso.CT.end(), cero) &&
            std::all_of(caso.CC.begin(), caso.CC.end(), cero)) {
            return false;
        }
        for (auto* valores : {&caso.C, &caso.CT, &caso.CC}) {
            for (double& x : *valores) x = -x;
        }
    }
    const cadena::Solucion s = cadena::resolver(caso);
    for (std::size_t k = 0; k < r.nodes.size(); ++k) {
        if (!(std::fabs(s.potencial[k + 1] - number(r.insulators[k].potential)) <= echo_tolerance)) return false;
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
