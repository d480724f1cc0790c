// A results file of plovek read back and checked record by record: CA, N, the echo of every
// inner node and the listing of every insulator.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace informe {

// A fixed-point field of the file: its value and its digits, with a zero before a bare point
// (".125000" is held as "0.125000", "-.50000" as "-0.50000").
struct Fixed {
    float value = 0.0f;
    std::string text;
};

// The echo record of inner node k: its capacitances to earth and to the conductor.
struct NodeData {
    Fixed CT, CC;
};

// One row of the listing: the insulator between nodes lower and upper = lower + 1, counted from
// the earthed end (insulator i ends at node i), the potential of its upper node and the voltage
// across it, both in per unit.
struct Insulator {
    int number = 0, lower = 0, upper = 0;
    Fixed potential, voltage;
};

struct Results {
    Fixed CA, N;
    int NN = 0;                           // inner nodes; the string has NN + 1 insulators
    std::vector<NodeData> nodes;          // nodes[k - 1] for inner node k = 1..NN
    std::vector<Insulator> insulators;    // insulators[i - 1] for insulator i = 1..NN + 1
};

// A file that cannot be used: the record (counted from 1; 0 for the file as a whole) and what
// was expected there.
class FileError : public std::runtime_error {
public:
    FileError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// The largest number of inner nodes that a results file can hold.
inline constexpr int NMAX = 24;

// The size in bytes of a results file of NMAX inner nodes, the largest there is: every record
// of a results file has its fixed length.
extern const std::size_t largest_results_file;

// Reads the bytes of a whole results file. Every record must end in CR LF and begin with its
// blank; the header and headings must be letter for letter those of plovek, the count of echo
// records must agree with N, the listing must be complete and its voltages the differences of its
// potentials, and nothing may follow the last row. Throws FileError otherwise.
Results read_results(std::string_view bytes);

}  // namespace informe
