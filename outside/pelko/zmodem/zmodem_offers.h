// The file offers in the stream that a sending board gives rz: each ZFILE header and the
// subpacket that names the file, read as rz reads them (the high bit of a header's pads, ZDLE,
// format and hex digits ignored, XON and XOFF passed over). A name that Pelko refuses is answered
// with ZSKIP and never reaches rz, which would end the whole batch on a name it refuses itself;
// what could be an offer but cannot be read as one is dropped, so rz acts on no name that Pelko
// has not judged. A ZSINIT is answered here and kept from rz, so rz never reads the stream in
// another mode than the filter does.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zmodem/zmodem_data.h"
#include "zmodem/zmodem_frames.h"

struct OfferFilter {
  // The reason a name is refused, or empty when it is taken.
  std::function<std::string(const std::string& name)> refusal;
  // Called for each offer refused, with the board's name for the file (empty for an unreadable
  // one) and the reason.
  std::function<void(const std::string& name, const std::string& reason)> skipped;
  // Called for each offer passed on to rz, with the name and the size the board announced
  // (-1 when it gave none).
  std::function<void(const std::string& name, long long size)> taken;
  std::string held;  // the start of what may be an offer, not passed on yet
  FileDataTracker fileData;  // of what went on to rz: where rz reads data, and how far it came
  std::vector<std::string> tooLarge;  // offers skipped for a size past ZMODEM's 32-bit offsets
};

// Feeds what the board sent: what rz may have goes to `out`, a ZSKIP for each refused offer to
// `answers` (for the board).
void filterOffers(OfferFilter& filter, std::string_view received, std::string& out, std::string& answers);
// Passes on whatever the filter still holds.
void releaseOffers(OfferFilter& filter, std::string& out);
