// The efficiency and the most and least stressed insulator of a solved string.
#include "cadena/analisis.h"

#include <algorithm>
#include <cmath>

namespace cadena {

Analisis analizar(const Solucion& s, std::span<const int> fallados) {
    const std::size_t n = s.tension.size();
    // A few failed insulators at most: a search of the list costs less than a mark per insulator.
    const auto sano = [&](std::size_t i) {
        return fallados.empty() ||
               std::find(fallados.begin(), fallados.end(), static_cast<int>(i + 1)) == fallados.end();
    };
    double mayor = 0.0, menor = 0.0;
    bool primero = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (!sano(i)) continue;
        if (primero) {
            mayor = s.tension[i], menor = s.tension[i], primero = false;
            continue;
        }
        mayor = std::max(mayor, s.tension[i]);
        menor = std::min(menor, s.tension[i]);
    }
    // Subtle: the extremes are found first, and then the insulator nearest earth whose voltage
    // is within empate of each: voltages that differ by rounding alone name no insulator at
    // random.
    // (A voltage that is not a number is near nothing: the first healthy insulator then stands.)
    const auto primero_cerca = [&](double extremo) {
        std::size_t primero_sano = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (!sano(i)) continue;
            if (std::fabs(s.tension[i] - extremo) <= empate * std::fabs(extremo)) return i;
            if (primero_sano == n) primero_sano = i;
        }
        return primero_sano;
    };
    const std::size_t mas = primero_cerca(mayor), menos = primero_cerca(menor);
    Analisis a;
    a.mas_solicitado = {static_cast<int>(mas + 1), s.tension[mas]};
    a.menos_solicitado = {static_cast<int>(menos + 1), s.tension[menos]};
    a.eficiencia = 1.0 / (static_cast<double>(n) * mayor);
    return a;
}

}  // namespace cadena
