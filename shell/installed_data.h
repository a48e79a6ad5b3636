// The files an installed Kestrin brings along: the help file and the documents, copied into
// the current directory when they are missing there, and the outside programs, found after
// everything else on the PATH.
#pragma once

// Copies KESTRIN.HLP, KESTRIN.DOC and PELKO.DOC from the installed data when the current
// directory lacks them; says so on standard error for each one.
void provideMissingDataFiles();
// Puts the installed outside programs at the end of PATH: the stand-ins (list, pkunzip) from
// libexec, and Pelko from the installed bin directory, for a Kestrin started by its full path.
void addStandInsToPath();
