// The refusal of a command line that is wrongly written: the option at fault and why.
#pragma once

#include <string>

namespace orden {

// An option whose value is wrong in itself, or that does not go with the others: the option as
// typed ("--C"), or the name of the arguments that are no option's ("CASO"), or none when the
// whole line is at fault; and the reason.
struct ErrorDeUso {
    std::string opcion;
    std::string texto;
};

}  // namespace orden
