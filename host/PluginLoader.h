#pragma once
// Loads the game plug-in libquorvan.so and resolves its two exports.
#include <string>

#include "game/PluginInterface.h"

// The build stamp of the plug-in, read from its version record.
struct VersionStamp {
    std::string aBuildTime;
    std::string aBuildDate;
    std::string aUpdateNo;
    char cMinorLetter = 0;
    std::string aBuildNo;
};

// Owns the loaded plug-in: dlopen on Load, dlclose on destruction. Every window made by the plug-in must
// be gone before the loader is destroyed, since their code lives in the library.
class PluginLoader {
public:
    PluginLoader() = default;
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // The plug-in of this installation, an absolute path: libquorvan.so in the library folder chosen at
    // configure time, found relative to the running program's folder (../lib/quorvan by default). False
    // with rError when the program's own path cannot be read.
    static bool GetDefaultPath(std::string& rPath, std::string& rError);
    // The default resource pack: packs/default in the data folder chosen at configure time, relative to
    // the running program's folder (../share/quorvan by default).
    static bool GetDefaultPackDir(std::string& rDir, std::string& rError);

    // Loads the library at the absolute path rPath (RTLD_NOW | RTLD_LOCAL) and resolves both exports
    // before anything in it is called. False with a one-line rError naming the file, and the symbol
    // when one is missing; nothing stays loaded then.
    bool Load(const std::string& rPath, std::string& rError);

    // The plug-in's StartQuorvan (which takes ownership of the resource manager it is given); null
    // before a Load that succeeded.
    StartQuorvanFn GetStart() const { return mpStart; }
    // Reads the plug-in's build stamp; the record it hands over is freed here. False with rError when
    // the plug-in hands over no record.
    bool GetVersion(VersionStamp& rStamp, std::string& rError) const;

    const std::string& GetPath() const { return maPath; }

private:
    void* mpHandle = nullptr;
    StartQuorvanFn mpStart = nullptr;
    GetVersionInfoFn mpVersion = nullptr;
    std::string maPath;
};

// Reads the sizeof(VersionRecord) bytes of a version record at p: text fields end at their zero or at the
// end of their field.
VersionStamp ReadVersionRecord(const unsigned char* p);
