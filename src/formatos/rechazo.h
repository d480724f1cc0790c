// The refusals of the readers of cases are those of the file library: a reader names the file
// and the line at fault as a failed reading names its file.
#pragma once

#include "archivos/rechazo.h"

namespace formatos {

using archivos::Leido;
using archivos::mensaje;
using archivos::Rechazo;

}  // namespace formatos
