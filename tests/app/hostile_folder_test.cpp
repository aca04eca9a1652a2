// Folders a user should never meet but will: entries that block, loop or lie about their size,
// damaged pictures and session files, captions that cannot be written. The window opens them
// through its menu, never hangs or crashes, loses no edit and says what it could not save.
// A watchdog turns a hang into a failure instead of a blocked run.
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/session_document.h"
#include "app_fixture.h"
#include "common/scratch_folder.h"
#include "common/waiting_fifo_writer.h"
#include "session_items.h"
#include "trovix/json/binary.h"
#include "vcl/dialogs.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// Ends the test program when a test runs longer than a hang could be mistaken for.
class Watchdog {
public:
    explicit Watchdog(unsigned seconds)
    {
        std::signal(SIGALRM, [](int) {
            constexpr char message[] = "hostile folder: the window hung\n";
            (void)!::write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(3);
        });
        ::alarm(seconds);
    }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian32(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A PNG that claims 60000 x 60000 pixels and holds nothing but its header.
std::string HugePngHeader()
{
    const std::string header =
        "IHDR" + BigEndian32(60000) + BigEndian32(60000) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian32(13) + header +
           BigEndian32(Crc32(header)) + BigEndian32(0) + "IEND" + BigEndian32(Crc32("IEND"));
}

struct HostileFolder : MainWindowTest {
    Watchdog watchdog{120};
    PictureFolder folder;
    std::vector<UnicodeString> exceptions;
    vcl::scoped_exception_display shown{
        [this](const UnicodeString& message) { exceptions.push_back(message); }};

    // Through the menu and its folder dialog, as a user opens it.
    std::vector<UnicodeString> Open(std::vector<int> answers = {})
    {
        ScriptedFolderDialog dialog(folder.path().u16string());
        ScriptedMessages messages(std::move(answers));
        form->Ordnerffnen1->Click();
        return messages.asked;
    }
    fs::path File(const std::string& name) const { return folder.path() / name; }
    json::node* Item(const std::string& picture)
    {
        for (json::node* item : SessionItems(form->FSession)->data.nodes_ptr()->items) {
            // Stored in the library's path form: either separator may come before the name.
            const std::string image(ItemText(item, "image"));
            if (image.substr(image.find_last_of("/\\") + 1) == picture)
                return item;
        }
        return nullptr;
    }
    // `text` inserted at the end of every caption, then saved through the menu; gives the
    // messages the save showed.
    std::vector<UnicodeString> AppendToEveryCaptionAndSave(const char16_t* text)
    {
        form->mmoInsert->Text = text;
        form->amEnde1->Click();
        ScriptedMessages messages({mrOk});
        form->nderungspeichern1->Click();
        return messages.asked;
    }
    // Every page once with its thumbnails, as a user drags the bar to the end.
    void ScrollThroughAll()
    {
        for (int position = 0; position <= form->scrlbrItems->Max; ++position) {
            int at = position;
            form->scrlbrItemsScroll(form->scrlbrItems, scEndScroll, at);
        }
    }
};

TEST_F(HostileFolder, EntriesThatBlockLoopOrLieAreOpenedAndWhatCannotBeSavedIsNamed)
{
    folder.picture("ok.png");
    folder.caption("ok.txt", "alt");
    ASSERT_EQ(::mkfifo(File("fifo.png").c_str(), 0644), 0); // named like a picture
    folder.picture("b.png");
    ASSERT_EQ(::mkfifo(File("b.txt").c_str(), 0644), 0); // named like a caption
    fs::create_symlink("loop.png", File("loop.png"));
    fs::create_symlink(".", File("back.png"));
    folder.picture("z.png");
    fs::create_symlink("/dev/zero", File("z.txt"));
    folder.caption("huge.png", HugePngHeader());
    folder.caption("huge.txt", "riesig");
    folder.picture("cut.jpg", 400, 300);
    fs::resize_file(File("cut.jpg"), fs::file_size(File("cut.jpg")) / 2);
    folder.caption("cut.txt", "halb");
    folder.picture("ro.png");
    folder.caption("ro.txt", "nur lesen");
    fs::permissions(File("ro.txt"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    folder.picture("d.png");
    fs::create_directory(File("d.txt")); // a caption that cannot be replaced: as a full folder

    EXPECT_TRUE(Open().empty());
    ASSERT_EQ(form->FItemCount, 7); // b cut d huge ok ro z: no FIFO, no link loop, no folder
    EXPECT_EQ(ItemText(Item("ok.png"), "info_text"), "alt");
    EXPECT_EQ(ItemText(Item("ro.png"), "info_text"), "nur lesen");
    ScrollThroughAll();

    const std::vector<UnicodeString> asked = AppendToEveryCaptionAndSave(u" neu");

    EXPECT_EQ(folder.read("ok.txt"), "alt neu");
    EXPECT_EQ(folder.read("huge.txt"), "riesig neu");
    EXPECT_EQ(folder.read("cut.txt"), "halb neu");
    EXPECT_EQ(folder.read("ro.txt"), "nur lesen");
    EXPECT_TRUE(fs::is_fifo(File("b.txt")));
    EXPECT_TRUE(fs::is_directory(File("d.txt")));
    EXPECT_EQ(fs::read_symlink(File("z.txt")), "/dev/zero");
    // Told once, with the count and every file that stayed unsaved.
    ASSERT_EQ(asked.size(), 1u);
    const std::string told = asked[0].utf8();
    EXPECT_NE(told.find("4 Texte konnten nicht gespeichert werden"), std::string::npos) << told;
    for (const char* name : {"b.txt", "d.txt", "ro.txt", "z.txt"})
        EXPECT_NE(told.find(Utf8(File(name))), std::string::npos) << name << ": " << told;

    // Nothing lost: the edits stay in the window.
    for (const char* picture : {"b.png", "d.png", "ro.png", "z.png"}) {
        SCOPED_TRACE(picture);
        EXPECT_TRUE(ItemModified(Item(picture)));
    }
    EXPECT_EQ(ItemText(Item("ro.png"), "info_text"), "nur lesen neu");

    // Closing with "Ja" cannot save them either: the window stays, and says so again.
    {
        ScriptedMessages messages({mrYes, mrOk});
        bool can_close = true;
        form->FormCloseQuery(form.get(), can_close);
        EXPECT_FALSE(can_close);
        EXPECT_EQ(messages.asked.size(), 2u);
    }
    EXPECT_TRUE(fs::exists(File("session.json.bin")));
    // The session file kept for the next start holds them, as the failed close left them.
    json::node stored;
    ASSERT_TRUE(json::load_json_binary(Lib(File("session.json.bin")), &stored));
    ASSERT_NE(SessionItems(stored), nullptr);
    int stored_unsaved = 0;
    for (const json::node* item : SessionItems(stored)->data.nodes_ptr()->items)
        stored_unsaved += ItemModified(item) ? 1 : 0;
    EXPECT_EQ(stored_unsaved, 4);
    EXPECT_TRUE(exceptions.empty()) << exceptions.front().utf8();
}

// A FIFO named like a caption, and a caption linked to a FIFO elsewhere, each with a writer
// waiting on it: neither the open of the folder nor a save opens them, so both writers still
// wait; the save names both with their reason and writes the other caption.
TEST_F(HostileFolder, AFifoAWriterWaitsOnIsNeverOpened)
{
    lumivant_test::scratch_folder elsewhere;
    ASSERT_EQ(::mkfifo(elsewhere.file("pipe").c_str(), 0644), 0);
    folder.picture("a.png");
    ASSERT_EQ(::mkfifo(File("a.txt").c_str(), 0644), 0);
    folder.picture("c.png");
    fs::create_symlink(elsewhere.path() / "pipe", File("c.txt"));
    folder.picture("ok.png");
    folder.caption("ok.txt", "alt");
    const lumivant_test::waiting_fifo_writer in_folder(File("a.txt"));
    const lumivant_test::waiting_fifo_writer linked(elsewhere.file("pipe"));

    EXPECT_TRUE(Open().empty());
    ASSERT_EQ(form->FItemCount, 3);
    ScrollThroughAll();
    const std::vector<UnicodeString> asked = AppendToEveryCaptionAndSave(u" neu");

    EXPECT_EQ(folder.read("ok.txt"), "alt neu");
    ASSERT_EQ(asked.size(), 1u);
    const std::string told = asked[0].utf8();
    for (const char* name : {"a.txt", "c.txt"})
        EXPECT_NE(told.find(Utf8(File(name)) + " (keine gewöhnliche Datei)"), std::string::npos)
            << name << ": " << told;
    EXPECT_FALSE(in_folder.released());
    EXPECT_FALSE(linked.released());
    EXPECT_TRUE(exceptions.empty()) << exceptions.front().utf8();
}

// A session file of wrong types throughout is read as it is; every command then passes the
// parts it cannot use by, and a save writes only beside the folder's own pictures.
TEST_F(HostileFolder, ASessionOfWrongTypesIsUsableAndWritesOnlyIntoTheFolder)
{
    folder.picture("a.png");
    folder.caption("a.txt", "eins");
    json::node session;
    json::node* items = ItemsOf(session);
    json::append_child(items)->data.set_type(json::jt_integer);
    AddString(items, "", "a.png");
    json::node* odd = json::append_child(items);
    odd->data.set_type(json::jt_nodes);
    json::append_child(odd)->data.set_name("image"); // no type
    AddString(odd, "info_text", "ohne Bild");
    AddString(odd, "memory", "keine Liste");
    AddString(odd, "modified", "ja");
    AddItem(session, "/anderswo/../a.png", "zwei", true, 12);
    AddItem(session, "..", "nach oben", true);
    AddString(&session, "use_filter", "ja");
    ASSERT_TRUE(json::save_json_binary(Lib(File("session.json.bin")), &session));

    EXPECT_TRUE(Open().empty());
    EXPECT_EQ(form->FItemCount, 5);
    ScrollThroughAll();
    form->mmoInsert->Text = u"neu: ";
    form->amAnfang1->Click();
    form->Rck1->Click();
    form->amAnfang1->Click();
    {
        ScriptedMessages messages({mrOk});
        form->nderungspeichern1->Click();
    }
    EXPECT_EQ(folder.read("a.txt"), "neu: zwei");
    // The item named ".." writes nothing above the folder.
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / ".txt"));
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "...txt"));
    EXPECT_TRUE(exceptions.empty()) << exceptions.front().utf8();
}

// A session file that another program left under the name: kept aside untouched, the user
// told, the folder read anew.
TEST_F(HostileFolder, AForeignSessionFileIsKeptAsideAndTheFolderScanned)
{
    folder.picture("a.png");
    folder.caption("a.txt", "eins");
    const std::string foreign = "\xEF\xBB\xBF{\"session\": {\"items\": []}}";
    folder.caption("session.json.bin", foreign);

    const std::vector<UnicodeString> asked = Open({mrOk});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].utf8().find("session.json.bin.unreadable"), std::string::npos);
    EXPECT_EQ(folder.read("session.json.bin.unreadable"), foreign);
    ASSERT_EQ(form->FItemCount, 1);
    EXPECT_EQ(ItemText(Item("a.png"), "info_text"), "eins");
    EXPECT_TRUE(exceptions.empty()) << exceptions.front().utf8();
}

} // namespace
