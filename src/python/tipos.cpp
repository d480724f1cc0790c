// The module's stub made whole at the build: the typed declaration of each study's function,
// made from the studies' records, in place of the marker line of src/python/plovek.pyi.
//   plovek-tipos PLANTILLA.pyi SALIDA.pyi
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "estudios/fichas.h"

namespace {

constexpr std::string_view marca = "# PLOVEK-ESTUDIOS\n";

// The type of an argument that takes a value of the kind.
std::string_view tipo(estudios::Toma toma) {
    switch (toma) {
        case estudios::Toma::entero:
            return "int";
        case estudios::Toma::enteros:
            return "Union[int, Sequence[int], npt.NDArray[np.integer[Any]]]";
        case estudios::Toma::kv:
        case estudios::Toma::porcentaje:
            return "float";
        case estudios::Toma::medidas:
            return "Valores";
        case estudios::Toma::si_no:
            return "bool";
        case estudios::Toma::rangos:
            break;
    }
    return "Any";
}

// A default as Python writes it, a number in its shortest form.
std::string en_python(const estudios::Dado& valor) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>) {
                return x ? "True" : "False";
            } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
                char cifras[32];
                const auto fin = std::to_chars(cifras, cifras + sizeof cifras, x).ptr;
                return std::string(cifras, fin);
            } else {
                return "None";
            }
        },
        valor);
}

// The declarations, in the records' order: the case, then each value, those after the first with
// the study's default.
std::string declaraciones() {
    std::string s;
    for (const estudios::Ficha& f : estudios::fichas) {
        if (estudios::por_rangos(f)) continue;
        s += "def " + std::string(f.funcion) + "(caso: Caso";
        for (std::size_t i = 0; i < f.parametros.size(); ++i) {
            const estudios::Parametro& p = f.parametros[i];
            s += ", " + std::string(p.palabra) + ": " + std::string(tipo(p.toma));
            if (i > 0) s += " = " + en_python(p.valor_de(f.nuevo()));
        }
        s += ") -> Solucion: ...\n";
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("uso: plovek-tipos PLANTILLA.pyi SALIDA.pyi\n", stderr);
        return 2;
    }
    std::ifstream entrada(argv[1], std::ios::binary);
    std::ostringstream leida;
    leida << entrada.rdbuf();
    std::string texto = leida.str();
    const std::size_t donde = texto.find(marca);
    if (!entrada || donde == std::string::npos || (donde > 0 && texto[donde - 1] != '\n')) {
        std::fprintf(stderr, "plovek-tipos: %s has no line %.*s", argv[1], static_cast<int>(marca.size()), marca.data());
        return 1;
    }
    texto.replace(donde, marca.size(), declaraciones());
    std::ofstream salida(argv[2], std::ios::binary);
    salida << texto;
    salida.close();
    if (!salida) {
        std::fprintf(stderr, "plovek-tipos: %s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
