// The run set-up of the source unit SUBIMP: the start-up dialog that names and opens the files,
// the filter that skips comment lines of the data file, and the close-down.
#pragma once

#include <cstdint>

#include "recordio/report.h"
#include "recordio/text.h"

namespace setup {

using Name = recordio::Text<36>;

// The routine of the run set-up, whose statements reports name as SUBIMP(line).
inline constexpr recordio::Routine SUBIMP{"SUBIMP"};

// Shows the title, asks for the input data file, the results destination and the report
// style, and connects unit IUIN to FNIN and unit IUOUT to FNOUT. With IUOUT2 = 0 there is no
// second destination.
void OPNRUN(std::int32_t& IREP, const std::int32_t& IUIN, const std::int32_t& IUOUT,
            const std::int32_t& IUOUT2, Name& FNIN, Name& FNOUT, Name& FNOUT2,
            const Name (&TITLE)[2]);

// Skips the comment lines (first character "*" or "C") at the position of unit IU.
// IFLAG = 1: the next read of IU starts at a data line; IFLAG = 0: the file has ended.
void NXTDAT(const std::int32_t& IU, std::int32_t& IFLAG);

// Shows the end-of-run lines with the names as held and closes units IUIN and IUOUT.
void ENDRUN(const std::int32_t& IUIN, const std::int32_t& IUOUT, const std::int32_t& IUOUT2,
            const Name& FNIN, const Name& FNOUT, const Name& FNOUT2);

}  // namespace setup
