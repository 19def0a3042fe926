#pragma once
// Drives a headless run from a parsed script and writes its log.
#include <cstdio>
#include <string>

#include "host/Script.h"
#include "toolkit/ToolkitObserver.h"

class Backend;
class ScriptSteps;
class Window;

// Feeds the script's lines, one at a time, to the backend's steps (ScriptSteps) and logs what the toolkit
// reports, one line an event with the virtual milliseconds since the run began:
//   T box "TITLE" "TEXT" | T title "TEXT" | T pointer N | T text CLASS X Y RRGGBB "TEXT" (trace) |
//   T sound ID (with SetSoundLog) | T end
// with every text quoted by QuoteText (toolkit/EdgeRules.h).
// A line is queued only once the one before it is done, so a line that fails stops the run at once.
// The runner must be installed as the toolkit's observer for the run (Application::SetObserver).
class ScriptRunner : public ToolkitObserver {
public:
    // rOutDir: the existing folder of the shots. pLog: where the log goes (flushed after every line).
    ScriptRunner(ScriptSteps& rSteps, const Script& rScript, const std::string& rOutDir, bool bTrace,
                 FILE* pLog);

    // The steps of rBackend; null when it is a backend that cannot run scripts.
    static ScriptSteps* GetScriptSteps(Backend& rBackend);

    // With bOn, each sound that starts is logged as "T sound ID" (off by default, so that the logs of runs
    // made before the game had sounds stay as they were).
    void SetSoundLog(bool bOn) { mbSoundLog = bOn; }

    // The log's times are the loop's clock less nOrigin (0 by default: a headless clock starts at 0).
    void SetClockOrigin(uint64_t nOrigin) { mnClockOrigin = nOrigin; }

    // Queues the first line; call before the loop runs.
    void Begin();
    // Called once the loop has returned: logs "T end" unless the run stopped on an error. Returns the
    // exit status of the run: 0, 1 when a shot could not be written, 2 on a script error.
    int Finish();

    // The error that stopped the run ("FILE:LINE: message"), or empty.
    const std::string& GetError() const { return maError; }

    // The window the script's pointer, shots and close request go to: the first top-level window that
    // is not a message box; null when there is none.
    static Window* FindGameWindow();

    // ToolkitObserver
    void OnBoxExecute(const MessBox& rBox) override;
    void OnTitle(const Window& rWindow, const String& rText) override;
    void OnPointer(const Window& rWindow, const Pointer& rPointer) override;
    void OnDrawText(const OutputDevice& rDevice, const Point& rPos, const Color& rColor,
                    const String& rText) override;
    void OnSound(uint16_t nId) override;

private:
    void QueueLine(size_t nIndex);
    void Shot(const ScriptCommand& rCommand);
    // Stops the run: logs rMessage as this line's error on stderr, queues nothing more, quits the loop.
    void Fail(const ScriptCommand& rCommand, const std::string& rMessage, int nStatus);
    void Log(const std::string& rEvent);
    bool IsLogging() const { return !mbEnded && maError.empty(); }

    ScriptSteps& mrSteps;
    const Script& mrScript;
    std::string maOutDir;
    bool mbTrace;
    bool mbSoundLog = false;
    FILE* mpLog;
    bool mbEnded = false;
    int mnStatus = 0;
    size_t mnCurrent = 0;
    std::string maError;
    bool mbLogFailed = false;
    uint64_t mnClockOrigin = 0;
};
