#pragma once

// What every job that writes a media file shares: the reason an output
// cannot be created, the muxer's options, the tags, and a stream that
// carries another stream's packets as they are stored.

#include "engine/ffmpeg/AvPointers.h"
#include "engine/ffmpeg/StagedOutput.h"

#include <string>

namespace ffmpeg {

// Why the output file could not be created (rc from avio_open2), as one
// sentence naming the file and, when it is missing, its folder.
std::string cannotCreateText(const std::string &path, int rc);

// The muxer's options: the index of MP4-family files first, so playing can
// start before the whole file is there (a second pass over the staged file
// when it is finished); a DVD stream at the rate DVD players read. The
// caller frees the dictionary.
AVDictionary *muxerOptions(const AVOutputFormat *muxer, bool dvd);

// Sets the title, author and comment (the empty ones left out) on the
// output and, for Ogg, which keeps its comments in each stream's header,
// on every stream added so far.
void writeTags(AVFormatContext *output, const std::string &title, const std::string &author, const std::string &comment);

// Adds to the output a stream carrying the packets of `in` unchanged, with
// the bit-stream filter the container needs (AVI and ASF carry H.264/HEVC
// with start codes where MP4-style sources store lengths; its packets must
// then go through *bsf). With keepTag the source's codec tag stays when
// the container takes it for that codec; else the muxer picks its own.
// False when the stream or the filter cannot be made.
bool addCopiedStream(AVFormatContext *output, const AVStream *in, bool keepTag, AVStream **out, BsfPtr *bsf);

// Why a write to the output failed (rc from FFmpeg), as one sentence
// naming the file; diskFull tells the hint to give.
std::string cannotWriteText(const std::string &path, int rc);
bool diskFull(int rc);

// The output's last writes (its index, or the second pass that moves the
// index first) failed: the job's error, naming the folder when it is gone,
// else the disk's reason. `again` ends the hint ("convert again").
std::string cannotFinishMessage(const StagedOutput &staged, const std::string &path, int rc, const std::string &again);

// Closes the output's file and frees the output (*output becomes null).
// The result of closing the file (< 0: its last bytes were not written).
int closeOutput(AVFormatContext **output);

// Closes the complete output and moves its staged file onto the final name,
// replacing what is there only when `replace`. On NameTaken (a file
// appeared at the name meanwhile and is kept) and on Failed (error holds
// the sentence) the staged file is removed.
StagedOutput::Commit commitOutput(AVFormatContext **output, StagedOutput &staged, bool replace, const std::string &path,
                                  std::string *error);

// What a job says of a source whose damaged parts it skipped: the warning
// for the run's error list (with its hint), and the line for the log.
std::string damagedSourceWarning(const std::string &path);
std::string damagedSourceLogLine(const std::string &path);

} // namespace ffmpeg
