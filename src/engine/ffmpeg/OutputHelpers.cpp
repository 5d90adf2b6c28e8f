/*
 * Gathers what jobs writing a media file share: sentences naming the file or its folder for
 * creation and write errors, the muxer's options, the tags, a stream carrying copied packets, and
 * the close-and-commit of the staged file. addCopiedStream may leave a bit-stream filter in *bsf,
 * which the caller must run the stream's packets through. commitOutput closes the output before it
 * commits the staged file, and discards that file on any result but Done.
 */
#include "engine/ffmpeg/OutputHelpers.h"

#include "engine/ffmpeg/EngineErrors.h"
#include "engine/ffmpeg/StagedOutput.h"

#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace ffmpeg {

namespace {

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    // Examples: "out.mp4" gives ".", "/out.mp4" gives "/", and "/a/b/out.mp4" gives "/a/b".
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The bit-stream filter a copied stream needs in this container: AVI and
// ASF carry H.264/HEVC with start codes, MP4-style sources store lengths.
// (ADTS headers are taken off by the MP4, MOV and FLV muxers themselves.)
const char *copyFilterFor(const AVOutputFormat *muxer, const AVCodecParameters *par)
{
    const std::string name = muxer->name;
    const bool startCodes = name == "avi" || name == "asf";
    // An avcC or hvcC configuration record starts with version byte 1, while Annex B extradata
    // starts with a zero byte of a start code; no extradata means no filter.
    const bool lengthPrefixed = par->extradata_size > 0 && par->extradata[0] == 1;
    if (!startCodes || !lengthPrefixed)
        return nullptr;
    if (par->codec_id == AV_CODEC_ID_H264)
        return "h264_mp4toannexb";
    if (par->codec_id == AV_CODEC_ID_HEVC)
        return "hevc_mp4toannexb";
    return nullptr;
}

} // namespace

std::string cannotCreateText(const std::string &path, int rc)
{
    struct stat info{};
    const std::string folder = folderOf(path);
    // ENOENT is blamed on the folder only when the folder itself cannot be stat'ed; otherwise the
    // general write sentence is used.
    if (rc == AVERROR(ENOENT) && ::stat(folder.c_str(), &info) != 0)
        return "Cannot write " + path + ": the folder " + folder + " does not exist.";
    if (rc == AVERROR(ENOTDIR))
        return "Cannot write " + path + ": " + folder + " is not a folder.";
    return cannotWriteText(path, rc);
}

AVDictionary *muxerOptions(const AVOutputFormat *muxer, bool dvd)
{
    AVDictionary *options = nullptr;
    const std::string name = muxer->name;
    if (name == "mp4" || name == "mov" || name == "3gp" || name == "3g2")
        av_dict_set(&options, "movflags", "+faststart", 0);
    if (dvd)
        av_dict_set(&options, "muxrate", "10080000", 0);
    return options;
}

void writeTags(AVFormatContext *output, const std::string &title, const std::string &author, const std::string &comment)
{
    // FFmpeg maps "artist" to each container's own author field (ID3 TPE1,
    // RIFF IART, ASF Author, MP4 \251ART); 3GP keeps a separate author box.
    const std::string muxer = output->oformat->name;
    const bool author3gp = muxer == "3gp" || muxer == "3g2";
    const auto set = [](AVDictionary **dict, const char *key, const std::string &value) {
        if (!value.empty())
            av_dict_set(dict, key, value.c_str(), 0);
    };
    // For Ogg the tags go onto each stream added so far, so this must be called after the streams
    // are added.
    std::vector<AVDictionary **> targets{&output->metadata};
    if (muxer == "ogg") // Ogg keeps its comments in each stream's header
        for (unsigned i = 0; i < output->nb_streams; ++i)
            targets.push_back(&output->streams[i]->metadata);
    for (AVDictionary **dict : targets) {
        set(dict, "title", title);
        set(dict, "artist", author);
        if (author3gp)
            set(dict, "author", author);
        set(dict, "comment", comment);
    }
}

