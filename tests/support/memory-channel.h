// In-memory record channels for tests of the editing layer: records as strings, failures kept.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "recordio/channel.h"
#include "recordio/text-records.h"

namespace testing_support {

class MemorySink : public recordio::RecordSink {
public:
    std::vector<std::string> records;  // ended records
    std::string current;               // the record being built
    std::optional<recordio::Failure> failure;

    bool put(std::string_view chars) override {
        current.append(chars);
        return true;
    }
    bool end_record() override {
        records.push_back(current);
        current.clear();
        return true;
    }
    bool fail(recordio::Failure f) override {
        failure = f;
        return false;
    }
};

// Reads the text as lines ended by LF (a CR also ends a record's data); the end of the text
// is the end of file, raised as a failure.
class MemorySource : public recordio::TextRecords {
public:
    using TextRecords::TextRecords;
    // What is left unread, for checks of where the next read would begin.
    std::string rest() const { return text().substr(position()); }
    // Reads the text again from its start.
    void rewind() { move_to(0); }
};

}  // namespace testing_support
