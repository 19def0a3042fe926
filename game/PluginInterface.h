#pragma once
// The interface between the quorvan program and the game plug-in libquorvan.so, shared by both sides
// (and by the stand-in plug-ins of the tests): the two exported entry points, their types, and the build
// stamp record that one of them hands over.
#include <cstddef>

class ResMgr;
class Window;

// The build stamp that the plug-in hands to its host. The record is an exported format of exactly 51
// bytes: each text is zero-terminated inside its field, and only the bytes up to and including each
// terminator are significant (a host reads a text up to its zero or the end of its field).
struct VersionRecord {
    char aBuildTime[20]; // "19:16:54"
    char aBuildDate[20]; // "Mar  9 2000"
    char aUpdateNo[5];   // "569"
    char cMinorLetter;   // 'a', no terminator
    char aBuildNo[5];    // "4955"
};

static_assert(sizeof(VersionRecord) == 51, "the version record is 51 bytes");
static_assert(offsetof(VersionRecord, aBuildTime) == 0);
static_assert(offsetof(VersionRecord, aBuildDate) == 20);
static_assert(offsetof(VersionRecord, aUpdateNo) == 40);
static_assert(offsetof(VersionRecord, cMinorLetter) == 45);
static_assert(offsetof(VersionRecord, aBuildNo) == 46);

// The exported entry points, by their plain (extern "C") names.
// StartQuorvan: opens the game window with pResMgr, whose ownership passes to the window; pParent may be
// null. The window lives until the player closes it.
using StartQuorvanFn = void (*)(Window* pParent, ResMgr* pResMgr);
constexpr const char* kStartQuorvanExport = "StartQuorvan";
// GetVersionInfo: a new record on the heap (global new) on every call; the caller owns it.
using GetVersionInfoFn = VersionRecord* (*)();
constexpr const char* kGetVersionInfoExport = "GetVersionInfo";

// The entry points themselves, for a build that links the game in (the page); the program finds them
// in the loaded plug-in by name instead.
extern "C" void StartQuorvan(Window* pParent, ResMgr* pResMgr);
extern "C" VersionRecord* GetVersionInfo();
