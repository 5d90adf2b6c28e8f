// Effect script reader (parser and evaluator, sources stubbed): any bytes
// give a clip within the reader's bounds or an error naming a line of the
// text, never a crash; reading the same text twice gives the same answer.
#include "FuzzCheck.h"
#include "base/TextFiles.h"
#include "engine/script/ScriptPlan.h"

#include <cstddef>
#include <cstdint>

namespace {

// Every path opens; its properties come from the path's characters, so
// splices meet different sizes, rates and sound.
class StubOpener : public avs::SourceOpener
{
public:
    bool open(const std::string &path, avs::ClipFacts *facts, std::string *why) const override
    {
        unsigned hash = 2166136261u;
        for (const char c : path)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        if (hash % 11 == 0) {
            *why = "no such file";
            return false;
        }
        facts->hasVideo = hash % 7 != 0 || path.find("wav") == std::string::npos;
        facts->width = 16 + int(hash % 2000);
        facts->height = 16 + int((hash >> 11) % 1200);
        facts->fpsNum = 10 + int((hash >> 5) % 50);
        facts->fpsDen = 1;
        facts->duration = double((hash >> 3) % 1000) / 7.0;
        facts->hasAudio = (hash >> 9) % 3 != 0 || !facts->hasVideo;
        facts->sampleRate = facts->hasAudio ? 8000 + int(hash % 40000) : 0;
        facts->channels = facts->hasAudio ? 1 + int(hash % 6) : 0;
        return true;
    }
};

int lineCount(const std::string &text)
{
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++lines;
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::string text = TextFiles::decode(bytes).text.toStdString();
    const StubOpener opener;
    avs::EvalOptions options;
    options.scriptFolder = "/scripts";
    avs::ClipPtr clip;
    avs::ScriptError error;
    const bool ok = avs::loadScriptText(text, opener, options, &clip, &error);
    if (ok) {
        FUZZ_CHECK(clip);
        const avs::ClipFacts &f = clip->facts;
        FUZZ_CHECK(f.hasVideo || f.hasAudio);
        FUZZ_CHECK(
            !f.hasVideo
            || (f.width >= 1 && f.height >= 1 && f.width <= avs::kMaxPictureSide && f.height <= avs::kMaxPictureSide));
        FUZZ_CHECK(clip->sourceCount >= 1 && clip->sourceCount <= avs::kMaxSources);
        FUZZ_CHECK(clip->nodeCount >= 1 && clip->nodeCount <= avs::kMaxNodes);
    } else {
        FUZZ_CHECK(error.line >= 1 && error.line <= lineCount(text));
        FUZZ_CHECK(!error.text.empty());
    }
    avs::ClipPtr again;
    avs::ScriptError againError;
    FUZZ_CHECK(avs::loadScriptText(text, opener, options, &again, &againError) == ok);
    FUZZ_CHECK(ok || (againError.line == error.line && againError.text == error.text));
    return 0;
}
