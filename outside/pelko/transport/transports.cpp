#include "transport/transport.h"

#include <array>

extern const Transport telnetTransport, telnetSchemeTransport, sshTransport, rloginTransport, rawTransport, telnetsTransport,
    wsTransport, wssTransport;

std::span<const Transport* const> transports() {
  static constexpr std::array<const Transport*, 8> all{&telnetTransport, &telnetSchemeTransport, &sshTransport, &rloginTransport,
                                                       &rawTransport,    &telnetsTransport,      &wsTransport,  &wssTransport};
  return all;
}
