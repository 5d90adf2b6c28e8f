#pragma once

#include "engine/ffmpeg/StagedOutput.h"

#include <QString>

// What the recorder and camera windows decide about the files they write.
namespace CaptureFiles {

// Whether a recorded file may go to the items list: it must exist, and a
// file of 64 bytes or less holds no sound or picture (a bare header).
enum class AddCheck { Ok, Missing, Empty };
AddCheck CheckRecordedFile(const QString &path);

// The recorder's first destination: wave_file.wav in the user's music
// folder, which is created when missing (home when there is none).
QString DefaultWavePath();

// The file of one recording or capture while it is made. It is written
// under the hidden temporary name the converter stages its outputs under
// (".NAME.@HOST.PID-N.part" beside the destination) and moved onto the
// destination only when the recording ended well: a recording that fails
// to start or breaks off never touches a file already at the destination.
class Target
{
public:
    explicit Target(const QString &destination);
    ~Target(); // removes the temporary file unless it was moved away
    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;

    QString destination() const { return m_destination; }
    QString temporaryPath() const;

    // Moves the finished file onto the destination, replacing a file there
    // (the user chose to overwrite it). False with the reason, a sentence
    // naming the destination.
    bool commit(QString *error);
    // Keeps the file of a recording that broke off but is valid as far as
    // it goes, beside the destination as "NAME (unfinished).EXT" (then
    // "NAME (unfinished 2).EXT" and so on): never replacing any file. The
    // path it got, or empty with the reason.
    QString keepUnfinished(QString *error);
    // Removes the temporary file.
    void discard();

private:
    QString m_destination;
    ffmpeg::StagedOutput m_staged;
    bool m_moved = false;
};

// The name a broken-off recording of destination is kept under, for the
// n-th attempt (1 = "NAME (unfinished).EXT").
QString UnfinishedName(const QString &destination, int n);

} // namespace CaptureFiles
