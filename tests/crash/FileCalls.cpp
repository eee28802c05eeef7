// The file operations of this process, seen on their way into the C
// library: those below ./Data become steps of StepCounter. Defined in the
// executable, these functions come before the library's in symbol lookup;
// each passes on to the library's own, found with dlsym(RTLD_NEXT). On
// request a sync below ./Data/Pictures fails instead (refusesSync()).
#undef _FORTIFY_SOURCE

#include "StepCounter.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// RTLD_NEXT searches behind this executable, so a wrapper does not find itself. The wrappers hold
// the result in a static, so the lookup happens once for each.
template <typename Function> Function* libraryFunction(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// The path under which a descriptor's steps are reported, and whether it was opened for writing,
// which decides if its close is a step.
struct OpenFile {
    std::string path;
    bool writable = false;
};

// Never destroyed: close() still arrives after static destruction.
struct FileTable {
    // Descriptors come and go on several threads. The lock is held for the map access alone, not
    // across a library call or a step.
    std::mutex mutex;
    std::unordered_map<int, OpenFile> files;
};

FileTable& table()
{
    // Built on the first call, because files may be opened before this file's own statics would be
    // ready.
    static auto* instance = new FileTable;
    return *instance;
}

bool lookUp(int fd, OpenFile& file)
{
    // While tracking is off, a descriptor counts as unknown and the lock is not taken.
    if (!StepCounter::tracking())
        return false;
    std::lock_guard<std::mutex> lock(table().mutex);
    const auto found = table().files.find(fd);
    if (found == table().files.end())
        return false;
    // Copied under the lock, so the caller can still use it after the entry is erased, as close()
    // does.
    file = found->second;
    return true;
}

void remember(int fd, const OpenFile& file)
{
    std::lock_guard<std::mutex> lock(table().mutex);
    // Overwrites what an earlier file left under the same number; linkat() uses this to rename an
    // entry.
    table().files[fd] = file;
}

void forget(int fd)
{
    std::lock_guard<std::mutex> lock(table().mutex);
    table().files.erase(fd);
}

// An empty result means that no step is reported. A relative path below a real dirfd gives that,
// as the folder behind dirfd is not resolved: (7, "a.jpg") is empty, while (7, "/x/a.jpg") goes to
// dataPath(), because an absolute path ignores dirfd.
std::string dataPathAt(int dirfd, const char* path)
{
    if (dirfd != AT_FDCWD && path && path[0] != '/')
        return std::string();
    return StepCounter::dataPath(path);
}

// stat() is not among the functions wrapped here, so asking causes no step.
bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

mode_t modeOf(int flags, va_list args)
{
    // The caller passes a mode only with these flags, and reading an argument that was not passed
    // is undefined. O_TMPFILE includes the bit of O_DIRECTORY, so the whole pattern is compared;
    // testing for a single bit would take the opening of a folder for it.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : mode_t(0);
}

// Read-only opens change nothing; they are followed so that the fsync of
// a directory is seen. A file opened without a name (O_TMPFILE) is named
// after its folder until it is linked.
template <typename Open> int openTracked(int dirfd, const char* path, int flags, Open open)
{
    const std::string data = dataPathAt(dirfd, path);
    // Has to be asked before open(), which may create the file. Outside ./Data the answer is not
    // needed and the stat is spared.
    const bool existed = data.empty() || exists(data);
    const int fd = open();
    if (fd < 0 || data.empty())
        return fd;
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    const bool writable = (flags & O_ACCMODE) != O_RDONLY;
    // Descriptor 9 opened without a name in a folder is reported as that folder plus "/(unnamed
    // 9)".
    const std::string name = unnamed ? data + "/(unnamed " + std::to_string(fd) + ")" : data;
    remember(fd, { name, writable });
    // A new file is a step however it was opened, an existing one only when it is writable.
    // Read-only opens are remembered but not reported.
    if (unnamed || !existed)
        StepCounter::step("create", name);
    else if (writable)
        StepCounter::step("open", name);
    return fd;
}

void fileStep(int fd, const char* kind)
{
    OpenFile file;
    if (lookUp(fd, file))
        StepCounter::step(kind, file.path);
}

ssize_t written(int fd, ssize_t count)
{
    // A failed call gives -1 and an empty one 0; neither has changed the file. The count is handed
    // back unchanged for the wrapper to return.
    if (count > 0)
        fileStep(fd, "write");
    return count;
}

// A mount under the picture folders that refuses to sync, asked for by the
// environment: RAVO_REFUSE_SYNC="folder EINVAL" fails the sync of every
// folder below ./Data/Pictures with EINVAL, "file EIO" that of every file
// there. The database beside them syncs as usual.
bool refusesSync(int fd)
{
    const char* refusal = getenv("RAVO_REFUSE_SYNC");
    if (!refusal)
        return false;
    char target[4096];
    // The link names the file behind any descriptor, even one the table does not hold. readlink()
    // writes no terminator, so one byte is kept free for it.
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    struct stat info;
    if (length <= 0 || fstat(fd, &info) != 0)
        return false;
    target[length] = '\0';
    // The blank belongs to the prefix: with "folder EINVAL" the seven characters of "folder "
    // match a directory, and the rest, "EINVAL", is looked up below. A name that is not in the
    // list refuses nothing.
    const std::string kind = S_ISDIR(info.st_mode) ? "folder " : "file ";
    if (!strstr(target, "/Data/Pictures") || strncmp(refusal, kind.c_str(), kind.size()) != 0)
        return false;
    const struct {
        const char* name;
        int code;
    } Codes[] = { { "EINVAL", EINVAL }, { "ENOTSUP", ENOTSUP }, { "EBADF", EBADF }, { "EIO", EIO } };
    for (const auto& code : Codes)
        if (strcmp(refusal + kind.size(), code.name) == 0) {
            // The wrapper returns -1 without calling the library, so the reason has to be set
            // here.
            errno = code.code;
            return true;
        }
    return false;
}

// Reports the step only after the library's sync has succeeded and passes the result on.
int synced(int fd, int result)
{
    if (result == 0)
        fileStep(fd, "sync");
    return result;
}

int truncated(int fd, int result)
{
    if (result == 0)
        fileStep(fd, "truncate");
    return result;
}

int pathStep(const char* kind, int result, const std::string& path)
{
    // The wrappers resolve the path before the call, while the old name still exists; an empty one
    // lies outside ./Data.
    if (result == 0 && !path.empty())
        StepCounter::step(kind, path);
    return result;
}

int moved(const char* kind, int result, const std::string& from, const std::string& to)
{
    // One end below ./Data is enough. The other may be empty, and its side of the arrow then stays
    // blank.
    if (result == 0 && !(from.empty() && to.empty()))
        StepCounter::step(kind, from + " -> " + to);
    return result;
}

// The descriptor behind "/proc/self/fd/N" or behind AT_EMPTY_PATH, which
// is how a file without a name gets one.
int linkedDescriptor(int fromDir, const char* from, int flags)
{
    // "/proc/self/fd/12" gives 12, an ordinary name -1. With AT_EMPTY_PATH the descriptor is
    // fromDir itself.
    if ((flags & AT_EMPTY_PATH) && from && from[0] == '\0')
        return fromDir;
    const char* prefix = "/proc/self/fd/";
    if (from && strncmp(from, prefix, strlen(prefix)) == 0)
        return atoi(from + strlen(prefix));
    return -1;
}

}

