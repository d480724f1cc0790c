// Run-time error reports: the site of a statement that a report names, the report itself on
// standard error, and the reporting flag.
#pragma once

#include <cstdint>
#include <string_view>

namespace recordio {

// Where a statement stands in the program: its routine and its line. A site without a line
// (a statement of no routine) shows no position in a report.
struct Site {
    std::string_view routine;
    std::int16_t line = 0;
};

// One routine of the program; `SUBIMP(136)` is the site of its statement at line 136.
class Routine {
public:
    constexpr explicit Routine(std::string_view name) : name_(name) {}
    constexpr Site operator()(int line) const { return {name_, static_cast<std::int16_t>(line)}; }

private:
    std::string_view name_;
};

// A failure as its report shows it: the error number, the statement that failed (its name, such
// as "READ") and the message. The record services raise their own failures; a routine above
// them raises failures of its own through `report` with their texts.
struct Reported {
    int number;
    std::string_view statement;
    std::string_view message;
};

// Set when a report begins; from then on every failure is ignored.
bool reporting();

// Sets the reporting flag and writes the report of the failure of the statement at `site`,
// which names the file or device `name`. The caller ends the run.
void write_report(Site site, Reported what, std::string_view name);

}  // namespace recordio
