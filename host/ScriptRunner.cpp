/*
 * Turns a parsed script into steps for the backend and writes what the toolkit reports to a log.
 * Begin queues the first line, and every line queues its own step followed by a call that queues
 * the next one, so the script advances from inside the running loop. The observer callbacks log
 * events until the end is logged or an error is set. Fail keeps the first error and quits the
 * loop, after which a queued continuation finds the error and stops. Finish belongs after the loop
 * and returns the status.
 */
#include "host/ScriptRunner.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "backend/ScriptSteps.h"
#include "host/WindowShot.h"
#include "src/Backend.h"
#include "toolkit/Application.h"
#include "toolkit/Color.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/MessBox.h"
#include "toolkit/MouseEvent.h"
#include "toolkit/OutputDevice.h"
#include "toolkit/Point.h"
#include "toolkit/Pointer.h"
#include "toolkit/String.h"
#include "toolkit/Window.h"

ScriptRunner::ScriptRunner(ScriptSteps& rSteps, const Script& rScript, const std::string& rOutDir,
                           bool bTrace, FILE* pLog)
    : mrSteps(rSteps), mrScript(rScript), maOutDir(rOutDir), mbTrace(bTrace), mpLog(pLog) {}

ScriptSteps* ScriptRunner::GetScriptSteps(Backend& rBackend) {
    return dynamic_cast<ScriptSteps*>(&rBackend);
}

// Callers look the window up at each use instead of storing it, so a window that closed between
// two script lines is not used again.
Window* ScriptRunner::FindGameWindow() {
    for (Window* pWindow : Application::GetTopLevelWindows())
        if (!dynamic_cast<MessBox*>(pWindow))
            return pWindow;
    return nullptr;
}

void ScriptRunner::Begin() {
    // The handler reads mnCurrent when it runs, not when it is set, so the error names the line
    // whose step is being carried out.
    mrSteps.SetOkFailedHandler(
        [this] { Fail(mrScript.aCommands[mnCurrent], "ok: no message box is running", 2); });
    QueueLine(0);
}

void ScriptRunner::QueueLine(size_t nIndex) {
    // The call that continues the script can still be in the queue after a failure; this check
    // ends the chain there.
    if (!maError.empty())
        return;
    if (nIndex >= mrScript.aCommands.size()) {
        // The end is queued like any other step, and an empty script gets here at once. Setting
        // mbEnded turns IsLogging off, so later events add no lines after "end".
        mrSteps.QueueCall([this] {
            Log("end");
            mbEnded = true;
        });
        return;
    }
    mnCurrent = nIndex;
    const ScriptCommand& rCommand = mrScript.aCommands[nIndex];
    Window* pGame = FindGameWindow();
    // These three steps take the window pointer at the time of queuing. A shot looks for the
    // window itself when its turn comes.
    bool bNeedsGame = rCommand.eKind == ScriptCommand::Kind::Move ||
                      rCommand.eKind == ScriptCommand::Kind::Click ||
                      rCommand.eKind == ScriptCommand::Kind::Close;
    if (bNeedsGame && !pGame) {
        Fail(rCommand, "there is no game window", 2);
        return;
    }
    Point aPos(rCommand.nX, rCommand.nY);
    switch (rCommand.eKind) {
    case ScriptCommand::Kind::Wait:
        mrSteps.QueueWait(rCommand.nMs);
        break;
    case ScriptCommand::Kind::Key:
        mrSteps.QueueKey(rCommand.nKey);
        break;
    case ScriptCommand::Kind::Move:
        mrSteps.QueueMouseMove(pGame, aPos);
        break;
    case ScriptCommand::Kind::Click:
        mrSteps.QueueClick(pGame, aPos, MOUSE_LEFT);
        break;
    case ScriptCommand::Kind::Ok:
        mrSteps.QueueOk();
        break;
    case ScriptCommand::Kind::Shot:
        // The lambda holds a reference into mrScript, which is itself a reference, so the script
        // must outlive the queued calls.
        mrSteps.QueueCall([this, &rCommand] { Shot(rCommand); });
        break;
    case ScriptCommand::Kind::Close:
        mrSteps.QueueClose(pGame);
        break;
    }
    // Queued behind this line's step, so the next line looks for the game window only after that
    // step is done. Two lines give: step 0, QueueLine(1), step 1, QueueLine(2), end.
    mrSteps.QueueCall([this, nIndex] { QueueLine(nIndex + 1); });
}