extern "C" {

int open(const char* path, int flags, ...)
{
    static auto* const next = libraryFunction<decltype(open)>("open");
    va_list args;
    va_start(args, flags);
    // Fetched here because a variadic argument cannot be handed on as such; without a creating
    // flag it is 0 and the library ignores it.
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openTracked(AT_FDCWD, path, flags, [&] { return next(path, flags, mode); });
}

int open64(const char* path, int flags, ...)
{
    static auto* const next = libraryFunction<decltype(open64)>("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openTracked(AT_FDCWD, path, flags, [&] { return next(path, flags, mode); });
}

// The C library's fortified headers call this in place of open() when the flags are not known at
// compile time. It takes no mode, so none is read.
int __open_2(const char* path, int flags)
{
    static auto* const next = libraryFunction<int(const char*, int)>("__open_2");
    return openTracked(AT_FDCWD, path, flags, [&] { return next(path, flags); });
}

int __open64_2(const char* path, int flags)
{
    static auto* const next = libraryFunction<int(const char*, int)>("__open64_2");
    return openTracked(AT_FDCWD, path, flags, [&] { return next(path, flags); });
}

int openat(int dirfd, const char* path, int flags, ...)
{
    static auto* const next = libraryFunction<decltype(openat)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openTracked(dirfd, path, flags, [&] { return next(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    static auto* const next = libraryFunction<decltype(openat64)>("openat64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openTracked(dirfd, path, flags, [&] { return next(dirfd, path, flags, mode); });
}

int close(int fd)
{
    static auto* const next = libraryFunction<decltype(close)>("close");
    OpenFile file;
    const bool tracked = lookUp(fd, file);
    // Forgotten before the library closes it: once the number is free, another thread may get it
    // from open(), and a later erase would remove that thread's new entry.
    if (tracked)
        forget(fd);
    const int result = next(fd);
    // Only files opened for writing report a close, which matches the silent read-only open.
    if (tracked && file.writable)
        StepCounter::step("close", file.path);
    return result;
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    static auto* const next = libraryFunction<decltype(write)>("write");
    // The library writes first; the step follows and is reported only for bytes that were really
    // taken.
    return written(fd, next(fd, buffer, count));
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static auto* const next = libraryFunction<decltype(pwrite)>("pwrite");
    return written(fd, next(fd, buffer, count, offset));
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    static auto* const next = libraryFunction<decltype(pwrite64)>("pwrite64");
    return written(fd, next(fd, buffer, count, offset));
}

int fsync(int fd)
{
    static auto* const next = libraryFunction<decltype(fsync)>("fsync");
    // A refused sync does not reach the library and makes no step; errno was set by refusesSync().
    return refusesSync(fd) ? -1 : synced(fd, next(fd));
}

int fdatasync(int fd)
{
    static auto* const next = libraryFunction<decltype(fdatasync)>("fdatasync");
    return refusesSync(fd) ? -1 : synced(fd, next(fd));
}

int ftruncate(int fd, off_t length)
{
    static auto* const next = libraryFunction<decltype(ftruncate)>("ftruncate");
    return truncated(fd, next(fd, length));
}

int ftruncate64(int fd, off64_t length)
{
    static auto* const next = libraryFunction<decltype(ftruncate64)>("ftruncate64");
    return truncated(fd, next(fd, length));
}

int unlink(const char* path)
{
    static auto* const next = libraryFunction<decltype(unlink)>("unlink");
    const std::string data = StepCounter::dataPath(path);
    return pathStep("unlink", next(path), data);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    static auto* const next = libraryFunction<decltype(unlinkat)>("unlinkat");
    const std::string data = dataPathAt(dirfd, path);
    // With AT_REMOVEDIR this removes a folder, which is reported as "unlink" too.
    return pathStep("unlink", next(dirfd, path, flags), data);
}

int mkdir(const char* path, mode_t mode)
{
    static auto* const next = libraryFunction<decltype(mkdir)>("mkdir");
    const std::string data = StepCounter::dataPath(path);
    return pathStep("mkdir", next(path, mode), data);
}

int rmdir(const char* path)
{
    static auto* const next = libraryFunction<decltype(rmdir)>("rmdir");
    const std::string data = StepCounter::dataPath(path);
    return pathStep("rmdir", next(path), data);
}

int rename(const char* from, const char* to)
{
    static auto* const next = libraryFunction<decltype(rename)>("rename");
    const std::string source = StepCounter::dataPath(from);
    const std::string target = StepCounter::dataPath(to);
    return moved("rename", next(from, to), source, target);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static auto* const next = libraryFunction<decltype(renameat)>("renameat");
    const std::string source = dataPathAt(fromDir, from);
    const std::string target = dataPathAt(toDir, to);
    return moved("rename", next(fromDir, from, toDir, to), source, target);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static auto* const next = libraryFunction<decltype(renameat2)>("renameat2");
    const std::string source = dataPathAt(fromDir, from);
    const std::string target = dataPathAt(toDir, to);
    return moved("rename", next(fromDir, from, toDir, to, flags), source, target);
}

int link(const char* from, const char* to)
{
    static auto* const next = libraryFunction<decltype(link)>("link");
    const std::string source = StepCounter::dataPath(from);
    const std::string target = StepCounter::dataPath(to);
    return moved("link", next(from, to), source, target);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static auto* const next = libraryFunction<decltype(linkat)>("linkat");
    const std::string target = dataPathAt(toDir, to);
    OpenFile file;
    const int fd = linkedDescriptor(fromDir, from, flags);
    // A negative fd covers both an ordinary source name and AT_FDCWD. A descriptor the table does
    // not know is treated like a named source.
    const bool unnamed = fd >= 0 && lookUp(fd, file);
    const int result = next(fromDir, from, toDir, to, flags);
    // From here on the file has a name, so its later writes, syncs and close are reported under
    // the target. The writable flag is carried over, or the close would go unreported.
    if (result == 0 && unnamed && !target.empty())
        remember(fd, { target, file.writable });
    // file still holds the earlier name, so the step reads from "(unnamed 9)" in its folder to the
    // target.
    return moved("link", result, unnamed ? file.path : dataPathAt(fromDir, from), target);
}
}
