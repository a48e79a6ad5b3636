// Files by their DOS names, opened, read, written and positioned in binary through handles.
// A name is found case-insensitively, so a host file kestrin.dat is the DOS file KESTRIN.DAT;
// a new file takes the upper-case DOS name.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

using FileHandle = int;
constexpr FileHandle noFile = -1;

enum class OpenMode {
  ReadWrite,        // an existing file, for reading and writing
  ReadOnly,         // an existing file, for reading
  CreateReadWrite,  // read and write, created when missing, never truncated
  Append,           // writing at the end, created when missing
};

// The host path of a DOS name (relative names in the current directory), found without regard
// to case; for a name that is not there, the path it would be created under. Empty when the
// name cannot be mapped.
std::string hostPath(std::string_view dosName);

FileHandle openFile(std::string_view dosName, OpenMode mode);
// Bytes read (0 at the end of the file or on an invalid handle).
size_t readFile(FileHandle file, void* into, size_t length);
size_t writeFile(FileHandle file, const void* from, size_t length);
// Writes a whole record at an offset. A write that the disk cuts short (full, or over a size
// limit) leaves no part of the record behind past the file's old end. False on failure.
bool writeRecord(FileHandle file, long long offset, const void* from, size_t length);
// Appends a whole record at the end of the file, or nothing: a write cut short is cut back.
bool appendRecord(FileHandle file, const void* from, size_t length);
bool seekFile(FileHandle file, long long offset);
// Creates a file that does not exist yet with exactly these bytes, or nothing at all: the bytes
// go to a temporary name first, which then takes the file's name. False when the file exists,
// its directory is missing or the disk refuses the bytes.
bool createWholeFile(std::string_view dosName, const void* from, size_t length);
// Removes the temporaries of the file that a Kestrin which no longer runs left behind (killed
// while it created the file), and nothing else.
void removeStaleTemporaries(std::string_view dosName);
// True when the open handle is still the file that the DOS name names (it has not been removed,
// renamed or replaced since it was opened).
bool handleNamesFile(FileHandle file, std::string_view dosName);
// What tells one state of a file on disk from another: which file the name names, its size
// and its last change. Equal stamps: nothing has changed it.
struct FileStamp {
  unsigned long long device = 0, inode = 0;
  long long size = -1, changed = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(std::string_view dosName);
// True when a file of that name (in the current directory when relative) can be opened for
// reading; directories and missing files give false.
bool fileExists(std::string_view dosName);
// True when the name names an entry of any kind (a file, a directory) that exists.
bool entryExists(std::string_view dosName);
// Closes the handle if it is open and makes it noFile.
void closeFile(FileHandle& file);
bool removeFile(std::string_view dosName);
