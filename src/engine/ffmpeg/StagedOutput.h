#pragma once

// An output file written under a hidden temporary name in its destination
// folder (".NAME.@HOST.PID-N.part") and renamed onto the final name only once it
// is complete. Whatever ends a job early (abort, error, crash, SIGKILL,
// power loss) leaves at most the temporary file; a file already at the
// final name stays intact until the new one replaces it whole, and a
// symbolic link there is replaced, never written through.

#include <string>

namespace ffmpeg {

class StagedOutput
{
public:
    explicit StagedOutput(std::string finalPath);
    ~StagedOutput(); // removes the temporary file unless committed
    StagedOutput(const StagedOutput &) = delete;
    StagedOutput &operator=(const StagedOutput &) = delete;

    const std::string &finalPath() const { return m_final; }
    const std::string &temporaryPath() const { return m_temporary; }

    // Flushes the temporary file to disk and renames it onto the final
    // name; false with the reason (one sentence naming the file) when the
    // folder went away or the rename was refused.
    bool commit(std::string *error);
    // Removes the temporary file.
    void discard();
    // Why the temporary file is gone (its folder removed or replaced while
    // it was written, one sentence naming the file); empty while it is there.
    std::string lostReason() const;

    // Removes temporary files that processes no longer running left in
    // the folder of finalPath; those of running processes stay, and so do
    // those another machine wrote (a folder shared by several hosts: their
    // process ids mean nothing here).
    static void removeStale(const std::string &finalPath);

    // The temporary name for a final path, for a given process id and
    // sequence number (exposed for tests).
    static std::string temporaryName(const std::string &finalPath, long pid, unsigned sequence);
    // This machine's mark in temporary names: "@" and eight hex digits of
    // a hash of the host name.
    static std::string hostTag();

private:
    std::string m_final;
    std::string m_temporary;
    bool m_committed = false;
};

// A system error number as a short lower-case reason ("no space left on
// device").
std::string systemReason(int error);

} // namespace ffmpeg
