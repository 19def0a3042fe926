// Fuzzes the headless script parser. A parsed script holds only commands within their documented ranges
// and shot names that stay inside the output folder; a refused one gets one line "FILE:LINE: message".
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "host/Script.h"
#include "toolkit/EdgeRules.h"

// Hands the raw input bytes, zero bytes included, to ParseScript under a fixed file name and
// checks whichever outcome it reports. A refusal is checked for its error text and an empty
// command list and returns early; a success is walked once, command by command. A broken check
// aborts inside Require, so a return of 0 means that each check reached has held.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    using fuzzcheck::Require;
    const std::string aText(reinterpret_cast<const char*>(pData), nSize);
    const std::string aFile = "play.script";
    Script aScript;
    std::string aError;
    if (!ParseScript(aFile, aText, aScript, aError)) {
        // The name has 11 characters, so the first 12 must equal "play.script:"; a shorter or
        // empty error fails too.
        Require(aError.compare(0, aFile.size() + 1, aFile + ":") == 0, "an error does not begin with FILE:");
        Require(aError.find('\n') == std::string::npos, "an error spans more than one line");
        Require(aScript.aCommands.empty(), "a refused script is filled");
        return 0;
    }
    Require(aError.empty(), "a parsed script comes with an error");
    int nLastLine = 0;
    for (const ScriptCommand& r : aScript.aCommands) {
        Require(r.nLine > nLastLine, "commands are not in line order");
        nLastLine = r.nLine;
        switch (r.eKind) {
        case ScriptCommand::Kind::Wait:
            Require(r.nMs <= kMaxScriptWaitMs, "a wait is longer than allowed");
            break;
        case ScriptCommand::Kind::Move:
        case ScriptCommand::Kind::Click:
            Require(r.nX >= -32767 && r.nX <= 32767 && r.nY >= -32767 && r.nY <= 32767,
                    "a position lies outside the coordinate range");
            break;
        case ScriptCommand::Kind::Shot: {
            std::string aWhy;
            Require(IsSafeRelativePath(r.aName, "the output folder", aWhy),
                    "a shot name may leave the output folder");
            break;
        }
        case ScriptCommand::Kind::Key:
        case ScriptCommand::Kind::Ok:
        case ScriptCommand::Kind::Close:
            break;
        }
    }
    return 0;
}