bool addCopiedStream(AVFormatContext *output, const AVStream *in, bool keepTag, AVStream **out, BsfPtr *bsf)
{
    AVStream *stream = avformat_new_stream(output, nullptr);
    *out = stream;
    if (!stream || avcodec_parameters_copy(stream->codecpar, in->codecpar) < 0)
        return false;
    if (const char *filterName = copyFilterFor(output->oformat, in->codecpar)) {
        AVBSFContext *context = nullptr;
        const AVBitStreamFilter *filter = av_bsf_get_by_name(filterName);
        if (!filter || av_bsf_alloc(filter, &context) < 0)
            return false;
        // Held in *bsf before init, so the context is kept there even when av_bsf_init fails.
        bsf->reset(context);
        avcodec_parameters_copy(context->par_in, in->codecpar);
        context->time_base_in = in->time_base;
        // The output takes the filter's output parameters, such as extradata in the start-code
        // form.
        if (av_bsf_init(context) < 0 || avcodec_parameters_copy(stream->codecpar, context->par_out) < 0)
            return false;
    }
    // The source's tag stays only where the container maps it to the same
    // codec, or has no tag of its own for it.
    const AVCodecParameters *par = stream->codecpar;
    unsigned ownTag = 0;
    // The tag fits when the container has no tag table, maps the source's tag to the same codec,
    // or has no tag of its own for the codec. Without keepTag the tag is always cleared.
    const bool tagFits = !output->oformat->codec_tag
                         || av_codec_get_id(output->oformat->codec_tag, par->codec_tag) == par->codec_id
                         || !av_codec_get_tag2(output->oformat->codec_tag, par->codec_id, &ownTag);
    if (!keepTag || !tagFits)
        stream->codecpar->codec_tag = 0;
    stream->time_base = in->time_base;
    // AVI stores one tick per frame: a fine source time base (1/15360,
    // 1/90000) would fill it with empty frames.
    const AVRational rate = in->avg_frame_rate.num > 0 ? in->avg_frame_rate : in->r_frame_rate;
    // Example: a 30000/1001 source gives the AVI stream a time base of 1001/30000.
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && std::string(output->oformat->name) == "avi" && rate.num > 0 && rate.den > 0)
        stream->time_base = av_inv_q(rate);
    stream->avg_frame_rate = in->avg_frame_rate;
    stream->sample_aspect_ratio = in->sample_aspect_ratio;
    return true;
}

std::string damagedSourceWarning(const std::string &path)
{
    return message("Damaged parts of " + path + " were skipped.", "The output misses what could not be read.");
}

std::string damagedSourceLogLine(const std::string &path)
{
    return "Damaged data in " + path + " was skipped; the output misses what could not be read.";
}

std::string cannotWriteText(const std::string &path, int rc)
{
    // A code between -4096 and 0 is read as a negated errno, as AVERROR(e) gives on POSIX; other
    // codes go through errorText.
    return "Cannot write " + path + ": " + (rc < 0 && rc > -4096 ? systemReason(-rc) : errorText(rc)) + ".";
}

bool diskFull(int rc)
{
    return rc == AVERROR(ENOSPC) || rc == AVERROR(EDQUOT);
}

std::string cannotFinishMessage(const StagedOutput &staged, const std::string &path, int rc, const std::string &again)
{
    // A lost destination, when the staged file reports one, takes priority over the write error.
    const std::string lost = staged.lostReason();
    if (!lost.empty())
        return message(lost, "Choose an existing destination folder and " + again + ".");
    return message("Cannot finish " + path + ": " + errorText(rc) + ".", "Check the free space of the destination folder.");
}

int closeOutput(AVFormatContext **output)
{
    if (!*output)
        return 0;
    // The context is freed even when closing the file fails; the close result tells the caller
    // whether the last bytes were written.
    const int closed = (*output)->pb ? avio_closep(&(*output)->pb) : 0;
    avformat_free_context(*output);
    *output = nullptr;
    return closed;
}

StagedOutput::Commit commitOutput(AVFormatContext **output, StagedOutput &staged, bool replace, const std::string &path,
                                  std::string *error)
{
    const int closed = closeOutput(output);
    // When closing fails the commit is never tried, and error is set to the write sentence.
    const StagedOutput::Commit result = closed < 0 ? StagedOutput::Commit::Failed : staged.commit(replace, error);
    if (closed < 0)
        *error = cannotWriteText(path, closed);
    if (result != StagedOutput::Commit::Done)
        staged.discard();
    return result;
}

} // namespace ffmpeg
