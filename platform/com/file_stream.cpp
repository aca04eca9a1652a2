/*
 * Implements SHCreateStreamOnFileEx by opening a POSIX file descriptor and wrapping it in a
 * reference-counted IStream object. The exported call checks its pointers and any injected test
 * failure, then open_stream converts the path, refuses targets that are no regular file, turns the
 * STGM access and creation bits into open flags and hands the descriptor to a file_stream. The
 * stream owns the descriptor until its last Release closes it, and its Read, Write, Seek and
 * SetSize act directly on that descriptor and its file position. set_stream_open_failure stores a
 * code that later opens return until it is set back to S_OK.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <string>

#include "com/objbase.h"
#include "com/object.h"
#include "com/shlwapi.h"
#include "win32/native_path.h"
#include "win32/regular_file.h"
#include "win32/system_error.h"

namespace {

std::atomic<HRESULT> injected_failure{S_OK};

// The two low STGM bits: 0 is read, 1 write, 2 read-write, and 3 is refused by open_stream as an
// invalid flag.
constexpr DWORD access_bits = 0x3;

// Starts with one reference, which goes to the caller of SHCreateStreamOnFileEx; mode_ keeps the
// caller's whole STGM value, which Stat reports unchanged.
class file_stream final : public com::object<IStream> {
public:
    file_stream(int fd, DWORD mode, std::u16string name)
        : fd_(fd), mode_(mode), name_(std::move(name))
    {
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        // All three ids give the same pointer, since IStream derives from ISequentialStream and
        // that from IUnknown.
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    // Loops until count bytes arrive or the file ends: asking for 10 bytes with 4 left gives *read
    // 4 and S_FALSE. EINTR retries without losing progress.
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        if (read != nullptr)
            *read = 0;
        if (buffer == nullptr && count > 0)
            return STG_E_INVALIDPOINTER;
        // Only a write-only stream refuses reads; STGM_READ (0) and STGM_READWRITE (2) both pass.
        if ((mode_ & access_bits) == STGM_WRITE)
            return STG_E_ACCESSDENIED;
        ULONG done = 0;
        while (done < count) {
            const ssize_t got = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
            if (got < 0 && errno == EINTR)
                continue;
            // On an error after a partial read, *read still reports the bytes already copied into
            // buffer.
            if (got < 0) {
                if (read != nullptr)
                    *read = done;
                return STG_E_READFAULT;
            }
            if (got == 0)
                break;
            done += static_cast<ULONG>(got);
        }
        if (read != nullptr)
            *read = done;
        return done == count ? S_OK : S_FALSE;
    }

    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override
    {
        if (written != nullptr)
            *written = 0;
        if (buffer == nullptr && count > 0)
            return STG_E_INVALIDPOINTER;
        if ((mode_ & access_bits) == STGM_READ)
            return STG_E_ACCESSDENIED;
        ULONG done = 0;
        while (done < count) {
            const ssize_t put = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
            if (put < 0 && errno == EINTR)
                continue;
            // A return of zero also ends the loop, so it cannot spin without progress; the bytes
            // written so far are still reported.
            if (put <= 0) {
                if (written != nullptr)
                    *written = done;
                return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
            }
            done += static_cast<ULONG>(put);
        }
        if (written != nullptr)
            *written = done;
        return S_OK;
    }

    // The three STREAM_SEEK origins map one to one onto lseek's whence values; any other origin
    // fails before the position moves.
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* new_position) override
    {
        int whence = SEEK_SET;
        switch (origin) {
        case STREAM_SEEK_SET:
            whence = SEEK_SET;
            break;
        case STREAM_SEEK_CUR:
            whence = SEEK_CUR;
            break;
        case STREAM_SEEK_END:
            whence = SEEK_END;
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        const off_t position = ::lseek(fd_, static_cast<off_t>(move.QuadPart), whence);
        // lseek reports a resulting offset below zero or a bad whence as EINVAL, which becomes
        // STG_E_INVALIDFUNCTION; other failures become STG_E_SEEKERROR.
        if (position < 0)
            return errno == EINVAL ? STG_E_INVALIDFUNCTION : STG_E_SEEKERROR;
        if (new_position != nullptr)
            new_position->QuadPart = static_cast<ULONGLONG>(position);
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if ((mode_ & access_bits) == STGM_READ)
            return STG_E_ACCESSDENIED;
        // off_t is signed, so a size above INT64_MAX is refused before the cast could turn it
        // negative.
        if (size.QuadPart > static_cast<ULONGLONG>(INT64_MAX))
            return STG_E_INVALIDFUNCTION;
        if (::ftruncate(fd_, static_cast<off_t>(size.QuadPart)) != 0)
            return errno == ENOSPC || errno == EFBIG ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
        return S_OK;
    }

    // Writes go straight to the descriptor, so there is nothing buffered here to flush.
    HRESULT Commit(DWORD /*flags*/) override { return S_OK; }

    HRESULT Stat(STATSTG* stat, DWORD flags) override
    {
        if (stat == nullptr)
            return STG_E_INVALIDPOINTER;
        if (flags != STATFLAG_DEFAULT && flags != STATFLAG_NONAME)
            return STG_E_INVALIDFLAG;
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            return STG_E_ACCESSDENIED;
        LPWSTR name = nullptr;
        // With STATFLAG_DEFAULT the name is copied into task memory for the caller to free;
        // STATFLAG_NONAME leaves pwcsName null.
        if (flags == STATFLAG_DEFAULT) {
            name = win32::task_memory_copy(name_);
            if (name == nullptr)
                return E_OUTOFMEMORY;
        }
        stat->pwcsName = name;
        stat->type = STGTY_STREAM;
        // The size comes from fstat at call time, so it includes writes and SetSize calls already
        // made through this stream.
        stat->cbSize.QuadPart = static_cast<ULONGLONG>(info.st_size);
        stat->grfMode = mode_;
        return S_OK;
    }

