// How far the file data of a ZMODEM stream has come, read from the sender's side of it: a
// ZDATA header gives the offset of the data that follows, and each byte of its subpackets moves
// it on. Progress is file data past the highest offset the file has reached, so a sender that
// is sent back again and again (ZRPOS) makes none, however many bytes it sends, and a slow line
// makes some with every byte (what reaches the disk comes in blocks).
#pragma once
#include <string>
#include <string_view>

struct FileDataTracker {
  long long forward = 0;  // the file bytes that moved past the highest offset, and the files begun
  long long highest = 0;  // the highest offset the current file has reached
  long long offset = -1;  // where the data now coming belongs; -1 outside a data frame
  std::string held;       // the start of a header cut off by the end of what came
  bool crc32 = false;     // the data frame's subpackets end in CRC-32 (else CRC-16)
  bool escaped = false;   // a ZDLE came last
  int checkLeft = 0;      // bytes of a subpacket's check still to come
  bool frameEnds = false; // the subpacket whose check is coming ends the data frame
};

// Feeds what the sender sent.
void trackFileData(FileDataTracker& tracker, std::string_view bytes);
