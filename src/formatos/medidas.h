// The reader of a file of measured insulator voltages: one number a line, insulator 1 first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formatos/rechazo.h"

namespace formatos {

// Reads the n measured voltages of `archivo`, whose bytes are `texto`: one number on each line
// (blanks around it and empty lines are passed over), finite and not negative. A line that does
// not hold one such number is refused with its line; so is a count other than n (at the first
// value beyond n, or at the end of the file when there are fewer).
Leido<std::vector<double>> leer_medidas(std::string_view texto, const std::string& archivo, int n);

}  // namespace formatos