private:
    // Private: only the final Release in com::object deletes the stream, and that is where the
    // descriptor is closed.
    ~file_stream() override { ::close(fd_); }

    int fd_;
    DWORD mode_;
    std::u16string name_;
};

// The last component of the path as the caller wrote it.
std::u16string file_name(std::u16string_view path)
{
    // Both separators count, so "dir\sub/a.txt" gives "a.txt"; a path without one is kept whole,
    // and one ending in a separator gives an empty name.
    const auto separator = path.find_last_of(u"\\/");
    return std::u16string(separator == std::u16string_view::npos ? path
                                                                 : path.substr(separator + 1));
}

// Without create no O_CREAT is set, so the file must already exist. With create, STGM_CREATE gives
// O_CREAT|O_TRUNC and its absence O_CREAT|O_EXCL; e.g. STGM_READWRITE|STGM_CREATE gives
// O_RDWR|O_CREAT|O_TRUNC.
int open_flags(DWORD mode, BOOL create)
{
    int flags = 0;
    switch (mode & access_bits) {
    case STGM_WRITE:
        flags |= O_WRONLY;
        break;
    case STGM_READWRITE:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (create)
        flags |= (mode & STGM_CREATE) != 0 ? O_CREAT | O_TRUNC : O_CREAT | O_EXCL;
    return flags;
}

HRESULT open_stream(LPCWSTR file, DWORD mode, BOOL create, IStream** stream)
{
    if ((mode & access_bits) == access_bits)
        return STG_E_INVALIDFLAG;
    const auto native = win32::to_native_path(file);
    if (!native)
        return E_INVALIDARG;
    if (create && (mode & STGM_CREATE) != 0) {
        // Truncating must not reach anything but a regular file.
        struct stat info {};
        if (::stat(native->c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return E_ACCESSDENIED;
    }
    const int fd = win32::open_regular_file(*native, open_flags(mode, create));
    if (fd < 0) {
        // A directory, a FIFO without a reader, or another object that is no regular file.
        if (errno == EISDIR || errno == ENXIO)
            return E_ACCESSDENIED;
        return win32::hresult_from_errno(errno);
    }
    // If building the object or its name throws, the descriptor already opened is closed here.
    try {
        *stream = new file_stream(fd, mode, file_name(file));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace

HRESULT SHCreateStreamOnFileEx(LPCWSTR file, DWORD mode, DWORD /*attributes*/, BOOL create,
                               IStream* /*template_stream*/, IStream** stream)
{
    // *stream is cleared before the other checks, so every later failure leaves it null.
    if (stream == nullptr)
        return E_INVALIDARG;
    *stream = nullptr;
    if (file == nullptr)
        return E_INVALIDARG;
    // Checked after the argument checks, so a null file still gives E_INVALIDARG while a failure
    // is injected.
    if (const HRESULT injected = injected_failure.load(); injected != S_OK)
        return injected;
    return open_stream(file, mode, create, stream);
}

namespace com::test_hooks {
void set_stream_open_failure(HRESULT result)
{
    injected_failure.store(result);
}
} // namespace com::test_hooks
