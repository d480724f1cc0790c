// Numbers as the formats write and read them: the shortest text that reads back as the same
// double, and the number that a whole text spells.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace formatos {

// The shortest text that reads back as the same double, in fixed notation while that is no
// longer than the exponent form ("100000", "1e-12").
std::string corto(double x);

// The number that the whole text spells, in the decimal notation of the C locale (a leading
// '+' allowed); none for anything else.
std::optional<double> numero_de(std::string_view texto);

}  // namespace formatos
