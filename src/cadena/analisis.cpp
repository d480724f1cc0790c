// The efficiency and the most and least stressed insulator of a solved string.
#include "cadena/analisis.h"

namespace cadena {

Analisis analizar(const Solucion& s) {
    const std::size_t n = s.tension.size();
    std::size_t mas = 0, menos = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (s.tension[i] > s.tension[mas]) mas = i;
        if (s.tension[i] < s.tension[menos]) menos = i;
    }
    Analisis a;
    a.mas_solicitado = {static_cast<int>(mas + 1), s.tension[mas]};
    a.menos_solicitado = {static_cast<int>(menos + 1), s.tension[menos]};
    a.eficiencia = 1.0 / (static_cast<double>(n) * s.tension[mas]);
    return a;
}

}  // namespace cadena
