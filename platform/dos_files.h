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
bool seekFile(FileHandle file, long long offset);
// Closes the handle if it is open and makes it noFile.
void closeFile(FileHandle& file);
bool removeFile(std::string_view dosName);
