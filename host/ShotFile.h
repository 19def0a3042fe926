#pragma once
// Writing a file into the output folder so that it never escapes the folder, never lies about its
// contents, and never leaves a piece behind.
#include <cstdint>
#include <string>
#include <vector>

// Writes rBytes as the file rName (a single name, no slash) in the folder rDir, an absolute path with
// its links resolved (the caller has checked it); a folder that no longer opens as exactly that path (a
// link swapped in since) is refused. The bytes go first into
// a new file of a random name made in that folder through an open descriptor of it, exclusively and
// never through a link; every write, the flush to disk and the close are checked, and only then is it
// renamed over rName in the same folder. On failure the new file is removed, whatever rName held is kept,
// and rWhy says why (strerror). The stop signals (TERM, INT, HUP, QUIT) wait while the new file exists,
// so that a signal never leaves it behind.
bool WriteFileInFolder(const std::string& rDir, const std::string& rName, const std::vector<uint8_t>& rBytes,
                       std::string& rWhy);
