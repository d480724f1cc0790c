// In-memory record channels for tests of the editing layer: records as strings, failures kept.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "recordio/channel.h"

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
class MemorySource : public recordio::RecordSource {
public:
    explicit MemorySource(std::string text) : data(std::move(text)) {}

    std::string data;
    // Where the next read begins once a read has ended (the characters a read takes from its
    // window count from its next record break, failure or refill on).
    std::size_t pos = 0;
    std::optional<recordio::Failure> failure;

    bool next_record() override {
        close_window();
        if (pos >= data.size()) return fail(recordio::Failure::end_of_file);
        std::size_t lf = data.find('\n', pos);
        pos = lf == std::string::npos ? data.size() : lf + 1;
        return true;
    }
    bool fail(recordio::Failure f) override {
        close_window();
        failure = f;
        return false;
    }
    // What is left unread, for checks of where the next read would begin.
    std::string rest() const { return data.substr(next_ ? next_ - data.data() : pos); }

private:
    // The window holds the rest of the text.
    bool refill() override {
        close_window();
        if (pos >= data.size()) return fail(recordio::Failure::end_of_file);
        next_ = data.data() + pos;
        end_ = data.data() + data.size();
        return true;
    }
    void close_window() {
        if (!next_) return;
        pos = static_cast<std::size_t>(next_ - data.data());
        next_ = end_ = nullptr;
    }
};

}  // namespace testing_support
