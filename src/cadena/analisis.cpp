// The efficiency and the most and least stressed insulator of a solved string.
#include "cadena/analisis.h"

#include <algorithm>

namespace cadena {

Analisis analizar(const Solucion& s, std::span<const int> fallados) {
    const std::size_t n = s.tension.size();
    // A few failed insulators at most: a search of the list costs less than a mark per insulator.
    const auto sano = [&](std::size_t i) {
        return std::find(fallados.begin(), fallados.end(), static_cast<int>(i + 1)) == fallados.end();
    };
    std::size_t mas = 0;
    while (!sano(mas)) ++mas;
    std::size_t menos = mas;
    for (std::size_t i = mas + 1; i < n; ++i) {
        if (!fallados.empty() && !sano(i)) continue;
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
