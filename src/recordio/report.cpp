// Run-time error reports on standard error and the reporting flag.
#include "recordio/report.h"

#include <charconv>
#include <string>

#include "recordio/platform.h"

namespace recordio {
namespace {

bool reporting_flag = false;

}  // namespace

bool reporting() { return reporting_flag; }

void write_report(Site site, Reported what, std::string_view name) {
    // Set before anything is written: Statement::fail returns early once the flag is up, so a
    // failure while end_run closes the units starts no second report.
    reporting_flag = true;
    // Eight characters hold any 16-bit line (-32768 takes six); an error number must fit in eight
    // too.
    char digits[8];
    std::string text = "\r\n";
    if (site.line != 0) {
        auto end = std::to_chars(digits, digits + sizeof digits, site.line).ptr;
        text.append(site.routine).append("(").append(digits, end).append(") : ");
    }
    auto end = std::to_chars(digits, digits + sizeof digits, what.number).ptr;
    text.append("run-time error F").append(digits, end).append(": ").append(what.statement);
    text.append("(");
    // Below 6100 the name and closing parenthesis are left out, so the message directly follows
    // "READ(".
    if (what.number >= 6100) text.append(name).append(")\r\n- ");
    text.append(what.message).append("\r\n");
    platform::Reason why{};
    platform::write(platform::standard_error, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<long>(text.size()), why);
}

}  // namespace recordio
