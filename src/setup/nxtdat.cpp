// NXTDAT: the data-line filter that passes over comment lines of the input data file.
#include "recordio/recordio.h"
#include "setup/formats.h"
#include "setup/setup.h"

namespace setup {

void NXTDAT(const std::int32_t& IU, std::int32_t& IFLAG) {
    IFLAG = 1;
    recordio::Text<1> first;
    for (;;) {
        std::int16_t status = recordio::read(SUBIMP(186), IU, first_character_fmt,
                                             {recordio::item(first)}, {.end_return = true});
        if (status < 0) {
            IFLAG = 0;
            return;
        }
        if (first.chars[0] != '*' && first.chars[0] != 'C') break;
    }
    // The line just read is a data line: step back so that the caller reads it whole.
    recordio::backspace(SUBIMP(190), IU);
}

}  // namespace setup
