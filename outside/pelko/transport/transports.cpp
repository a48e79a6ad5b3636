#include "transport/transport.h"

#include <array>

extern const Transport telnetTransport, telnetSchemeTransport, sshTransport, rloginTransport, rawTransport;

std::span<const Transport* const> transports() {
  static constexpr std::array<const Transport*, 5> all{&telnetTransport, &telnetSchemeTransport, &sshTransport, &rloginTransport,
                                                       &rawTransport};
  return all;
}
