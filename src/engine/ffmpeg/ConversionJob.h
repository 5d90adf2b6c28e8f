#pragma once

// One conversion: the calling (worker) thread demuxes, decodes and filters;
// a second thread it starts encodes and muxes, fed through a bounded queue.
// Reports through callbacks, from either thread; the engine turns them into
// queued signals. The abort flag is polled between packets and frames and
// interrupts blocking reads and writes.

#include "engine/ffmpeg/JobPlan.h"

#include <atomic>
#include <functional>
#include <string>

namespace ffmpeg {

struct JobCallbacks
{
    std::function<void(long percent, long position, long fps)> progress;
    std::function<void(long code, const std::string &text)> error;
    // A line naming the source and what was lost (damaged data skipped,
    // the source ended early); the job goes on.
    std::function<void(const std::string &text)> warning;
};

class ConversionJob
{
public:
    ConversionJob(JobSettings settings, JobCallbacks callbacks, const std::atomic<bool> *abort);
    ~ConversionJob();
    ConversionJob(const ConversionJob &) = delete;
    ConversionJob &operator=(const ConversionJob &) = delete;

    // Runs the whole job; true when the output was written completely (or
    // up to the size limit). On false no partial output is left behind.
    bool run();
    // After a run that returned false: the output was complete, but a file
    // appeared at its name while the job ran and the job may not replace
    // it (JobSettings::replaceOutput); that file was kept and the finished
    // output removed. No error was reported.
    bool outputNameTaken() const;

    // Seconds between two progress reports.
    static constexpr double kProgressInterval = 0.25;

private:
    struct State;
    State *d;
};

} // namespace ffmpeg
