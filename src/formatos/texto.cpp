// The text of computed cases for a reader: the summary of each string and its table.
#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "formatos/escritores.h"

namespace formatos {
namespace {

constexpr int rotulo = 28;  // the width of the labels of the summary

void aislador(std::string& s, std::string_view etiqueta, const cadena::Aislador& a,
              const cadena::Caso& caso) {
    fmt::format_to(std::back_inserter(s), "{:<{}}{}  {:.6f} pu = {:.2f} %", etiqueta, rotulo,
                   a.aislador, a.tension_pu, 100.0 * a.tension_pu);
    if (caso.tension_kv) fmt::format_to(std::back_inserter(s), " = {:.3f} kV", a.tension_pu * *caso.tension_kv);
    s += '\n';
}

// Insulators or joints as "1, 3, 4".
std::string lista(const std::vector<int>& numeros) {
    std::string s;
    for (int k : numeros) s += (s.empty() ? "" : ", ") + std::to_string(k);
    return s;
}

// The joints that the ring cannot give their CC, as "1, 3, 4".
std::string no_realizables(const cadena::Anillo& anillo) {
    std::vector<int> nudos;
    for (std::size_t k = 0; k < anillo.realizable.size(); ++k) {
        if (!anillo.realizable[k]) nudos.push_back(static_cast<int>(k + 1));
    }
    return lista(nudos);
}

void caso_en_texto(std::string& s, const Resultado& r, const Vaciar& vaciar) {
    const cadena::Caso& caso = r.caso;
    const int n = caso.aisladores();
    auto out = std::back_inserter(s);
    fmt::format_to(out, "{:<{}}{}\n", "Caso:", rotulo, caso.titulo);
    fmt::format_to(out, "{:<{}}{}\n", "Aisladores:", rotulo, n);
    if (caso.tension_kv) fmt::format_to(out, "{:<{}}{:.3f} kV\n", "Tension fase-tierra:", rotulo, *caso.tension_kv);
    fmt::format_to(out, "{:<{}}1/{} = {:.6f} pu = {:.2f} %\n", "Reparto uniforme:", rotulo, n, 1.0 / n,
                   100.0 / n);
    aislador(s, "Aislador mas solicitado:", r.analisis.mas_solicitado, caso);
    aislador(s, "Aislador menos solicitado:", r.analisis.menos_solicitado, caso);
    fmt::format_to(out, "{:<{}}{:.2f} %\n", "Eficiencia de la cadena:", rotulo, 100.0 * r.analisis.eficiencia);
    if (!r.solucion.fase.empty()) {
        fmt::format_to(out, "{:<{}}G en cada aislador, a {} Hz (fase en grados respecto al conductor)\n",
                       "Fuga:", rotulo, caso.frecuencia_hz);
    }
    if (!r.barrido.empty()) {
        std::string valores;
        for (const auto& [nombre, valor] : r.barrido) valores += fmt::format("{}{} = {}", valores.empty() ? "" : ", ", nombre, valor);
        fmt::format_to(out, "{:<{}}{}\n", "Barrido:", rotulo, valores);
    }
    if (r.anillo_parcial) {
        fmt::format_to(out, "{:<{}}X = {:.6g} {} en los {} nudos mas cercanos al conductor\n", "Anillo parcial:", rotulo,
                       cadena::en_unidad(r.anillo_parcial->X, caso.unidad), cadena::nombre(caso.unidad),
                       r.anillo_parcial->K);
        fmt::format_to(out, "{:<{}}{:.2f} %\n", "Eficiencia sin anillo:", rotulo,
                       100.0 * r.anillo_parcial->eficiencia_sin_anillo);
    }
    if (r.ajuste) {
        fmt::format_to(out, "{:<{}}m = {:.6g}", "Ajuste a las medidas:", rotulo, r.ajuste->m);
        if (r.ajuste->CC) {
            fmt::format_to(out, ", CC = {:.6g} {}", cadena::en_unidad(*r.ajuste->CC, caso.unidad), cadena::nombre(caso.unidad));
        }
        fmt::format_to(out, ", residuo = {:.6g} {}\n", r.ajuste->residuo, caso.tension_kv ? "kV" : "pu");
        fmt::format_to(out, "{:<{}}{}\n", "Sospechosos (valor cero):", rotulo,
                       r.ajuste->sospechosos.empty() ? "ninguno" : lista(r.ajuste->sospechosos));
    }
    if (!r.fallados.empty()) {
        fmt::format_to(out, "{:<{}}{} (en cortocircuito)\n", "Aisladores fallados:", rotulo, lista(r.fallados));
        if (r.mas_solicitado_sin_fallo) aislador(s, "Mas solicitado sin fallo:", *r.mas_solicitado_sin_fallo, caso);
    }
    if (r.anillo) {
        if (n == 1) {
            fmt::format_to(out, "{:<{}}sin nudos interiores\n", "Anillo de guarda:", rotulo);
        } else if (r.anillo->todo_realizable()) {
            fmt::format_to(out, "{:<{}}realizable en todos los nudos (CC en {})\n", "Anillo de guarda:",
                           rotulo, cadena::nombre(caso.unidad));
        } else {
            fmt::format_to(out, "{:<{}}no realizable en los nudos {}: toman CC = 0 (CC en {})\n",
                           "Anillo de guarda:", rotulo, no_realizables(*r.anillo), cadena::nombre(caso.unidad));
        }
    }

    const int nodos = std::max<int>(5, static_cast<int>(fmt::formatted_size("{}-{}", n - 1, n)));
    fmt::format_to(out, "\n{:>9}  {:>{}}  {:>10}  {:>7}", "aislador", "nodos", nodos, "tension pu", "%");
    if (caso.tension_kv) fmt::format_to(out, "  {:>10}", "kV");
    if (!r.solucion.fase.empty()) fmt::format_to(out, "  {:>8}", "fase");
    if (r.anillo) fmt::format_to(out, "  {:>12}", "CC anillo");
    s += '\n';
    for (int k = 1; k <= n; ++k) {
        const double v = r.solucion.tension[k - 1];
        fmt::format_to(out, "{:>9}  {:>{}}  {:>10.6f}  {:>7.2f}", k, fmt::format("{}-{}", k - 1, k), nodos, v,
                       100.0 * v);
        if (caso.tension_kv) fmt::format_to(out, "  {:>10.3f}", v * *caso.tension_kv);
        if (!r.solucion.fase.empty()) {
            // An angle that rounds to 0.00 shows without a sign.
            const double fase = r.solucion.fase[k - 1];
            fmt::format_to(out, "  {:>8.2f}", std::fabs(fase) < 0.005 ? 0.0 : fase);
        }
        if (r.anillo && k < n) {
            if (r.anillo->realizable[k - 1]) {
                fmt::format_to(out, "  {:>12.6g}", cadena::en_unidad(r.anillo->CC[k - 1], caso.unidad));
            } else {
                fmt::format_to(out, "  {:>12}", "-");
            }
        }
        s += '\n';
        if (vaciar && s.size() >= bloque) vaciar(s);
    }
}

}  // namespace

std::string texto(std::span<const Resultado> resultados) {
    std::string s;
    for (std::size_t i = 0; i < resultados.size(); ++i) {
        if (i > 0) s += '\n';
        caso_en_texto(s, resultados[i], nullptr);
    }
    return s;
}

void texto(std::string& s, const Resultado& resultado, const Vaciar& vaciar) { caso_en_texto(s, resultado, vaciar); }

}  // namespace formatos
