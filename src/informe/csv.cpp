// The table of the insulators for a spreadsheet: semicolon-separated, a decimal point, the
// values with the digits the results file gives them.
#include "informe/analysis.h"

namespace informe {

std::string csv_table(const Results& results) {
    std::string s = "aislador;nodo_inferior;nodo_superior;tension_pu;potencial_nodo_superior_pu;"
                    "CT_nodo_superior;CC_nodo_superior\r\n";
    for (const Insulator& ins : results.insulators) {
        s += std::to_string(ins.number) + ";" + std::to_string(ins.lower) + ";" +
             std::to_string(ins.upper) + ";" + ins.voltage.text + ";" + ins.potential.text + ";";
        // The insulator at the conductor ends at the conductor end, which has no CT or CC.
        if (ins.upper <= results.NN) {
            const NodeData& node = results.nodes[ins.upper - 1];
            s += node.CT.text + ";" + node.CC.text;
        } else {
            s += ";";
        }
        s += "\r\n";
    }
    return s;
}

}  // namespace informe
