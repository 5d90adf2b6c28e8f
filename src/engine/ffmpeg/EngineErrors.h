#pragma once

// Error codes the FFmpeg engine reports through ErrorReported. Every code but
// kWarningDamagedInput ends the job: Finished follows with OutputFile empty
// and any partial output removed.
//
// | code | meaning                                                        |
// |------|----------------------------------------------------------------|
// |  1   | the source cannot be opened or read as media                   |
// |  2   | the source holds neither sound nor video                       |
// |  3   | the settings ask for a combination that cannot be made         |
// |      | (container/codec, nothing left to write, same file in and out) |
// |  4   | no encoder exists for the chosen codec                         |
// |  5   | the destination file cannot be created                         |
// |  6   | warning only: damaged parts of the source were skipped; the    |
// |      | job goes on                                                    |
// |  7   | a decoder, filter or encoder failed while converting           |
// |  8   | writing the destination failed (disk full, file removed, ...)  |
// |  9   | a job was started while another one is running                 |

namespace ffmpeg {

enum EngineError : long {
    kErrorOpenSource = 1,
    kErrorNoStreams = 2,
    kErrorImpossible = 3,
    kErrorNoEncoder = 4,
    kErrorCreateOutput = 5,
    kWarningDamagedInput = 6,
    kErrorConversion = 7,
    kErrorWrite = 8,
    kErrorBusy = 9,
};

} // namespace ffmpeg
