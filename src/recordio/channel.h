// The channel between the record editing layer and whatever holds the records: a unit's
// connection in a run, an in-memory record list in tests.
#pragma once

#include <string_view>

#include "recordio/failures.h"

namespace recordio {

// Every operation returns false when the statement has ended (a failure was raised and caught,
// or ignored while a report is written); the caller then stops at once and returns false.
class RecordSink {
public:
    // Places characters at the end of the current record.
    virtual bool put(std::string_view chars) = 0;
    // Ends the current record and begins a new, empty one.
    virtual bool end_record() = 0;
    // Raises a failure of the statement; returns false, or does not return when it is reported.
    virtual bool fail(Failure f) = 0;

protected:
    ~RecordSink() = default;
};

// Reading goes through a window: characters that the source holds at hand, from the next one
// on, which get hands out without a call of the source. The source moves past the characters
// taken from the window when it refills the window, passes to the next record or raises a
// failure.
class RecordSource {
public:
    static constexpr int end_of_record = -1;
    // Gives the next character of the current record and moves past it. At the record's end
    // (a CR or LF) gives end_of_record and stays there.
    bool get(int& ch) {
        if (next_ == end_ && !refill()) return false;
        const unsigned char c = static_cast<unsigned char>(*next_);
        if (c == '\r' || c == '\n') {
            ch = end_of_record;
            return true;
        }
        ++next_;
        ch = c;
        return true;
    }
    // Takes the characters of the current record that follow for as long as keep(ch) holds,
    // handing each to take(ch): stops before the first one it does not keep, at the record's
    // end, or at the end of the window (get goes on from there in every case).
    template <typename Keep, typename Take>
    void take_while(Keep keep, Take take) {
        const char* next = next_;
        const char* const end = end_;
        for (; next != end; ++next) {
            const unsigned char c = static_cast<unsigned char>(*next);
            if (c == '\r' || c == '\n' || !keep(c)) break;
            take(c);
        }
        next_ = next;
    }
    // Passes over the rest of the current record and its line end: the next get reads the
    // first character of the next record.
    virtual bool next_record() = 0;
    virtual bool fail(Failure f) = 0;

protected:
    ~RecordSource() = default;
    // Moves past the characters taken from the window and sets a new one of at least one
    // character. Returns false when the statement has ended.
    virtual bool refill() = 0;
    // The window: next_ is the next character to give, end_ is just past the last.
    const char* next_ = nullptr;
    const char* end_ = nullptr;
};

}  // namespace recordio
