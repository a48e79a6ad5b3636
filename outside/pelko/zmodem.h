// ZMODEM through lrzsz: rz or sz started with its standard input and output relayed through
// the telnet link.
#pragma once
#include <string>
#include <vector>

#include "telnet.h"

// Runs the program (rz or sz and its arguments) in the directory, feeding it first what
// `pending` holds. The transfer ends when the program does; what the board sent after its end
// of the transfer (after the sender's "OO", or after the receiver's closing ZFIN) is left in
// `pending` for the script. False with the reason when the program failed, the board hung up,
// nothing moved for idleSeconds, or a stop signal came.
bool relayZmodem(Telnet& link, std::string& pending, const std::vector<std::string>& program,
                 const std::string& directory, bool receiving, int idleSeconds, std::string& why);

