// A byte stream to a board: the bottom of every line, under its protocol. A kind of stream is a
// table of operations (tcp_stream.cpp, ssh.cpp); a stream that needs one below it (a proxy, TLS)
// keeps that one in its state. The link (link.h) reads and writes only through these.
#pragma once
#include <memory>
#include <string_view>

enum class ReadResult { data, timeout, closed };
enum class WriteResult { sent, timeout, stopped, closed };

struct Stream;

struct StreamOps {
  // Reads what has come, without waiting: the bytes put in `into`, 0 for none now, -1 when the
  // stream has closed.
  long (*readSome)(Stream& stream, char* into, size_t most);
  // Takes what it can of the bytes now: the bytes taken, 0 for none now, -1 when it has closed.
  long (*writeSome)(Stream& stream, std::string_view bytes);
  // Whether bytes have come that a poll of the socket would not show (read and decoded already).
  bool (*hasBuffered)(Stream& stream);
  // Sends on what the stream's own buffers still hold after writes (null for none).
  void (*flush)(Stream& stream);
  void (*close)(Stream& stream);
  // What a write that must wait polls the socket for: room in it (POLLOUT), or messages that
  // bring room (POLLIN: SSH's window adjustments).
  short waitToWrite;
};

struct Stream {
  const StreamOps* ops = nullptr;
  int socket = -1;  // the descriptor to poll: the socket at the bottom
  std::shared_ptr<void> state;  // the kind's own (a libssh session, the stream below)
  bool closed = true;
};

// Reads what comes within timeoutMs (what is there now, for 0) into `into`: `got` is the count.
// A stop signal ends the wait.
ReadResult streamRead(Stream& stream, char* into, size_t most, long& got, int timeoutMs);
// Sends every byte within timeoutMs; a stream that takes nothing for that long, or a stop
// signal, ends it.
WriteResult streamWrite(Stream& stream, std::string_view bytes, int timeoutMs);
void streamClose(Stream& stream);
