// A temporary file without a name, gone with the last descriptor of it: nothing is left behind
// however the viewer ends. In TMPDIR (else /tmp); -1 when none can be made.
#pragma once

int unnamedTemporaryFile();
