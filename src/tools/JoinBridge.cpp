#include "tools/JoinBridge.h"

#include "engine/ChoiceLists.h"
#include "engine/EngineSettings.h"
#include "scenarios/ScenarioEngine.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace JoinBridge {

double DestinationFrameRate(const ScenarioSettings &destination)
{
    if (const auto manual = ScenarioNumbers::StrictDouble(destination.value(QStringLiteral("VideoFPSx")));
        manual && *manual > 0 && *manual <= 240)
        return *manual;
    // The token of every preset but "As Default" and "Manual" starts with
    // its rate ("25", "25-mp4"); "High Quality MP4" ("hq-mp4") has none and
    // stands for 30.
    const int position = ChoicePositionOfText(ChoiceList::FrameRate, destination.value(QStringLiteral("VideoFPS")));
    const QString token = position > 0 ? ChoiceRows(ChoiceList::FrameRate).at(position - 1).token : QString();
    if (token.isEmpty() || token == QLatin1String("default") || token == QLatin1String("manual"))
        return 0;
    const double named = ScenarioNumbers::LeadingNumber(token);
    return named > 0 ? named : 30;
}

long BitrateKbps(const QString &resolution, double fps)
{
    const QStringList sides = resolution.split(QLatin1Char('x'));
    const double width = sides.size() == 2 ? sides.at(0).toDouble() : 0;
    const double height = sides.size() == 2 ? sides.at(1).toDouble() : 0;
    const double rate = fps > 0 ? fps : 30;
    const double kbps = width * height * rate * kBitsPerPixel / 1000.0;
    return std::clamp(long(std::lround(kbps)), kMinKbps, kMaxKbps);
}

void Apply(EngineSettings &engine, const ScenarioSettings &destination, const QString &firstItemFps,
           const QString &itemResolution)
{
    engine.VideoResolution = EnginePositionOfToken(ChoiceList::VideoResolution, QStringLiteral("same"));
    engine.VideoAspect = EnginePositionOfToken(ChoiceList::VideoAspect, QStringLiteral("default"));
    double fps = DestinationFrameRate(destination);
    if (fps <= 0) {
        bool ok = false;
        fps = QLocale::c().toDouble(firstItemFps, &ok);
        if (!ok || fps <= 0 || fps > 240)
            fps = 0; // the item's own rate
    }
    engine.VideoFPSPreset = EnginePositionOfToken(ChoiceList::FrameRate, QStringLiteral("default"));
    engine.VideoFPS = fps > 0 ? fps : -1;
    // An average rate without a ceiling: a maximum (and its buffer) would
    // hold the encoder back on exactly the pictures that need the bits.
    engine.VideoBitrate = BitrateKbps(itemResolution, fps);
    engine.VideoMinRate = -1;
    engine.VideoMaxRate = -1;
    engine.VideoBufferSize = -1;
}

} // namespace JoinBridge
