// Long lists for less: one read in pieces, the copy converted first and last piece first.
#include "outside/list/large_list.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "outside/list/cp437_text.h"
#include "outside/list/temporary_file.h"

namespace {
// The file is judged and converted in pieces of a quarter megabyte, each read in blocks.
constexpr off_t pieceBytes = 1 << 18, blockBytes = 1 << 16;

struct Piece {
  uint64_t converted = 0;  // its length once converted
  bool plain = true, endsText = false;
};

// Whether the byte before a place is a CR: a line feed there ends a CR LF.
bool afterCarriageReturnAt(int input, off_t at) {
  char before = 0;
  return at > 0 && pread(input, &before, 1, at - 1) == 1 && before == '\r';
}

// block(bytes, length, own) for a piece of the input, block by block (own), and then for the
// byte after it (not own; none at the end of the file), which says whether a CR at its end
// ends a CR LF. False on a read error.
template <typename Block>
bool readPiece(int input, off_t start, off_t end, Block block) {
  unsigned char bytes[blockBytes];
  const auto readAt = [&](off_t at, size_t length) {
    for (size_t done = 0; done < length;) {
      const ssize_t n = pread(input, bytes + done, length - done, at + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return done;
      done += static_cast<size_t>(n);
    }
    return length;
  };
  for (off_t at = start; at < end; at += blockBytes) {
    const size_t length = static_cast<size_t>(std::min<off_t>(blockBytes, end - at));
    if (readAt(at, length) != length) return false;
    block(bytes, length, true);
  }
  block(bytes, readAt(end, 1), false);
  return true;
}

// work(piece) for every piece, shared out among threads.
template <typename Work>
void inThreads(size_t pieces, size_t threads, Work work) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (size_t t = 1; t < threads; ++t) {
    workers.emplace_back([&] {
      for (size_t k; (k = next++) < pieces;) work(k);
    });
  }
  for (size_t k; (k = next++) < pieces;) work(k);
  for (std::thread& worker : workers) worker.join();
}

size_t helpingThreads() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8); }

bool convertPiece(int input, int copy, off_t size, const std::vector<Piece>& pieces, const std::vector<uint64_t>& at, size_t k) {
  const off_t start = static_cast<off_t>(k) * pieceBytes;
  Cp437Converter converter{afterCarriageReturnAt(input, start)};
  std::string text;
  uint64_t written = 0;
  bool ok = true;
  const bool read = readPiece(input, start, std::min(size, start + pieceBytes), [&](const unsigned char* bytes, size_t length, bool own) {
    if (!own || !ok) return;
    text.clear();
    converter.convert(bytes, length, text);
    for (size_t done = 0; ok && done < text.size();) {
      const ssize_t n = pwrite(copy, text.data() + done, text.size() - done, static_cast<off_t>(at[k] + written + done));
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      done += ok ? static_cast<size_t>(n) : 0;
    }
    written += text.size();
  });
  return read && ok && written == pieces[k].converted;  // else the file changed under us
}
}  // namespace

PagedList largeListForLess(int input, off_t size) {
  const size_t count = static_cast<size_t>((size + pieceBytes - 1) / pieceBytes);
  std::vector<Piece> pieces(count);
  std::atomic<bool> readable{true};
  inThreads(count, helpingThreads(), [&](size_t k) {
    Piece& piece = pieces[k];
    const off_t start = static_cast<off_t>(k) * pieceBytes, end = std::min(size, start + pieceBytes);
    const bool afterCarriageReturn = afterCarriageReturnAt(input, start);
    Cp437Converter converter{afterCarriageReturn};
    PlainCheck check{afterCarriageReturn};  // a CR that ended the piece before is judged here
    const bool read = readPiece(input, start, end, [&](const unsigned char* bytes, size_t length, bool own) {
      check.feed(bytes, length);  // and a CR at the end of this one with the byte after it
      if (own) piece.converted += converter.measure(bytes, length);
    });
    if (!read) readable = false;
    piece.plain = end == size ? check.finished() : check.plain;
    piece.endsText = converter.ended;
  });
  PagedList paged;
  if (!readable) return paged;
  if (std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.plain; })) {
    paged.shown = input;
    return paged;
  }
  // Where each piece goes in the copy; a Ctrl-Z ends the text, and the pieces after it with it.
  const size_t last = static_cast<size_t>(std::find_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.endsText; }) - pieces.begin());
  const size_t used = std::min(last + 1, count);
  std::vector<uint64_t> at(used + 1, 0);
  for (size_t k = 0; k < used; ++k) at[k + 1] = at[k] + pieces[k].converted;
  const int copy = unnamedTemporaryFile();
  if (copy < 0 || ftruncate(copy, static_cast<off_t>(at[used])) != 0) {
    if (copy >= 0) close(copy);
    return paged;
  }
  // The first piece and the last two, where less looks first, before it starts.
  for (const size_t k : {size_t{0}, used - 1, used >= 2 ? used - 2 : size_t{0}}) {
    if (!convertPiece(input, copy, size, pieces, at, k)) {
      close(copy);
      return paged;
    }
  }
  paged.shown = copy;
  if (used <= 3) return paged;
  const pid_t parent = getpid();
  paged.converting = fork();
  if (paged.converting == 0) {
    // Out of the terminal's way (its signals are less's), and gone with less.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    inThreads(used - 3, 2, [&](size_t k) { (void)convertPiece(input, copy, size, pieces, at, k + 1); });
    _exit(0);
  }
  if (paged.converting < 0) {  // no process of its own: converted here, before less starts
    inThreads(used - 3, helpingThreads(), [&](size_t k) { (void)convertPiece(input, copy, size, pieces, at, k + 1); });
  }
  return paged;
}
