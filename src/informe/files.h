// The files of plovek-informe on the host: where a name leads, a reading that takes no more
// than a bound, and the writing of a file whole or not at all.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace informe {

// Where a name leads once the symbolic links of its last component are followed: the file it
// reaches (name empty), or for a file not yet made the directory it would be made in and its
// name there. Two names with the same place are one file, whatever their spelling; a place
// that cannot be known (its directory is missing, a loop of links) is the name itself.
struct Place {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;

    friend bool operator==(const Place&, const Place&) = default;
};

Place place_of(const std::string& name);
// The place of an open descriptor when it is a regular file, which a name can reach.
std::optional<Place> place_of(int descriptor);

// Reads descriptor `fd` to its end, but never more than `limit` + 1 bytes: `bytes` then holds
// more than `limit` and the rest is left unread. Returns 0, or the error of the reading.
int read_bounded(int fd, std::size_t limit, std::string& bytes);

// Gives the file that `name` leads to the contents `bytes`, and returns 0 or the error that
// stopped it. A regular file, or a new one, is written under a temporary name in its own
// directory and renamed over it only when every byte was written: a failure leaves the old
// file as it was and nothing beside it. The new file keeps the old one's permissions, and a
// file without write permission is not replaced. A device or a FIFO is written directly.
int write_whole(const std::string& name, std::string_view bytes);

}  // namespace informe
