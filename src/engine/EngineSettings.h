#pragma once

// Every conversion property a scenario sets, as one value: what the media
// engine holds (MediaEngine derives from it), what ApplyScenarioToEngine
// fills and what the FFmpeg engine hands to its job plan in one copy. A new
// property is one field here (and its line in visitFields), its reading in
// ApplyScenarioToEngine and its use in the job plan.
//
// List positions (OutputFormat, VideoCodec, ...) are 1-based positions in the
// scenario lists; AudioChannels is 0-based (0 = as default, 1 = mono,
// 2 = stereo). Number properties use -1 for "not set".
struct EngineSettings
{
    long OutputFormat = 1; // a row of DestinationFormats()
    long VideoCodec = 1;
    long VideoResolution = 1;
    long VideoAspect = 1;
    long VideoFPSPreset = 1;
    long AudioCodec = 1;
    long AudioChannels = 0;

    // Positions of the rate presets. Set them through the engine's preset
    // setters (MediaEngine::setVideoRatePreset, ...), which also fill the
    // numbers below with what the preset stands for.
    long VideoRatePreset = 1;
    long AudioRatePreset = 1;
    long AudioSamplePreset = 1;

    long VideoBitrate = -1;
    long VideoMinRate = -1;
    long VideoMaxRate = -1;
    long VideoBufferSize = -1;
    long VideoQMin = -1;
    long VideoQMax = -1;
    long AudioBitrate = -1;
    long AudioSampleRate = -1; // Hz
    double VideoFPS = -1;

    // Calls visit(name, field) for every field in the order above, the name
    // being the property's name; for records and comparisons by name.
    template <typename Visit>
    void visitFields(Visit &&visit)
    {
        visitFieldsOf(*this, visit);
    }
    template <typename Visit>
    void visitFields(Visit &&visit) const
    {
        visitFieldsOf(*this, visit);
    }

private:
    template <typename Self, typename Visit>
    static void visitFieldsOf(Self &s, Visit &visit)
    {
        visit("OutputFormat", s.OutputFormat);
        visit("VideoCodec", s.VideoCodec);
        visit("VideoResolution", s.VideoResolution);
        visit("VideoAspect", s.VideoAspect);
        visit("VideoFPSPreset", s.VideoFPSPreset);
        visit("AudioCodec", s.AudioCodec);
        visit("AudioChannels", s.AudioChannels);
        visit("VideoRatePreset", s.VideoRatePreset);
        visit("AudioRatePreset", s.AudioRatePreset);
        visit("AudioSamplePreset", s.AudioSamplePreset);
        visit("VideoBitrate", s.VideoBitrate);
        visit("VideoMinRate", s.VideoMinRate);
        visit("VideoMaxRate", s.VideoMaxRate);
        visit("VideoBufferSize", s.VideoBufferSize);
        visit("VideoQMin", s.VideoQMin);
        visit("VideoQMax", s.VideoQMax);
        visit("AudioBitrate", s.AudioBitrate);
        visit("AudioSampleRate", s.AudioSampleRate);
        visit("VideoFPS", s.VideoFPS);
    }
};
