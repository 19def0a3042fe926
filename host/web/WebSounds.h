#pragma once
// The page's pack carries its sounds as effect text (NAME.sfx, a few hundred bytes each) instead of WAV
// (about a megabyte for the default pack). Before the pack is opened, each effect is rendered by the
// pack tool's synthesiser, compiled into the page, into NAME.wav beside it in the page's in-memory file
// system: the pack then loads it as on the desktop, and the samples are the desktop pack's to the bit.
#include <string>
#include <vector>

// Renders every NAME.sfx in rDir that has no NAME.wav yet. A file that cannot be read, parsed or
// written adds its lines to rErrors ("FILE:LINE: message") and gives no WAV (its sound stays silent).
// Returns how many sounds were made.
int MakePackSounds(const std::string& rDir, std::vector<std::string>& rErrors);
