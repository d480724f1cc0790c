// The one seam between the record services and the host system: handles, byte transfer,
// the device test and the process exit. Nothing above it sees a host header or an errno.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recordio::platform {

using Handle = int;

inline constexpr Handle standard_input = 0;
inline constexpr Handle standard_output = 1;
inline constexpr Handle standard_error = 2;
inline constexpr Handle auxiliary = 3;
inline constexpr Handle printer = 4;

enum class Access : std::uint8_t { read_write, read_only, write_only };

// Why an operation failed, in the terms the failure reports use.
enum class Reason : std::uint8_t {
    none,
    not_found,       // file or path not found
    access_refused,  // access refused (also every open error the table does not name)
    exists,          // the file exists and creation was asked for
    invalid,         // the system rejected the request as invalid
    no_handle,       // no free handle
    no_space,        // no space left for a write
    write_refused,   // a write refused (also every write error the table does not name)
    read_refused,    // a read refused
    no_reader,       // a pipe opened for writing that nobody reads
};

// What a name reaches, as far as an opening cares: nothing, a regular file, or something else
// (a pipe, a device, a socket, or a name the host cannot follow, such as a loop of symbolic
// links, whose opening then says why).
enum class Entry : std::uint8_t { missing, regular, special };

// Opens a file by name, untranslated. With create_new the file must not exist and is created
// writable. A directory is not opened (access_refused). The handle of an opened file is never
// one of the five standard handles; when none above them is free the reason is no_handle, and a
// file created by the attempt is removed again.
Handle open(const char* name, bool create_new, Access access, Reason& why);
// Opens an existing pipe or device for writing without waiting for a reader: no_reader when a
// pipe has none.
Handle open_for_writing_now(const char* name, Reason& why);
// A handle of its own on the auxiliary handle 3 as the program inherited it (its file, offset
// and access unchanged); not_found when handle 3 is not open.
Handle duplicate_auxiliary(Reason& why);
Entry entry_of(const char* name);
// Whether the name reaches the regular file open on h (the same file, whatever the name).
bool is_same_regular_file(const char* name, Handle h);
bool close(Handle h);

// A file written in the stead of the regular file `name`, open on h, to replace it only when it
// is complete: created beside the file the name reaches (through symbolic links) with its
// permissions. -1 with why when it cannot be made. A signal that ends the process removes it.
Handle begin_replacement(const char* name, Handle h, Reason& why);
// Ends the replacement written on h: renamed over the file it replaces when `keep`, else
// removed (and removed when the rename fails: false with why). h stays open.
bool end_replacement(Handle h, bool keep, Reason& why);

// Reads up to n bytes; 0 means the end of the data, -1 a failure (why tells).
long read(Handle h, unsigned char* buffer, long n, Reason& why);
// Writes all n bytes, going on after partial writes; false with why on failure. A pipe without
// a reader and the limit of a file's size are failures of the write, never a signal.
bool write(Handle h, const unsigned char* bytes, long n, Reason& why);
// Moves to an absolute offset.
bool seek(Handle h, std::int64_t offset);
// Cuts a regular file at the offset; anything else (a device, a pipe) is left as it is.
bool truncate(Handle h, std::int64_t offset, Reason& why);
bool is_character_device(Handle h);
// A terminal: input that can go on after an end of input was typed.
bool is_terminal(Handle h);

// The host name of the device name NUL, which is opened as a file.
const char* null_device_name();

[[noreturn]] void exit(int status);

}  // namespace recordio::platform