void ScriptRunner::Shot(const ScriptCommand& rCommand) {
    Window* pGame = FindGameWindow();
    if (!pGame) {
        Fail(rCommand, "shot: there is no game window", 2);
        return;
    }
    std::string aPath, aWhy;
    if (!ResolveShotPath(maOutDir, rCommand.aName, aPath, aWhy)) {
        Fail(rCommand, "shot name '" + PrintableText(rCommand.aName) + "' " + aWhy, 2);
        return;
    }
    const std::filesystem::path aFile(aPath);
    std::string aError;
    if (!WriteWindowShot(*pGame, aFile.parent_path().string(), aFile.filename().string(), aError))
        Fail(rCommand, "shot " + PrintableText(rCommand.aName) + ": " + aError, 1);
}

void ScriptRunner::Fail(const ScriptCommand& rCommand, const std::string& rMessage, int nStatus) {
    // The first error wins: a later one changes neither the message nor the exit status.
    if (!maError.empty())
        return;
    maError = ScriptMessage(mrScript.aFile, rCommand.nLine, rMessage);
    mnStatus = nStatus;
    std::fprintf(stderr, "%s\n", maError.c_str());
    Application::Quit();
}

int ScriptRunner::Finish() {
    // The loop can return before the queued end has run, for instance once the script has closed
    // the game window; the end is then logged here, and mbEnded prevents a second one. The status
    // is read last because a failing Log can still set it to 1.
    if (maError.empty() && !mbEnded) {
        Log("end");
        mbEnded = true;
    }
    return mnStatus;
}

void ScriptRunner::Log(const std::string& rEvent) {
    if (mbLogFailed)
        return;
    std::string aLine = std::to_string(Application::GetNow() - mnClockOrigin) + " " + rEvent + "\n";
    // Cleared so that an old value is not reported as the cause; if the failing call sets none,
    // EIO stands in. The flush is checked too, because fputs may only have filled the buffer.
    errno = 0;
    if (std::fputs(aLine.c_str(), mpLog) < 0 || std::fflush(mpLog) != 0) {
        // A log that cannot be written is a failed run, whatever the script did.
        mbLogFailed = true;
        const int nErr = errno ? errno : EIO;
        // A script error that came first keeps its message and status.
        if (maError.empty()) {
            maError = std::string("quorvan: cannot write the log to standard output: ") + std::strerror(nErr);
            mnStatus = 1;
            std::fprintf(stderr, "%s\n", maError.c_str());
            Application::Quit();
        }
    }
}

void ScriptRunner::OnBoxExecute(const MessBox& rBox) {
    if (IsLogging())
        Log("box " + QuoteText(rBox.GetText().str()) + " " + QuoteText(rBox.GetMessText().str()));
}

void ScriptRunner::OnTitle(const Window& rWindow, const String& rText) {
    if (IsLogging() && rWindow.IsTopLevel())
        Log("title " + QuoteText(rText.str()));
}

void ScriptRunner::OnPointer(const Window& rWindow, const Pointer& rPointer) {
    if (IsLogging() && &rWindow == FindGameWindow())
        Log("pointer " + std::to_string(rPointer.GetStyle()));
}

void ScriptRunner::OnDrawText(const OutputDevice& rDevice, const Point& rPos, const Color& rColor,
                              const String& rText) {
    if (!mbTrace || !IsLogging())
        return;
    // Six digits and the terminating zero fit; %06X pads on the left, so 0xFF is logged as 0000FF.
    char aColor[8];
    std::snprintf(aColor, sizeof aColor, "%06X", unsigned(rColor.GetColor()));
    Log("text " + rDevice.GetClassName() + " " + std::to_string(rPos.X()) + " " + std::to_string(rPos.Y()) +
        " " + aColor + " " + QuoteText(rText.str()));
}

void ScriptRunner::OnSound(uint16_t nId) {
    if (mbSoundLog && IsLogging())
        Log("sound " + std::to_string(nId));
}
