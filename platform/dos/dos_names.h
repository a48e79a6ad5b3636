// DOS names of host directory entries. A host name that is a valid 8.3 name when upper-cased
// (and has no case twin in its directory) shows as itself in upper case; any other gets a
// short alias STEM~HHH.EXT made from a hash of the host name alone, so an alias keeps naming
// the same file whatever appears or goes beside it. Attributes come from the host.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_aliases.h"

constexpr unsigned char attrReadOnly = 0x01;
constexpr unsigned char attrHidden = 0x02;
constexpr unsigned char attrSystem = 0x04;
constexpr unsigned char attrDirectory = 0x10;
constexpr unsigned char attrArchive = 0x20;

struct DosEntry {
  std::string dosName;   // what DOS sees: upper-case 8.3, or an alias
  std::string hostName;  // the entry on the host
  unsigned char attributes = 0;
};

// Every regular file and directory of a host directory that can be reached (symbolic links
// followed, broken ones left out; FIFOs, sockets and devices are not listed), in the order the host lists them, with "." and ".." first unless it is a drive
// root. False when the directory cannot be read at all.
bool listHostDirectory(const std::string& hostDirectory, bool driveRoot, std::vector<DosEntry>& entries);
// The entries of a host directory that a take accepts, in the order the host lists them, with
// "." and ".." first unless it is a drive root; at most limit. take sees each entry's DOS name
// and its directory, hidden and archive attributes (the read-only one comes only with a kept
// entry: one stat each) and answers 1 (keep), 0 (pass over) or -1 (stop). One pass of the
// directory, no stat but for links, and memory of about twenty bytes a name; false when it cannot be
// read. Where a case twin or a tie of aliases shows only at the end, the entries are offered
// again from the first under their settled names, after startOver.
bool searchHostDirectory(const std::string& hostDirectory, bool driveRoot, size_t limit,
                         const std::function<int(const DosEntry&)>& take, const std::function<void()>& startOver,
                         std::vector<DosEntry>& kept);
// The host name of the entry a DOS name (or a host name, in any case) names; empty when none.
std::string findHostEntry(const std::string& hostDirectory, std::string_view dosName);
// The DOS name of a host entry of a directory; empty when it is not there.
std::string dosNameOf(const std::string& hostDirectory, std::string_view hostName);
