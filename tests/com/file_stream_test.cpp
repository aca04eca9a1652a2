// Files opened as streams: what opens, what is refused (without blocking) and the stream's
// Read, Seek and Stat.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "com/objbase.h"
#include "common/scratch_folder.h"
#include "com/shlwapi.h"

namespace {

// Read-only and shared with any other opener; most refused cases use it.
constexpr DWORD read_deny_none = STGM_READ | STGM_SHARE_DENY_NONE;

struct FileStream : ::testing::Test {
    lumivant_test::scratch_folder folder;

    // Writes the content byte for byte and returns the path in the UTF-16 form the stream
    // functions take.
    std::u16string make_file(const std::string& name, const std::string& content)
    {
        std::ofstream(folder.path() / name, std::ios::binary) << content;
        return folder / name;
    }

    // The create flag decides whether a missing file may be made.
    static HRESULT open(const std::u16string& path, DWORD mode, BOOL create, IStream** stream)
    {
        return SHCreateStreamOnFileEx(path.c_str(), mode, FILE_ATTRIBUTE_NORMAL, create, nullptr,
                                      stream);
    }
};

} // namespace

TEST_F(FileStream, RefusedOpens)
{
    // A FIFO named like a picture would make a plain open wait for a writer. Its case shows the
    // open is refused without waiting.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.png").c_str(), 0600), 0);
    make_file("plain", "x");
    std::filesystem::create_directory(folder.path() / "sub");
    // Only regular files open: folders, the FIFO and /dev/null are all refused with E_ACCESSDENIED
    // whatever the mode. A path through the regular file "plain" expects a different code than a
    // missing file, and asking for write and read-write together is an invalid flag.
    const struct {
        std::u16string path;
        DWORD mode;
        HRESULT expected;
    } cases[] = {
        {u"", read_deny_none, HRESULT(0x80070002u)},
        {folder / "missing.png", read_deny_none, HRESULT(0x80070002u)},
        {folder / "missing\\below.png", read_deny_none, HRESULT(0x80070002u)},
        {folder / "plain/below.png", read_deny_none, HRESULT(0x80070003u)},
        {folder / "sub", read_deny_none, E_ACCESSDENIED},
        {folder / "sub", STGM_READWRITE, E_ACCESSDENIED},
        {folder / "pipe.png", read_deny_none, E_ACCESSDENIED}, // must not block
        {folder / "pipe.png", STGM_WRITE, E_ACCESSDENIED},
        {std::u16string(u"/dev/null"), read_deny_none, E_ACCESSDENIED},
        {folder / "plain", STGM_WRITE | STGM_READWRITE, STG_E_INVALIDFLAG},
    };
    for (const auto& c : cases) {
        // A non-null starting value, so each failed open is seen to reset the out pointer to
        // nullptr.
        IStream* stream = reinterpret_cast<IStream*>(1);
        EXPECT_EQ(open(c.path, c.mode, FALSE, &stream), c.expected)
            << std::filesystem::path(c.path).string();
        EXPECT_EQ(stream, nullptr);
    }
    IStream* stream = nullptr;
    // A null path or a null out pointer is rejected as an invalid argument before any file is
    // touched.
    EXPECT_EQ(SHCreateStreamOnFileEx(nullptr, 0, 0, FALSE, nullptr, &stream), E_INVALIDARG);
    EXPECT_EQ(open(folder / "plain", read_deny_none, FALSE, nullptr), E_INVALIDARG);
}

TEST_F(FileStream, InjectedFailure)
{
    const std::u16string path = make_file("a.png", "data");
    IStream* stream = nullptr;
    // The injected code makes the next open fail on an existing file. It is cleared again so the
    // following open succeeds.
    com::test_hooks::set_stream_open_failure(E_OUTOFMEMORY);
    EXPECT_EQ(open(path, read_deny_none, FALSE, &stream), E_OUTOFMEMORY);
    com::test_hooks::set_stream_open_failure(S_OK);
    EXPECT_EQ(stream, nullptr);
    ASSERT_EQ(open(path, read_deny_none, FALSE, &stream), S_OK);
    stream->Release();
}

