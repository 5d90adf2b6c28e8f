/*
 * Stages an output file under a hidden name in its destination folder and moves it onto the final
 * name only after flushing it to disk. The constructor fixes the temporary name from the host tag,
 * the process id and a process-wide counter. commit syncs the file, then either renames it over
 * the final name or moves it without replacing, then syncs the folder; the destructor removes the
 * temporary file unless commit succeeded. removeStale reads the same names back through ownerOf
 * and hostOf to delete files left by processes of this host that no longer run.
 */
#include "engine/ffmpeg/StagedOutput.h"

#include "base/NoReplaceMove.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ffmpeg {

namespace {

// temporaryName writes this suffix, and ownerOf and hostOf look for it, so leftovers written with
// another suffix would no longer be recognised by removeStale.
constexpr const char *kSuffix = ".part";
constexpr size_t kMaxName = 255; // NAME_MAX on the usual file systems

// Process-wide and atomic, so outputs created on different threads for the same final path still
// get distinct temporary names; each StagedOutput takes the next value.
std::atomic<unsigned> g_sequence{0};

// "a/b.mkv" gives "a", "/b.mkv" gives "/", and a bare "b.mkv" gives ".".
std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process id in a temporary name (".NAME.@HOST.PID-N.part", or
// ".NAME.PID-N.part" as older versions wrote it), or -1 when the name is not
// one of ours.
long ownerOf(const std::string &name)
{
    // The name must start with a dot, end in the suffix and hold at least five characters more,
    // the least a stem such as ".a.1-0" needs.
    const size_t suffix = std::strlen(kSuffix);
    if (name.size() < suffix + 5 || name[0] != '.' || name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return -1;
    const std::string stem = name.substr(0, name.size() - suffix);
    const size_t dot = stem.rfind('.');
    const size_t dash = stem.rfind('-');
    if (dot == std::string::npos || dot == 0 || dash == std::string::npos || dash < dot + 2 || dash + 1 >= stem.size())
        return -1;
    for (size_t i = dot + 1; i < stem.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(stem[i])))
            return -1;
    // strtol stops at the dash, so only the process id is returned (4321 in the example above).
    return std::strtol(stem.c_str() + dot + 1, nullptr, 10);
}

// The host mark of a temporary name (see StagedOutput::hostTag), or empty
// when the name has none.
std::string hostOf(const std::string &name)
{
    // Called only after ownerOf accepted the name, so the name is long enough for this search
    // start. The search begins just before the suffix and finds the dot before the process id. The
    // tag is then the nine characters before that dot, and a dot must precede them. Names in the
    // older form without a host fail these checks and give an empty result.
    const size_t pidDot = name.rfind('.', name.size() - std::strlen(kSuffix) - 1);
    if (pidDot == std::string::npos || pidDot < 10)
        return {};
    const std::string tag = name.substr(pidDot - 9, 9);
    if (name[pidDot - 10] != '.' || tag[0] != '@')
        return {};
    for (size_t i = 1; i < tag.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(tag[i])))
            return {};
    return tag;
}

// kill with signal 0 only tests that the process exists. EPERM (it exists but belongs to another
// user) counts as running; only ESRCH counts as gone. The guard above also keeps 0 from reaching
// kill, where it would address the caller's process group.
bool processRuns(long pid)
{
    if (pid <= 0)
        return true; // not ours to judge: keep the file
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Used both for the staged file and for its folder (with O_DIRECTORY). An open or fsync failure is
// ignored: the sync is best effort and never stops a commit.
void syncPath(const std::string &path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string systemReason(int error)
{
    // The reason is appended after "Cannot save X: ", hence the lowered first letter.
    std::string text = std::strerror(error);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string StagedOutput::hostTag()
{
    // Computed once per process, the first time it is needed. The buffer is zeroed and gethostname
    // gets one byte less, so the name stays terminated even when truncated. A failed call hashes
    // an empty name instead, which still gives one fixed tag for the process.
    static const std::string tag = [] {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0)
            host[0] = '\0';
        std::uint32_t hash = 2166136261u; // FNV-1a
        for (const char *c = host; *c; ++c)
            hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
        // Exactly '@', eight hex digits and the terminating zero.
        char text[10];
        std::snprintf(text, sizeof text, "@%08x", static_cast<unsigned>(hash));
        return std::string(text);
    }();
    return tag;
}

std::string StagedOutput::temporaryName(const std::string &finalPath, long pid, unsigned sequence)
{
    // With process id 4321 and sequence 7, the tail is "." plus the tag plus ".4321-7.part", 22
    // characters.
    const std::string tail = "." + hostTag() + "." + std::to_string(pid) + "-" + std::to_string(sequence) + kSuffix;
    std::string name = nameOf(finalPath);
    // Keep the whole temporary name within the file system's limit.
    const size_t room = kMaxName - 1 - tail.size();
    if (name.size() > room) {
        name.resize(room);
        // Continuation bytes (10xxxxxx) are dropped first, then the lead byte of their sequence,
        // so no partial UTF-8 character remains at the end.
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
            name.pop_back(); // no cut UTF-8 sequence
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0)
            name.pop_back();
    }
    const std::string folder = folderOf(finalPath);
    // At the root, the empty prefix keeps the result from starting with two slashes.
    return (folder == "/" ? "" : folder) + "/." + name + tail;
}

StagedOutput::StagedOutput(std::string finalPath)
    : m_final(std::move(finalPath))
{
    // The sequence gives two outputs to the same path in one process different temporary names.
    m_temporary = temporaryName(m_final, static_cast<long>(::getpid()), g_sequence++);
}

StagedOutput::~StagedOutput()
{
    // After a successful commit the temporary name no longer exists, and the flag keeps the
    // destructor from touching that name at all.
    if (!m_committed)
        discard();
}

void StagedOutput::discard()
{
    // A missing file is not an error here: the result of remove is ignored.
    std::remove(m_temporary.c_str());
}

StagedOutput::Commit StagedOutput::commit(bool replace, std::string *error)
{
    // The data is flushed before the name is moved, so a crash after the move cannot leave the
    // final name with unwritten content.
    syncPath(m_temporary, O_RDONLY);
    // MoveWithoutReplacing's result is used as an errno value, 0 for success. rename replaces
    // whatever is at the final name in one step.
    const int err = replace ? (::rename(m_temporary.c_str(), m_final.c_str()) == 0 ? 0 : errno)
                            : MoveWithoutReplacing(m_temporary.c_str(), m_final.c_str());
    // Nothing moved and the temporary file stays; the caller (or the destructor) removes it.
    if (err == EEXIST && !replace)
        return Commit::NameTaken;
    if (err != 0) {
        *error = err == ENOENT ? lostReason() : std::string();
        if (error->empty())
            *error = "Cannot save " + m_final + ": " + systemReason(err) + ".";
        return Commit::Failed;
    }
    m_committed = true;
    // Syncing the folder makes the rename itself durable, not only the file's data.
    syncPath(folderOf(m_final), O_RDONLY | O_DIRECTORY);
    return Commit::Done;
}

std::string StagedOutput::lostReason() const
{
    struct stat file{}, folder{};
    // The temporary file still exists, so nothing was lost.
    if (::stat(m_temporary.c_str(), &file) == 0)
        return std::string();
    // The temporary file is gone but a folder stands at the destination, which the message takes
    // to be a replacement made during the conversion.
    if (::stat(folderOf(m_final).c_str(), &folder) != 0)
        return "Cannot save " + m_final + ": the destination folder " + folderOf(m_final)
               + " was removed during the conversion.";
    return "Cannot save " + m_final + ": the destination folder was replaced during the conversion.";
}

void StagedOutput::removeStale(const std::string &finalPath)
{
    const std::string folder = folderOf(finalPath);
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const long owner = ownerOf(name);
        // Skips names that are not temporary files, this process's own, and those whose process
        // still runs.
        if (owner < 0 || owner == static_cast<long>(::getpid()) || processRuns(owner))
            continue;
        // An empty host is a name in the older form, which is judged as this machine's own.
        if (const std::string host = hostOf(name); !host.empty() && host != hostTag())
            continue; // another machine's: its process may well run there
        const std::string path = (folder == "/" ? "" : folder) + "/" + name;
        struct stat info{};
        // lstat does not follow links, so only a regular file of that name is removed; a symbolic
        // link or a folder is kept.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            std::remove(path.c_str());
    }
    ::closedir(dir);
}

} // namespace ffmpeg
