/*
 * Tests _wfopen of the Win32 stdio layer against the native filesystem. Wide paths with
 * backslashes reach the native file, "wb" creates or truncates, and "rb" reads. A FIFO, a
 * directory, a missing file, another mode or a null argument is refused. The last test keeps a
 * writer waiting on a FIFO to show that the refusal comes before any open.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

#include "common/file_content.h"
#include "common/scratch_folder.h"
#include "common/waiting_fifo_writer.h"
#include "win32/stdio.h"

TEST(Stdio, ReadAndWriteThroughLibraryPaths)
{
    lumivant_test::scratch_folder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    // Backslash separates like '/'; non-ASCII names pass through as UTF-8.
    const std::u16string path = folder.path().u16string() + u"\\sub\\Grüße.txt";
    std::FILE* out = _wfopen(path.c_str(), u"wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::fwrite("xyz", 1, 3, out), 3u);
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "sub" / "Grüße.txt"), "xyz");

    std::FILE* in = _wfopen(path.c_str(), u"rb");
    ASSERT_NE(in, nullptr);
    char buffer[8] = {};
    // Asking for eight bytes returns three, because the file holds exactly what was written.
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 3u);
    std::fclose(in);

    // "wb" truncates.
    lumivant_test::put_file(folder.path() / "long.txt", "0123456789");
    out = _wfopen((folder / "long.txt").c_str(), u"wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_EQ(lumivant_test::file_content(folder.path() / "long.txt"), "");
}

TEST(Stdio, RefusesWhatIsNoRegularFile)
{
    lumivant_test::scratch_folder folder;
    ASSERT_EQ(::mkfifo((folder.path() / "x.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path() / "dir");
    lumivant_test::put_file(folder.path() / "a", "a");
    const std::u16string fifo = folder / "x.txt";
    const std::u16string dir = folder / "dir";
    const std::u16string missing = folder / "missing";
    const std::u16string plain = folder / "a";

    struct refused_case {
        const char* label;
        const char16_t* path;
        const char16_t* mode;
    };
    // Every case must give nullptr, and a stray success is closed so the loop leaks nothing.
    // Opening a FIFO for reading with no writer would block, so the first case also shows that the
    // refusal comes before any open.
    const refused_case cases[] = {
        {"fifo read (must not block)", fifo.c_str(), u"rb"},
        {"fifo write", fifo.c_str(), u"wb"},
        {"directory read", dir.c_str(), u"rb"},
        {"directory write", dir.c_str(), u"wb"},
        {"missing file", missing.c_str(), u"rb"},
        {"unknown mode", plain.c_str(), u"a+"},
        {"null mode", plain.c_str(), nullptr},
        {"null path", nullptr, u"rb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::FILE* file = _wfopen(c.path, c.mode);
        EXPECT_EQ(file, nullptr);
        if (file != nullptr)
            std::fclose(file);
    }
}

// Opening a FIFO for a moment releases a writer waiting on it; the look before the open must
// keep that from happening, for the FIFO itself and through a link to it.
TEST(Stdio, NeverOpensAFifoAWriterWaitsOn)
{
    lumivant_test::scratch_folder folder;
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, folder.path() / "link.txt");
    // The writer waits on the FIFO. Any open by _wfopen, even one closed at once, would release
    // it, and released() below would show that.
    const lumivant_test::waiting_fifo_writer writer(fifo);
    for (const char* name : {"pipe", "link.txt"}) {
        for (const char16_t* mode : {u"rb", u"wb"}) {
            SCOPED_TRACE(std::string(name) + (mode[0] == u'r' ? " read" : " write"));
            // errno is cleared first so that ENXIO can only come from the refused call. The same
            // code is expected for the FIFO and for the link to it, in both modes.
            errno = 0;
            EXPECT_EQ(_wfopen((folder / name).c_str(), mode), nullptr);
            EXPECT_EQ(errno, ENXIO);
        }
    }
    EXPECT_FALSE(writer.released());
}