TEST_F(FileStream, ReadSeekStat)
{
    const std::string content = "0123456789";
    IStream* stream = nullptr;
    ASSERT_EQ(open(make_file("digits.bmp", content), read_deny_none, FALSE, &stream), S_OK);

    char buffer[16] = {};
    ULONG got = 0;
    // Reads advance the position: 4 bytes, then the 6 left of 10 when 16 were asked, which is a
    // short read and gives S_FALSE. At the end a read gives S_FALSE with 0 bytes.
    EXPECT_EQ(stream->Read(buffer, 4, &got), S_OK);
    EXPECT_EQ(std::string(buffer, got), "0123");
    EXPECT_EQ(stream->Read(buffer, 16, &got), S_FALSE) << "short read";
    EXPECT_EQ(std::string(buffer, got), "456789");
    EXPECT_EQ(stream->Read(buffer, 4, &got), S_FALSE);
    EXPECT_EQ(got, 0u);

    // Traced: set 3 gives 3, +2 from current gives 5, -1 from the end gives 9. -20 from 9 would be
    // negative and origin 7 is unknown, so both are refused and leave 9.
    const struct {
        LONGLONG move;
        DWORD origin;
        HRESULT expected;
        ULONGLONG position;
    } seeks[] = {
        {3, STREAM_SEEK_SET, S_OK, 3},    {2, STREAM_SEEK_CUR, S_OK, 5},
        {-1, STREAM_SEEK_END, S_OK, 9},   {-20, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 9},
        {0, 7, STG_E_INVALIDFUNCTION, 9},
    };
    for (const auto& s : seeks) {
        LARGE_INTEGER move{};
        move.QuadPart = s.move;
        ULARGE_INTEGER position{};
        // Preset to 9999, so the check on success shows Seek wrote the new position.
        position.QuadPart = 9999;
        const HRESULT hr = stream->Seek(move, s.origin, &position);
        EXPECT_EQ(hr, s.expected) << s.move << " from " << s.origin;
        if (hr == S_OK) {
            EXPECT_EQ(position.QuadPart, s.position);
        }
    }
    // Reading '9' proves the refused seeks did not move the position.
    EXPECT_EQ(stream->Read(buffer, 1, &got), S_OK);
    EXPECT_EQ(buffer[0], '9');

    STATSTG stat{};
    // The size matches the 10 bytes and the name is the file's leaf, handed to the caller, who
    // frees it with CoTaskMemFree. With STATFLAG_NONAME no name is allocated.
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, content.size());
    EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
    ASSERT_NE(stat.pwcsName, nullptr);
    EXPECT_EQ(std::u16string(stat.pwcsName), u"digits.bmp");
    CoTaskMemFree(stat.pwcsName);
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.pwcsName, nullptr);

    EXPECT_EQ(stream->Write("x", 1, &got), STG_E_ACCESSDENIED) << "opened for reading";
    EXPECT_EQ(stream->Read(nullptr, 1, &got), STG_E_INVALIDPOINTER);

    void* same = nullptr;
    // QueryInterface adds a reference, which is dropped again, so the last Release returning 0
    // shows no reference is left over.
    ASSERT_EQ(stream->QueryInterface(IID_ISequentialStream, &same), S_OK);
    static_cast<IUnknown*>(same)->Release();
    EXPECT_EQ(stream->Release(), 0u);
}

TEST_F(FileStream, CreateAndWrite)
{
    const std::u16string path = folder / "new.bin";
    IStream* stream = nullptr;
    ASSERT_EQ(open(path, STGM_READWRITE | STGM_CREATE, TRUE, &stream), S_OK);
    ULONG count = 0;
    // Six bytes are written, then SetSize cuts the file to 4, which shows on disk once the stream
    // is released.
    EXPECT_EQ(stream->Write("abcdef", 6, &count), S_OK);
    EXPECT_EQ(count, 6u);
    ULARGE_INTEGER size{};
    size.QuadPart = 4;
    EXPECT_EQ(stream->SetSize(size), S_OK);
    stream->Release();
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "new.bin"), 4u);

    // Without STGM_CREATE an existing file is not replaced.
    EXPECT_EQ(open(path, STGM_WRITE, TRUE, &stream), HRESULT(0x800700B7u));
    // With it, the file starts empty again.
    ASSERT_EQ(open(path, STGM_WRITE | STGM_CREATE, TRUE, &stream), S_OK);
    // With STGM_CREATE the existing 4-byte file was truncated, so its size is now 0.
    stream->Release();
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "new.bin"), 0u);
}
