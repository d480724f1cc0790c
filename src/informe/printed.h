// Text made by a printf format, for the lines and elements that the analysis writes.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace informe {

[[gnu::format(printf, 1, 2)]] inline std::string printed(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

}  // namespace informe
