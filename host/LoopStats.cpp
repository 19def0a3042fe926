#include "host/LoopStats.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "toolkit/Application.h"
#include "toolkit/Window.h"

LoopStats::~LoopStats() {
    if (mpFile)
        std::fclose(mpFile);
}

bool LoopStats::Open(const std::string& rPath, std::string& rError) {
    mpFile = std::fopen(rPath.c_str(), "w");
    if (!mpFile) {
        rError = "QUORVAN_STATS=" + rPath + ": cannot write: " + std::strerror(errno);
        return false;
    }
    maPath = rPath;
    mnStartMs = Application::GetNow();
    // An hour of steps, so that counting never allocates while the game runs.
    maSteps.reserve(36000);
    return true;
}

LoopStats::Step* LoopStats::ImplStep(const Window& rWindow) {
    if (!mpFile || !rWindow.IsTopLevel())
        return nullptr;
    if (mnGameSerial == 0)
        mnGameSerial = rWindow.ImplGetSerial();
    if (rWindow.ImplGetSerial() != mnGameSerial)
        return nullptr;
    const size_t nIndex = size_t((Application::GetNow() - mnStartMs) / kStepMs);
    if (nIndex >= maSteps.size())
        maSteps.resize(nIndex + 1);
    return &maSteps[nIndex];
}

void LoopStats::OnPaint(const Window& rWindow) {
    if (Step* pStep = ImplStep(rWindow))
        ++pStep->nPaints;
}

void LoopStats::OnPresent(const Window& rWindow) {
    Step* pStep = ImplStep(rWindow);
    if (!pStep)
        return;
    ++pStep->nPresents;
    if (mnFirstPresentRealNs < 0) {
        timespec aTs;
        clock_gettime(CLOCK_REALTIME, &aTs);
        mnFirstPresentRealNs = int64_t(aTs.tv_sec) * 1000000000 + aTs.tv_nsec;
        mnFirstPresentMs = Application::GetNow() - mnStartMs;
    }
}

bool LoopStats::Write(std::string& rError) {
    if (!mpFile)
        return true;
    std::fprintf(mpFile, "# quorvan loop statistics\n");
    std::fprintf(mpFile, "first_present_realtime_ns %lld\n", static_cast<long long>(mnFirstPresentRealNs));
    std::fprintf(mpFile, "first_present_after_start_ms %llu\n",
                 static_cast<unsigned long long>(mnFirstPresentMs));
    std::fprintf(mpFile, "step_ms %llu\n", static_cast<unsigned long long>(kStepMs));
    for (size_t i = 0; i < maSteps.size(); ++i)
        std::fprintf(mpFile, "%llu %u %u\n", static_cast<unsigned long long>(i * kStepMs), maSteps[i].nPaints,
                     maSteps[i].nPresents);
    const bool bOk = std::ferror(mpFile) == 0;
    const bool bClosed = std::fclose(mpFile) == 0;
    mpFile = nullptr;
    if (!bOk || !bClosed) {
        rError = "QUORVAN_STATS=" + maPath + ": cannot write the statistics";
        return false;
    }
    return true;
}
