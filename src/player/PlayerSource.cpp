/*
 * Picks a reader for a file path and opens it. A process-wide registry maps lower-cased file name
 * endings to factories and is guarded by a mutex, so registering and opening may happen on
 * different threads. The registry starts with the script reader for ".avs". A path with no
 * registered ending goes to the media-file reader.
 */
#include "player/PlayerSource.h"

#include "player/FileSource.h"
#include "player/ScriptPlayerSource.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace player {

namespace {

std::string lowerCase(std::string text)
{
    // The character is cast to unsigned char before tolower, because tolower is undefined for
    // negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Effect scripts play through the engine's own script reader from the start.
struct Registry
{
    std::mutex mutex;
    // The map is sorted by extension, so when several registered endings match one path, the one
    // that sorts first wins.
    std::map<std::string, PlayerSourceFactory> factories{{".avs", avs::openScriptPlayerSource}};
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

PlayerSourceFactory factoryFor(const std::string &path)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    // The path is lower-cased here and extensions are lower-cased on registration, so "Clip.AVS"
    // matches ".avs".
    const std::string name = lowerCase(path);
    for (const auto &[extension, factory] : r.factories)
        if (name.size() >= extension.size()
            && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            return factory;
    // An empty factory tells OpenPlayerSource to fall back to the file reader.
    return {};
}

} // namespace

void RegisterPlayerSource(const std::string &extension, PlayerSourceFactory factory)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    if (factory)
        r.factories[lowerCase(extension)] = std::move(factory);
    else
        r.factories.erase(lowerCase(extension));
}

std::unique_ptr<PlayerSource> OpenPlayerSource(const std::string &path, std::string *error)
{
    std::string reason;
    std::unique_ptr<PlayerSource> source;
    if (const PlayerSourceFactory factory = factoryFor(path))
        source = factory(path, &reason);
    else
        source = FileSource::open(path, &reason);
    if (!source && error)
        *error = reason.empty() ? "Cannot play " + path : reason;
    return source;
}

} // namespace player
