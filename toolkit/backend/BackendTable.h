#pragma once
// The backends of this build, chosen by name ("headless", "sdl", ...). Nothing else names a backend
// type: the host asks the table for a backend by the name its options give, and a name the build does
// not have is an error, never a quiet fall-back to another backend.
//
// Each backend folder (toolkit/backend/<name>/) builds a target of its own and defines one create
// function of type BackendCreateFn; its CMakeLists.txt names the function and the target
// (QUORVAN_BACKEND_CREATE, QUORVAN_BACKEND_TARGET). toolkit/backend/CMakeLists.txt lists the folders
// of the build (QUORVAN_BACKENDS) and generates the table's rows from them (BackendEntries.cpp.in), so
// a new backend is one folder and one word in that list.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class Backend;

// What the program's options say about the backend; each backend reads the fields that concern it.
struct BackendConfig {
    int32_t nStartTimeOfDayMs = 12 * 3600 * 1000; // headless: the time of day the virtual clock starts at
    int32_t nScale = 0;                           // sdl: zoom factor; 0 the largest that fits the screen
    bool bFullscreen = false;                     // sdl: windows start fullscreen
    std::string aIconPath;                        // sdl: a PNG shown as every window's icon (empty: none)
};

// Makes the backend, or returns null with a one-line reason in rError (no display, invalid options).
using BackendCreateFn = std::unique_ptr<Backend> (*)(const BackendConfig& rConfig, std::string& rError);

struct BackendEntry {
    const char* pName;
    BackendCreateFn pCreate;
};

// Every backend of this build, in the order QUORVAN_BACKENDS lists them.
std::span<const BackendEntry> GetBackendTable();

// The entry named aName; null when this build has no such backend.
const BackendEntry* FindBackend(std::string_view aName);

// The names of this build's backends, comma-separated ("headless, sdl"), for messages.
std::string ListBackendNames();

// Finds the backend named aName and makes it. Null with a one-line reason in rError when the build has
// no backend of that name ("no backend 'web' in this build (it has headless, sdl)") or making it fails.
std::unique_ptr<Backend> CreateBackend(std::string_view aName, const BackendConfig& rConfig,
                                       std::string& rError);
