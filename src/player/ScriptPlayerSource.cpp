/*
 * Plays an effect script by rendering it with the engine's script renderer. Opening loads the
 * script once, copies its facts into the player's form, and builds a renderer. Each read pulls the
 * next picture or sound from that renderer. A seek discards the renderer and builds a new one from
 * the start. The renderer watches a shared abort flag that interrupt() sets from another thread.
 */
#include "player/ScriptPlayerSource.h"

#include "engine/script/ScriptRender.h"

#include <atomic>

namespace avs {

namespace {

class ScriptPlayerSource : public player::PlayerSource
{
public:
    bool open(const std::string &path, std::string *error)
    {
        // On failure the renderer's message gets the path in front, so the player shows one
        // self-contained line.
        if (!loadScriptFile(path, &m_clip, error)) {
            *error = path + ": " + *error;
            return false;
        }
        const ClipFacts &f = m_clip->facts;
        m_facts.durationSeconds = f.duration;
        m_facts.hasVideo = f.hasVideo;
        m_facts.width = f.width;
        m_facts.height = f.height;
        m_facts.sampleAspect = AVRational{f.sarNum, f.sarDen};
        // 25 frames per second stands in whenever the script has no video or reports no positive
        // rate.
        m_facts.frameRate = f.hasVideo && f.fps() > 0 ? f.fps() : 25;
        m_facts.hasAudio = f.hasAudio;
        m_facts.sampleRate = f.sampleRate;
        m_facts.channels = f.channels;
        if (!restart(error)) {
            *error = path + ": " + *error;
            return false;
        }
        return true;
    }

    player::SourceFacts facts() const override { return m_facts; }

    player::SourceRead read(AVFrame *frame, double *seconds) override
    {
        bool video = false;
        // When there is no renderer, because the last restart failed, the read reports End instead
        // of touching a null pointer.
        if (!m_render || m_render->next(frame, &video) <= 0)
            return player::SourceRead::End;
        *seconds = frame->pts == AV_NOPTS_VALUE ? 0 : double(frame->pts) * av_q2d(m_render->timeBase(video));
        return video ? player::SourceRead::Video : player::SourceRead::Audio;
    }

    // A script is rendered from its start again; the player skips forward
    // to the time itself.
    bool seek(double) override
    {
        // The flag is cleared first, because an earlier interrupt would otherwise abort the new
        // renderer at once.
        m_abort = false;
        std::string error;
        return restart(&error);
    }

    void interrupt() override { m_abort = true; }

private:
    bool restart(std::string *error)
    {
        // The old renderer goes before the new one is built. If the build fails, no renderer is
        // left and reads report End.
        m_render.reset();
        // The renderer keeps the address of m_abort. The flag lives as long as this source, which
        // owns the renderer.
        auto render = std::make_unique<ScriptRender>(&m_abort);
        if (!render->build(m_clip, error))
            return false;
        m_render = std::move(render);
        return true;
    }

    ClipPtr m_clip;
    std::unique_ptr<ScriptRender> m_render;
    std::atomic<bool> m_abort{false};
    player::SourceFacts m_facts;
};

} // namespace

std::unique_ptr<player::PlayerSource> openScriptPlayerSource(const std::string &path, std::string *error)
{
    auto source = std::make_unique<ScriptPlayerSource>();
    std::string reason;
    if (!source->open(path, &reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return source;
}

} // namespace avs
