#pragma once
// A window's picture as a PNG file: the shots of a script and of a journal's playback.
#include <string>

class Window;

// Composes what rWindow shows, encodes it as PNG and writes it as the file rName in the folder rDir
// through WriteFileInFolder (host/ShotFile.h): nothing half-written, nothing outside the folder. False
// with the reason in rError: the encoder's, or "cannot write PATH: why", shown by PrintableText (a
// folder's name comes from outside).
bool WriteWindowShot(const Window& rWindow, const std::string& rDir, const std::string& rName,
                     std::string& rError);
