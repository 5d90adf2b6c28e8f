#pragma once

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

} // namespace CaptureFiles
