#include "transport/transport.h"

#include <array>

extern const Transport telnetTransport, sshTransport;

std::span<const Transport* const> transports() {
  static constexpr std::array<const Transport*, 2> all{&telnetTransport, &sshTransport};
  return all;
}
