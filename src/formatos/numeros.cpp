// The shortest text of a double as the formats write it.
#include "formatos/numeros.h"

#include <fmt/format.h>

namespace formatos {

std::string corto(double x) { return fmt::format("{}", x); }

}  // namespace formatos
