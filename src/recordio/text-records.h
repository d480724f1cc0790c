// The records of a text held in memory, as a record source: lines ended by LF (a CR also ends a
// record's data); the end of the text is the end of file, raised as a failure and kept.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "recordio/channel.h"

namespace recordio {

class TextRecords : public RecordSource {
public:
    explicit TextRecords(std::string text) : text_(std::move(text)) {}

    bool next_record() override {
        close_window();
        if (pos_ >= text_.size()) return fail(Failure::end_of_file);
        const std::size_t lf = text_.find('\n', pos_);
        pos_ = lf == std::string::npos ? text_.size() : lf + 1;
        return true;
    }
    bool fail(Failure f) override {
        close_window();
        failure_ = f;
        return false;
    }

    const std::string& text() const { return text_; }
    // Where the next read begins once a read has ended (the characters a read takes from its
    // window count from its next record break, failure or refill on).
    std::size_t position() const { return next_ ? static_cast<std::size_t>(next_ - text_.data()) : pos_; }
    // The failure last raised, if any.
    std::optional<Failure> failure() const { return failure_; }

protected:
    // Moves the next read to the start of the record at pos, a record's first character.
    void move_to(std::size_t pos) {
        close_window();
        pos_ = pos;
    }

private:
    // The window holds the rest of the text.
    bool refill() override {
        close_window();
        if (pos_ >= text_.size()) return fail(Failure::end_of_file);
        next_ = text_.data() + pos_;
        end_ = text_.data() + text_.size();
        return true;
    }
    void close_window() {
        if (!next_) return;
        pos_ = static_cast<std::size_t>(next_ - text_.data());
        next_ = end_ = nullptr;
    }

    std::string text_;
    std::size_t pos_ = 0;
    std::optional<Failure> failure_;
};

}  // namespace recordio
