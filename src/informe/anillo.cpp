// The grading-ring data file: the case of a results file again, with every inner node given
// the capacitance to the conductor that divides the voltage evenly along the string.
#include "informe/analysis.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "cadena/anillo.h"
#include "cadena/texto.h"
#include "informe/printed.h"
#include "listing/inner-nodes.h"

namespace informe {
namespace {

// A file name in a comment line: control characters would break the line.
std::string in_comment(std::string_view name) {
    std::string s(name);
    for (char& c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return s;
}

// N as the results print it, unless those digits would not give NN again (a printed whole
// number whose N lay just below it, or an N printed as zero): then NN + 1 itself.
std::string N_for(const Results& results) {
    std::int32_t NN = 0;
    if (listing::inner_nodes(std::strtold(results.N.text.c_str(), nullptr), NN) && NN == results.NN)
        return results.N.text;
    return std::to_string(results.NN + 1);
}

// The string of the results for the ring's design: CA for every insulator, the listed CT.
cadena::Caso string_of(const Results& results) {
    cadena::Caso c;
    c.unidad = cadena::Unidad::pu;
    c.C.assign(static_cast<std::size_t>(results.NN) + 1, results.CA.value);
    for (const NodeData& node : results.nodes) c.CT.push_back(node.CT.value);
    c.CC.assign(c.CT.size(), 0.0);
    return c;
}

}  // namespace

float grading_CC(float CT, int k, int n) {
    cadena::Caso c;
    c.unidad = cadena::Unidad::pu;
    c.C.assign(static_cast<std::size_t>(n), 1.0);
    c.CT.assign(static_cast<std::size_t>(n - 1), 0.0);
    c.CT[static_cast<std::size_t>(k - 1)] = CT;
    c.CC.assign(static_cast<std::size_t>(n - 1), 0.0);
    return static_cast<float>(cadena::disenar_anillo(c).CC[static_cast<std::size_t>(k - 1)]);
}

std::string ring_data(const Results& results, std::string_view source) {
    const int n = results.NN + 1;
    std::string s;
    s += printed("* Anillo de guarda para la cadena de %d aisladores de los resultados\n", n);
    s += "* " + in_comment(source) + "\n";
    s += "* CA, N y las CT(k) son las de esos resultados; cada nudo interior\n";
    s += printed("* k = 1..%d recibe en CC(k) toda su capacitancia al conductor,\n", results.NN);
    s += printed("*     CC(k) = CT(k) k / (n - k),  con n = %d,\n", n);
    s += "* con la que el conductor aporta por CC(k) la corriente que CT(k) lleva a\n";
    s += "* tierra: el nudo k queda al potencial k/n y cada aislador lleva\n";
    s += printed("* 1/n = %.6f pu, sea cual sea CA.\n", 1.0 / n);
    s += "*         CA           N\n";
    s += printed("%12s %11s\n", results.CA.text.c_str(), N_for(results).c_str());
    if (results.NN == 0) {
        s += "* Sin nudos interiores: el unico aislador lleva toda la tension.\n";
        return s;
    }
    s += "*      CT(k)       CC(k)\n";
    const cadena::Anillo ring = cadena::disenar_anillo(string_of(results));
    for (int k = 1; k <= results.NN; ++k) {
        const float CC = static_cast<float>(ring.CC[static_cast<std::size_t>(k - 1)]);
        s += printed("%12s %11s\n", results.nodes[k - 1].CT.text.c_str(), cadena::texto_corto(CC).c_str());
    }
    return s;
}

}  // namespace informe
