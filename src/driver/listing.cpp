// The header, echo and results records of a case, each one formatted write to IUOUT.
#include "driver/listing.h"

#include "listing/formats.h"
#include "recordio/recordio.h"

namespace driver {
namespace {

using listing::echo_fmt, listing::header_fmt, listing::heading_fmt, listing::row_fmt;
using recordio::item;
using Extended = long double;

}  // namespace

void write_header(Run& r) {
    recordio::write(PLOVEK(51), r.IUOUT, header_fmt, {item(r.CA), item(r.N)});
}

void write_echo(Run& r) {
    recordio::write(PLOVEK(72), r.IUOUT, echo_fmt, {item(r.CT[r.I - 1]), item(r.CC[r.I - 1])});
}

void write_results(Run& r) {
    recordio::write(PLOVEK(80), r.IUOUT, heading_fmt, {item(r.NN + 1)});
    for (r.I = 1; r.I <= r.NN; ++r.I) {
        const std::int32_t I = r.I;
        if (I > 1)
            r.DIF = static_cast<float>(Extended{r.X[I - 1]} - Extended{r.X[I - 2]});
        else
            r.DIF = r.X[0];
        recordio::write(PLOVEK(90), r.IUOUT, row_fmt,
                        {item(I), item(r.X[I - 1]), item(I - 1), item(I), item(r.DIF)});
    }
    // The conductor end, at potential 1. Without inner nodes (NN = 0) the node below it is the
    // earthed end, at potential 0.
    const float below = r.NN >= 1 ? r.X[r.NN - 1] : 0.0f;
    r.DIF = static_cast<float>(1.0L - Extended{below});
    const float conductor = 1.0f;
    recordio::write(PLOVEK(93), r.IUOUT, row_fmt,
                    {item(r.NN + 1), item(conductor), item(r.NN), item(r.NN + 1), item(r.DIF)});
}

}  // namespace driver
