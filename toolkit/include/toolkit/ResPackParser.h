#pragma once
// The text formats of a resource pack, parsed from byte buffers: the index pack.txt (ResPackIndex.cpp)
// and the strings files strings.LANG.txt (ResPackStrings.cpp), with the line lexing and checks they share
// (ResPackLex.cpp); the checks a PNG file passes before it is decoded are png::Inspect (media/PngCodec.h).
// Nothing here touches the file system, so tests and fuzzers feed these functions any bytes.
// ResMgr::OpenPack puts them together.
//
// Every problem is appended to rErrors as one line "FILE:LINE: message (id N)"; the line or the id part
// is left out where none applies.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace respack {

// A pack's index and each strings file may hold at most this many bytes.
constexpr size_t MAX_TEXT_FILE_BYTES = size_t(1) << 20;
// A PNG file of a pack may hold at most this many bytes.
constexpr size_t MAX_PNG_FILE_BYTES = size_t(16) << 20;
// Largest width and height of a pack's picture.
constexpr int32_t MAX_BITMAP_SIDE = 2048;
// All PNG files of a pack together may hold at most this many bytes, and all its pictures together at
// most this many pixels (sixteen pictures of the largest size), so that no index makes the loader read
// or keep without end.
constexpr uint64_t MAX_PACK_PNG_BYTES = uint64_t(256) << 20;
constexpr uint64_t MAX_PACK_PIXELS = uint64_t(16) * MAX_BITMAP_SIDE * MAX_BITMAP_SIDE;

constexpr const char* INDEX_FILE = "pack.txt";

// "FILE:LINE: message (id N)"; nLine 0 leaves out the line, nId < 0 the id.
std::string FormatError(const std::string& rFile, int32_t nLine, const std::string& rMessage,
                        int32_t nId = -1);

// Byte offset of the first byte that is not part of well-formed UTF-8 (overlong forms, surrogates and
// code points above U+10FFFF are not well formed); npos when all of aText is well formed.
size_t FindInvalidUtf8(std::string_view aText);

// True for a language name as it appears in strings.LANG.txt: two or three lower-case letters, then
// optionally '-' or '_' and two to eight letters or digits ("en", "de", "pt_BR").
bool IsValidLanguage(std::string_view aLang);

// What an entry of the index names: a picture or a sound.
enum class EntryKind { Bitmap, Sound };

// One "bitmap ID FILE [LANG]" or "sound ID FILE" entry of the index.
struct IndexEntry {
    EntryKind eKind = EntryKind::Bitmap;
    uint16_t nId = 0;
    std::string aFile;
    int32_t nLine = 0;
    std::string aLang; // the language of a picture given per language; empty for the default picture
};
using BitmapEntry = IndexEntry;

// A pack's name, as a "base NAME" line gives it, may hold at most this many bytes.
constexpr size_t MAX_PACK_NAME_BYTES = 64;

// The "base NAME" line of an index: the pack this one changes. nLine is 0 when the index has none;
// bRefused is set when a base line was given but refused (the pack's base is then not known).
struct IndexBase {
    std::string aName;
    int32_t nLine = 0;
    bool bRefused = false;
};

// True for a pack's name: 1 to MAX_PACK_NAME_BYTES letters, digits, '-', '_' or '.', not starting with
// '.' (so never "." or "..", a hidden folder or a path). Otherwise sets rWhy.
bool IsValidPackName(std::string_view aName, std::string& rWhy);

// Parses the index. Lines are "bitmap ID FILE", "bitmap ID FILE LANG" or "sound ID FILE" with blanks or
// tabs between the fields; blank lines and lines whose first non-blank character is '#' are ignored.
// FILE must pass IsSafeRelativePath (toolkit/EdgeRules.h). A bitmap with LANG (a name IsValidLanguage
// accepts) is that id's picture for that language; the one without is its default, which every id given
// per language must also have. Returns the well-formed entries in file order; an id given twice for the
// same kind (and, for bitmaps, the same language) is reported and only its first entry kept (a bitmap and
// a sound may share an id); a language picture without a default is reported and left out. The ids of
// refused bitmap lines that did name an id go to pRefusedIds, so that a caller does not report them once
// more as missing. Whether the pack has the language is for the caller to check.
// One line "base NAME" (NAME passing IsValidPackName) names the pack this one changes; it goes to pBase.
// A second base line, or one with a bad name, is reported.
std::vector<IndexEntry> ParseIndex(std::string_view aText, const std::string& rFile,
                                   std::vector<std::string>& rErrors,
                                   std::set<uint16_t>* pRefusedIds = nullptr, IndexBase* pBase = nullptr);

// Decodes the inside of a quoted text: "\"" "\\" and "\n" are the escapes; a bare '"', any other
// backslash and control characters are errors. On failure returns false and sets rWhy. EscapeText
// (toolkit/EdgeRules.h) is its reverse.
bool UnescapeText(std::string_view aInside, std::string& rOut, std::string& rWhy);

// Parses a strings file: lines "ID \"TEXT\"" (the id, exactly one blank, the quoted text), blank lines
// and '#' comment lines ignored, a leading UTF-8 byte order mark skipped. Each line must be well-formed
// UTF-8. Returns the texts by id; a duplicate id is reported and only its first text kept. pRefusedIds
// as for ParseIndex; pLines, when given, receives the line of each text returned.
std::map<uint16_t, std::string> ParseStrings(std::string_view aText, const std::string& rFile,
                                             std::vector<std::string>& rErrors,
                                             std::set<uint16_t>* pRefusedIds = nullptr,
                                             std::map<uint16_t, int32_t>* pLines = nullptr);

} // namespace respack
