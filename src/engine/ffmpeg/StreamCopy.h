#pragma once

// Stream copy: pieces of sources written one after the other into one file
// as they are stored, without decoding or encoding (quorvane-convert's
// --copy join, where each piece is a whole item, and --copy split, where
// each part is one piece of its source).
//
// Cuts. A piece starts at the key frame at or before its start and ends at
// the key frame at or before its end (that key frame is the next piece's
// first picture), so no picture of the cut is lost and every part opens
// with a picture that decodes by itself. Key frames are those of the
// source's picture; a source without a picture cuts at its sound packets.
// A start at or before 0, or before the first key frame, starts the piece
// at the source's very beginning; an end past the last picture takes the
// piece to the source's end. Sound packets go with the piece their start
// time falls in, so consecutive pieces share none and miss none; raw PCM
// sound, whose samples stand alone, is cut at the very time (a packet across
// a cut keeps the samples on its side), so a WAV file cuts at the times
// asked, not at packets. Pictures
// that come after the start key frame in the file but are shown before it
// (the leading pictures of an open group of pictures) belong to the
// previous piece and are left out: they cannot be decoded without it.
//
// Times. Cut times are seconds from the source's start (its first time
// stamp). In the output each piece starts where the one before ended (the
// later end of its picture and its sound), so the output's length is the
// sum of its pieces' lengths and its time stamps keep increasing across
// pieces.
//
// Which sources can be copied into one file (copyRefusal): the output
// carries the first source's picture stream and sound stream (subtitles,
// data and further streams are left out), so every source must hold the
// same kinds of stream with the same codec, picture size, pixel format,
// sample aspect ratio, sample rate, channel layout and sample format, and
// byte-identical codec headers (extradata: H.264's parameter sets, AAC's
// configuration), which the output stores once. An AVI output counts time
// in frames, so there the frame rates must match too. The output's
// container is the one its name's extension names, and must be able to
// hold these codecs. Effect scripts have no stored pictures to copy.

#include "engine/ffmpeg/ConversionJob.h"

#include <atomic>
#include <string>
#include <vector>

namespace ffmpeg {

struct CopyPiece
{
    std::string path;
    double start = 0; // seconds from the source's start
    double end = -1;  // seconds from the source's start; -1: to its end
};

struct CopySettings
{
    std::vector<CopyPiece> pieces;
    std::string outputFile;
    bool replaceOutput = false; // see MediaEngine::ReplaceOutput
    bool tagsEnabled = false;
    std::string tagTitle, tagAuthor, tagComment;
};

// Why these sources cannot be copied into `output`, one line for each
// source that differs from the first (its number from 1 and path, and every
// difference: "Item 2 (/b.mp4) differs from item 1 (/a.mp4): picture size
// 640x360, not 1280x720."), or for the first source or the output when
// they cannot be copied at all; empty when they can. `cutInside`: pieces
// start inside their sources (a split), which an Ogg output with pictures
// and sound cannot take (Ogg keeps no start time for the sound, so a part
// whose sound begins after its first picture is read back out of step).
std::string copyRefusal(const std::vector<std::string> &sources, const std::string &output, bool cutInside);

// The key frame at or before each wanted time of a source, in seconds from
// its start (0 where the wanted time is at or before 0 or before the
// first key frame), in the order asked. False, with the reason naming the
// file, when the source cannot be read.
bool copyCutPoints(const std::string &path, const std::vector<double> &wanted, std::vector<double> *cuts, std::string *why);

// One stream copy: the pieces into the output, staged under a temporary
// name and committed as a conversion's output is (StagedOutput). Reports
// through the conversion's callbacks: progress with the position in seconds
// of the first piece's source (its start plus the output written), errors
// with the engine's codes (EngineErrors.h), damaged data as a warning.
class StreamCopyJob
{
public:
    StreamCopyJob(CopySettings settings, JobCallbacks callbacks, const std::atomic<bool> *abort);
    ~StreamCopyJob();
    StreamCopyJob(const StreamCopyJob &) = delete;
    StreamCopyJob &operator=(const StreamCopyJob &) = delete;

    // True when the output was written completely; on false no partial
    // output is left behind.
    bool run();
    // As ConversionJob::outputNameTaken.
    bool outputNameTaken() const;

private:
    struct State;
    State *d;
};

} // namespace ffmpeg
