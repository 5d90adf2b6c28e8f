/*
 * Creates media engines through a replaceable factory pointer; it starts as, and falls back to
 * when given nullptr, a maker of FfmpegEngine objects built with the caller's parent.
 */
#include "engine/MediaEngine.h"

#include "engine/ffmpeg/FfmpegEngine.h"

namespace {

MediaEngine *createFfmpegEngine(QObject *parent)
{
    return new FfmpegEngine(parent);
}

MediaEngineFactory g_mediaEngineFactory = createFfmpegEngine;

} // namespace

MediaEngine *CreateMediaEngine(QObject *parent)
{
    return g_mediaEngineFactory(parent);
}

void SetMediaEngineFactory(MediaEngineFactory factory)
{
    g_mediaEngineFactory = factory ? factory : createFfmpegEngine;
}
