// The end of a call of the matrix routines whose subscript left the bounds of its array.
#include <cstdlib>

#include "matrix/column-major.h"

namespace matrix {

void subscript_out_of_range() { std::abort(); }

}  // namespace matrix
