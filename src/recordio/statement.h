// One input/output statement while it runs: its site, its kind, its options, the connection it
// borrows and the status it returns. It is the channel through which the editing layer reaches
// the connection, and the one place where a failure is raised.
#pragma once

#include <cstdint>
#include <string_view>

#include "recordio/channel.h"
#include "recordio/connection.h"
#include "recordio/failures.h"
#include "recordio/report.h"

namespace recordio {

struct Options {
    bool error_return = false;  // catches every failure, the end of file included
    bool end_return = false;    // catches only the end of file
};

class Statement final : public RecordSink, public RecordSource {
public:
    // `name` is what a report names when the statement has no connection (an opening, or the
    // close of a connection that is gone when the close ends).
    Statement(Site site, StatementKind kind, Connection* connection, Options options = {},
              std::string_view name = {})
        : site_(site), kind_(kind), options_(options), connection_(connection), name_(name) {}
    // The characters that the statement took from its window count as read.
    ~Statement() { close_window(); }

    bool put(std::string_view chars) override;
    bool end_record() override;
    bool next_record() override;
    // Raises a failure: ignored while a report is written, caught by an option (the statement
    // ends with its status), or reported, which ends the run. Returns false when it returns.
    bool fail(Failure f) override;
    // Raises the failure that a transfer met, if it met one. Returns false when it did.
    bool proceed(Outcome o) { return !o || fail(*o); }

    std::int16_t status() const { return status_; }
    Connection* connection() const { return connection_; }
    void set_connection(Connection* c) { connection_ = c; }

private:
    bool refill() override;
    // The connection moves past the characters taken from the window, which closes.
    void close_window();

    Site site_;
    StatementKind kind_;
    Options options_;
    Connection* connection_;
    std::string_view name_;
    std::int16_t status_ = 0;
};

}  // namespace recordio
