// What the listing of a string tells an engineer at a glance, and the four files made from it:
// the summary, the table for a spreadsheet, the bar chart and the grading-ring data file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "informe/results-file.h"

namespace informe {

struct Analysis {
    int n = 0;            // insulators in the string, NN + 1
    int most = 0;         // index in Results::insulators of the insulator with the largest
                          // voltage; on a tie the one nearest the earthed end
    int least = 0;        // the same for the smallest voltage
    int most_count = 0;   // insulators that carry that same largest voltage
    float uniform = 0.0f; // the share of each insulator of an even division, 1 / n
    float efficiency = 0.0f;  // 1 / (n x the largest voltage), a fraction
    // Whether CA, CT and CC as the echo prints them still give the listed potentials: five
    // decimals lose capacitances given in farads, which then print as zeros.
    bool echo_carries = true;
};

Analysis analyse(const Results& results);

// The summary for standard output. With `kv`, the line-to-earth voltage in kV, every insulator's
// voltage is listed in kV as well. A last line warns when the echo does not carry the values of
// the case.
std::string summary_text(const Results& results, const Analysis& analysis,
                         std::string_view file_name, std::optional<float> kv);

// One row per insulator, with a header row: semicolons between the fields, a decimal point in
// the numbers, CR LF after every row. CT and CC are those of the inner node the insulator ends
// at, empty for the insulator at the conductor.
std::string csv_table(const Results& results);

// A self-contained bar chart of the voltage across every insulator, from the earthed end to the
// conductor, with the even share 1 / n as a reference line.
inline constexpr int chart_width = 720, chart_height = 440;
std::string svg_chart(const Results& results, const Analysis& analysis);

// The capacitance to the conductor of inner node k that makes every insulator carry 1 / n:
// the current CT(k) k / n that node k sends to earth is then what CC(k) (1 - k / n) brings it
// from the conductor, so CC(k) = CT(k) k / (n - k).
float grading_CC(float CT, int k, int n);

// A data file for plovek with the CA, N and CT of the results and the grading capacitances
// CC(k), with comment lines that explain them. `source` names the results file in a comment.
std::string ring_data(const Results& results, std::string_view source);

}  // namespace informe
