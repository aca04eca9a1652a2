// The options file: what a given option.json does to the window, and what the file holds
// after the run.
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/options_file.h"
#include "trovix/image.h"
#include "trovix/json/text_reader.h"
#include "vcl/gui_environment.h"
#include "win32/native_path.h"

namespace {

using namespace app_test;

enum class Setup { no_file, text, directory, fifo };
enum class During { nothing, open_folder, open_and_delete_folder };

// What the window shows after the start.
struct Shown {
    int encoding; // the options' numbering: 0 UTF-8, 1 with BOM, 2 UTF-16 LE, 3 UTF-16 BE
    int left;
    int top;
    int width;
    int height;
    bool preview;
    bool scroll_page;
    bool folder_open;
};

// The designed window: 804 x 800 client area below an 18 pixel menu bar.
constexpr Shown designed{0, 0, 0, 804, 818, true, false, false};
constexpr Shown defaults{0, 0, 0, 850, 850, true, true, false};

Shown with(Shown s, int encoding)
{
    s.encoding = encoding;
    return s;
}

struct Case {
    const char* name;
    Setup setup;
    // The file's text; "%F" stands for the picture folder.
    std::string text;
    During during;
    Shown shown;
    // "last_open" in the file after the run ("%F" the picture folder; empty: none).
    std::string last_open_after;
    // The whole file after the run (without its byte-order mark), when it matters; "%F" the
    // picture folder. Empty: the values are checked by reading the file back.
    std::string file_after;
};

std::string replaced(std::string text, const std::string& folder)
{
    for (std::size_t at = text.find("%F"); at != std::string::npos; at = text.find("%F", at))
        text.replace(at, 2, folder);
    return text;
}

std::string nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "{\"a\": ";
    text += "1";
    for (int i = 0; i < levels; ++i)
        text += "}";
    return text;
}

int checked_encoding(const TLumivant_MainForm& form)
{
    const TMenuItem* const items[] = {form.UTF81, form.UTF8mitBOM1, form.UTF16LE1, form.UTF16BE1};
    int checked = -1;
    for (int i = 0; i < 4; ++i) {
        if (items[i]->Checked) {
            EXPECT_EQ(checked, -1) << "two encodings checked";
            checked = i;
        }
    }
    return checked;
}

const std::string bom = "\xEF\xBB\xBF";

// A fresh "application" object as the end of a run writes it, indented for the root.
std::string application(const Shown& s)
{
    return "  \"application\": {\n"
           "    \"output\": {\n"
           "      \"encoding\": " +
           std::to_string(s.encoding) +
           "\n"
           "    },\n"
           "    \"window\": {\n"
           "      \"left\": " +
           std::to_string(s.left) + ",\n      \"top\": " + std::to_string(s.top) +
           ",\n      \"width\": " + std::to_string(s.width) +
           ",\n      \"height\": " + std::to_string(s.height) +
           "\n"
           "    },\n"
           "    \"gui\": {\n"
           "      \"preview\": " +
           (s.preview ? "true" : "false") +
           ",\n      \"scroll_page\": " + (s.scroll_page ? "true" : "false") +
           "\n"
           "    }\n"
           "  }";
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class OptionsFile : public ::testing::TestWithParam<Case> {};

TEST_P(OptionsFile, StartShowsThenEndWrites)
{
    const Case& c = GetParam();
    TempHome home;
    PictureFolder pictures;
    pictures.picture("a.png");
    const std::string folder = pictures.path().string();
    const fs::path file = home.options_file();
    fs::create_directories(file.parent_path());
    switch (c.setup) {
    case Setup::no_file:
        break;
    case Setup::text:
        lumivant_test::put_file(file, replaced(c.text, folder));
        break;
    case Setup::directory:
        fs::create_directory(file);
        break;
    case Setup::fifo:
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        break;
    }

    auto form = std::make_unique<TLumivant_MainForm>(Application);
    Lumivant_MainForm = form.get();
    const Shown& s = c.shown;
    EXPECT_EQ(checked_encoding(*form), s.encoding);
    EXPECT_EQ(form->Left, s.left);
    EXPECT_EQ(form->Top, s.top);
    EXPECT_EQ(form->Width, s.width);
    EXPECT_EQ(form->Height, s.height);
    EXPECT_EQ(form->Vorschaubild1->Checked, s.preview);
    EXPECT_EQ(form->Seitenweisescrollen1->Checked, s.scroll_page);
    EXPECT_EQ(!form->FFolder.empty(), s.folder_open);
    if (s.folder_open) {
        EXPECT_EQ(form->FFolder, pictures.library_path());
    }

    if (c.during != During::nothing)
        form->OpenFolder(pictures.library_path());
    if (c.during == During::open_and_delete_folder)
        fs::remove_all(pictures.path());
    form.reset();
    Lumivant_MainForm = nullptr;

    if (c.setup == Setup::directory) {
        EXPECT_TRUE(fs::is_directory(file));
        return;
    }
    if (c.setup == Setup::fifo) {
        EXPECT_TRUE(fs::is_fifo(file));
        return;
    }
    const std::string written = lumivant_test::file_content(file);
    // The writer escapes '/' in strings.
    std::string json_folder;
    for (const char ch : folder)
        json_folder += ch == '/' ? std::string("\\/") : std::string(1, ch);
    ASSERT_EQ(written.substr(0, 3), bom);
    if (!c.file_after.empty()) {
        EXPECT_EQ(written.substr(3), replaced(c.file_after, json_folder));
    }
    // Whatever the start found, the next start reads what this run showed.
    trovix::json::node read;
    ASSERT_TRUE(trovix::json::load_json_text(trovix::path_t(file.u16string()), read));
    const WindowOptions values = ReadWindowOptions(read);
    EXPECT_EQ(values.encoding, s.encoding);
    EXPECT_EQ(values.left, s.left);
    EXPECT_EQ(values.top, s.top);
    EXPECT_EQ(values.width, s.width);
    EXPECT_EQ(values.height, s.height);
    EXPECT_EQ(values.preview, s.preview);
    EXPECT_EQ(values.scroll_page, s.scroll_page);
    EXPECT_EQ(ReadLastOpen(read),
              trovix::path_t(fs::path(replaced(c.last_open_after, folder)).u16string()));
}

const std::string encoding_file_5 = R"({"application": {"output": {"encoding": 5}}})";

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsFile,
    ::testing::Values(
        Case{"NoFile", Setup::no_file, "", During::nothing, designed, "",
             "{\n" + application(designed) + "\n}"},
        Case{"NoFileFolderOpenedInTheRun", Setup::no_file, "", During::open_folder, designed, "%F",
             "{\n" + application(designed) + ",\n  \"last_open\": \"%F\"\n}"},
        Case{"OnlyLastOpen", Setup::text, R"({"last_open": "%F"})", During::nothing,
             Shown{0, 0, 0, 850, 850, true, true, true}, "%F",
             "{\n  \"last_open\": \"%F\",\n" + application(defaults) + "\n}"},
        Case{"Encoding5", Setup::text, encoding_file_5, During::nothing, defaults, "", ""},
        Case{"EncodingNegative", Setup::text, R"({"application": {"output": {"encoding": -1}}})",
             During::nothing, defaults, "", ""},
        Case{"EncodingReal", Setup::text, R"({"application": {"output": {"encoding": 1.0}}})",
             During::nothing, defaults, "", ""},
        Case{"EncodingString", Setup::text, R"({"application": {"output": {"encoding": "3"}}})",
             During::nothing, defaults, "", ""},
        Case{"EncodingAbove32Bits", Setup::text,
             R"({"application": {"output": {"encoding": 4294967297}}})", During::nothing, defaults,
             "", ""},
        Case{"Encoding3", Setup::text, R"({"application": {"output": {"encoding": 3}}})",
             During::nothing, with(defaults, 3), "", ""},
        Case{"Encoding1", Setup::text, R"({"application": {"output": {"encoding": 1}}})",
             During::nothing, with(defaults, 1), "", ""},
        Case{"WidthBelowMinimum", Setup::text, R"({"application": {"window": {"width": 100}}})",
             During::nothing, Shown{0, 0, 0, 804, 850, true, true, false}, "", ""},
        Case{"LeftAbove32Bits", Setup::text, R"({"application": {"window": {"left": 4294967306}}})",
             During::nothing, Shown{0, 10, 0, 850, 850, true, true, false}, "", ""},
        // A position and a size whose sum overflows an int stay within a display's range.
        Case{"FarBeyondEveryDisplay", Setup::text,
             R"({"application": {"window": {"left": 2147483000, "width": 2147483647}}})",
             During::nothing, Shown{0, 0, 0, 32767, 850, true, true, false}, "", ""},
        Case{"StaleLastOpen", Setup::text, R"({"last_open": "/nowhere/gone"})", During::nothing,
             defaults, "/nowhere/gone", ""},
        Case{"FolderDeletedDuringTheRun", Setup::text, R"({"last_open": "/nowhere/gone"})",
             During::open_and_delete_folder, defaults, "/nowhere/gone", ""},
        Case{"UnknownKeysKeptInPlace", Setup::text,
             R"({"zzz": [1, 2], "application": {"window": {"extra": "x", "left": 7}}})",
             During::nothing, Shown{0, 7, 0, 850, 850, true, true, false}, "",
             "{\n  \"zzz\": [1,2],\n  \"application\": {\n    \"window\": {\n"
             "      \"extra\": \"x\",\n      \"left\": 7,\n      \"top\": 0,\n"
             "      \"width\": 850,\n      \"height\": 850\n    },\n    \"output\": {\n"
             "      \"encoding\": 0\n    },\n    \"gui\": {\n      \"preview\": true,\n"
             "      \"scroll_page\": true\n    }\n  }\n}"},
        Case{"DuplicateKeyFirstCounts", Setup::text,
             R"({"application": {"window": {"left": 11, "left": 22}}})", During::nothing,
             Shown{0, 11, 0, 850, 850, true, true, false}, "",
             "{\n  \"application\": {\n    \"window\": {\n      \"left\": 11,\n"
             "      \"left\": 22,\n      \"top\": 0,\n      \"width\": 850,\n"
             "      \"height\": 850\n    },\n    \"output\": {\n      \"encoding\": 0\n"
             "    },\n    \"gui\": {\n      \"preview\": true,\n"
             "      \"scroll_page\": true\n    }\n  }\n}"},
        // A parent of another type is converted like any key of another type, so the
        // options are kept again from this run on.
        Case{"ApplicationHoldsAString", Setup::text, R"({"application": "text"})", During::nothing,
             defaults, "", "{\n" + application(defaults) + "\n}"},
        Case{"TextAfterTheObject", Setup::text,
             "{\"application\": {\"output\": {\"encoding\": 2}}} trailing words", During::nothing,
             with(defaults, 2), "", ""},
        Case{"InvalidJson", Setup::text, R"({"application": {"output": {"encoding": 2})",
             During::nothing, designed, "", ""},
        Case{"NotAnObject", Setup::text, "[1, 2, 3]", During::nothing, designed, "", ""},
        Case{"TooDeep", Setup::text, nested(1001), During::nothing, designed, "", ""},
        Case{"ADirectory", Setup::directory, "", During::nothing, designed, "", ""},
        Case{"AFifo", Setup::fifo, "", During::nothing, designed, "", ""},
        // A window stored for a screen that is gone comes back to the primary screen with
        // its size; one that touches a screen stays exactly where it was.
        Case{
            "OffEveryScreen", Setup::text,
            R"({"application": {"window": {"left": 5000, "top": -3000, "width": 900, "height": 820}}})",
            During::nothing, Shown{0, 0, 0, 900, 820, true, true, false}, "", ""},
        Case{"OnTheScreen", Setup::text,
             R"({"application": {"window": {"left": 37, "top": 21, "width": 900, "height": 820}}})",
             During::nothing, Shown{0, 37, 21, 900, 820, true, true, false}, "", ""},
        Case{
            "PartlyOnTheScreen", Setup::text,
            R"({"application": {"window": {"left": -800, "top": 700, "width": 900, "height": 820}}})",
            During::nothing, Shown{0, -800, 700, 900, 820, true, true, false}, "", ""},
        Case{
            "AllSettings", Setup::text,
            R"({"application": {"output": {"encoding": 2}, "window": {"left": 3, "top": 4, "width": 1000, "height": 900}, "gui": {"preview": false, "scroll_page": false}}})",
            During::nothing, Shown{2, 3, 4, 1000, 900, false, false, false}, "", ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A damaged option.json contributes nothing: the window starts as designed, and before the
// file is written the user's text is kept beside it, byte for byte, never half written back.
TEST(OptionsDamaged, IsSetAsideAndNeverHalfWritten)
{
    const std::string good_start = R"({"application": {"window": {"left": 7}}, "a": 1, )";
    const std::string damaged[] = {
        R"(x{"a": 1})",
        R"({"a": 1, "b": 2 null, "c": 3})",
        good_start + R"("b": tru, "c": 3})",
        good_start + R"("c": {"d": [1, 2,]}})",
        good_start + R"("c": 3)",
        "[1, 2, 3]",
        nested(1001),
        std::string("\xFF\xFE{\0\"\0a\0", 8), // UTF-16 cut in a unit
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text.substr(0, 60));
        TempHome home;
        const fs::path file = home.options_file();
        fs::create_directories(file.parent_path());
        lumivant_test::put_file(file, text);
        {
            auto form = std::make_unique<TLumivant_MainForm>(Application);
            Lumivant_MainForm = form.get();
            EXPECT_EQ(form->Left, designed.left);
            EXPECT_EQ(form->Width, designed.width);
            EXPECT_FALSE(form->Seitenweisescrollen1->Checked);
            EXPECT_EQ(form->FOptions.data.nodes_ptr()->items.size(), 0u);
        }
        Lumivant_MainForm = nullptr;
        EXPECT_EQ(lumivant_test::file_content(file.string() + ".unreadable"), text);
        EXPECT_EQ(lumivant_test::file_content(file).substr(3),
                  "{\n" + application(designed) + "\n}");
    }
}

TEST(OptionsDamaged, EachDamagedFileIsKeptUnderAFreeName)
{
    TempHome home;
    const fs::path file = home.options_file();
    fs::create_directories(file.parent_path());
    for (const char* text : {"{broken", "{also broken", "{\"third\": }"}) {
        lumivant_test::put_file(file, text);
        std::make_unique<TLumivant_MainForm>(Application).reset();
    }
    Lumivant_MainForm = nullptr;
    EXPECT_EQ(lumivant_test::file_content(file.string() + ".unreadable"), "{broken");
    EXPECT_EQ(lumivant_test::file_content(file.string() + ".unreadable.1"), "{also broken");
    EXPECT_EQ(lumivant_test::file_content(file.string() + ".unreadable.2"), "{\"third\": }");

    // A file that reads, or an empty one, is no damage: nothing more is set aside.
    for (const char* text : {R"({"a": 1})", ""}) {
        lumivant_test::put_file(file, text);
        std::make_unique<TLumivant_MainForm>(Application).reset();
    }
    Lumivant_MainForm = nullptr;
    EXPECT_FALSE(fs::exists(file.string() + ".unreadable.3"));
}

// Numbers past the 64-bit range are no damage: the file reads whole, every key after them
// survives.
TEST(OptionsNumbers, AnIntegerPastSixtyFourBitsKeepsTheRestOfTheFile)
{
    TempHome home;
    const fs::path file = home.options_file();
    fs::create_directories(file.parent_path());
    lumivant_test::put_file(
        file,
        R"({"big": 12345678901234567890, "real": 1e30, "application": {"window": {"left": 9}}})");
    {
        auto form = std::make_unique<TLumivant_MainForm>(Application);
        Lumivant_MainForm = form.get();
        EXPECT_EQ(form->Left, 9);
    }
    Lumivant_MainForm = nullptr;
    EXPECT_FALSE(fs::exists(file.string() + ".unreadable"));
    const std::string written = lumivant_test::file_content(file);
    EXPECT_NE(written.find("\"big\": 12345678901234567168.0,\n  \"real\": 1e+30,"),
              std::string::npos)
        << written;
}

// Every file below `root` with its size, as bytes: what a run wrote shows as a change.
std::map<std::string, std::uintmax_t> FilesBelow(const fs::path& root)
{
    std::map<std::string, std::uintmax_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    return files;
}

// "last_open" with escapes that name no file: an unpaired surrogate, or kept bytes that
// together form UTF-8. Each looks like a folder beside it (the name the escape would turn
// into) and must open nothing and write nothing. Lone kept bytes still reach their folders.
TEST(OptionsLastOpen, AnEscapeThatNamesNoFileOpensNothing)
{
    struct EscapeCase {
        const char* escape; // in the JSON text, between "M" and "ller"
        std::string bytes;  // of the folder it reaches; empty: refused
    };
    const EscapeCase cases[] = {
        {R"(\uD800)", ""},
        {R"(\uDC41)", ""},
        {R"(\uDBFF\uDBFF)", ""},
        {R"(\uDCC3\uDCBC)", ""},
        {R"(\uDCE2\uDC82\uDCAC)", ""},
        {R"(\uDCFC)", "\xFC"},
        {R"(\uDCED\uDCB2\uDC80)", "\xED\xB2\x80"},
        {R"(\uDCFF\uDCFE)", "\xFF\xFE"},
    };
    // Each folder that a case reaches, and the look-alikes that a refused one would reach
    // if the escape turned into U+FFFD or into the character its bytes form.
    const std::string folders[] = {
        "\xFC",     "\xED\xB2\x80", "\xFF\xFE", "\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD",
        "\xC3\xBC", "\xE2\x82\xAC"};
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.escape);
        TempHome home;
        lumivant_test::scratch_folder base;
        for (const std::string& bytes : folders) {
            fs::create_directories(base.path() / "nf" / ("M" + bytes + "ller"));
            ASSERT_TRUE(picture_files::write_picture(
                (base.path() / "nf" / ("M" + bytes + "ller") / "a.png").string(), 8, 8));
        }
        fs::create_directories(home.options_file().parent_path());
        const std::string last_open = base.path().string() + "/nf/M" + c.escape + "ller";
        lumivant_test::put_file(home.options_file(), R"({"last_open": ")" + last_open + "\"}");
        const auto before = FilesBelow(base.path());

        ScriptedMessages messages;
        auto form = std::make_unique<TLumivant_MainForm>(Application);
        Lumivant_MainForm = form.get();
        const bool refused = c.bytes.empty();
        const fs::path reached = base.path() / "nf" / ("M" + c.bytes + "ller");
        EXPECT_TRUE(messages.asked.empty());
        EXPECT_EQ(form->FItemCount, refused ? 0 : 1);
        if (refused) {
            EXPECT_TRUE(form->FFolder.empty());
        } else {
            EXPECT_EQ(form->FFolder, trovix::path_t(win32::from_native_name(reached.string())));
        }
        form.reset();
        Lumivant_MainForm = nullptr;

        auto after = FilesBelow(base.path());
        if (!refused) {
            EXPECT_EQ(after.erase((reached / "session.json.bin").string()), 1u);
        }
        EXPECT_EQ(after, before);
        // The next start finds the same: a refused folder stays refused.
        trovix::json::node read;
        ASSERT_TRUE(
            trovix::json::load_json_text(trovix::path_t(home.options_file().u16string()), read));
        const std::optional<std::string> native = win32::to_native_path(ReadLastOpen(read));
        if (refused) {
            EXPECT_EQ(native, std::nullopt);
        } else {
            EXPECT_EQ(native, reached.string());
        }
    }
}

// A crash while option.json was written leaves its temporary beside it, or beside its target
// when it is a symbolic link: the next start removes it, and nothing else.
TEST(OptionsTemporaries, TheNextStartRemovesWhatACrashLeft)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "plain");
        TempHome home;
        lumivant_test::scratch_folder elsewhere;
        const fs::path config = home.options_file().parent_path();
        fs::create_directories(config);
        const fs::path target = linked ? elsewhere.path() / "echt.json" : home.options_file();
        if (linked)
            fs::create_symlink(target, home.options_file());
        lumivant_test::put_file(target, R"({"application": {"window": {"left": 7}}})");
        const std::string left_behind = "." + target.filename().string() + ".0123456789ab.tmp";
        // Beside a link's target, only the target's own temporaries are ours.
        std::vector<fs::path> kept{config / "notes.txt"};
        if (linked)
            kept.push_back(elsewhere.path() / ".fremd.json.0123456789ab.tmp");
        lumivant_test::put_file(target.parent_path() / left_behind, "{}");
        for (const fs::path& other : kept)
            lumivant_test::put_file(other, "mine");
        auto form = std::make_unique<TLumivant_MainForm>(Application);
        Lumivant_MainForm = form.get();
        EXPECT_EQ(form->Left, 7);
        EXPECT_FALSE(fs::exists(target.parent_path() / left_behind));
        for (const fs::path& other : kept)
            EXPECT_TRUE(fs::exists(other)) << other;
        form.reset();
        Lumivant_MainForm = nullptr;
    }
}

// The reopen of the last folder goes wrong (here the row display cannot get a bitmap of the
// picture layer): the window still starts, with an empty list, and the settings after the
// reopen are applied.
TEST(OptionsReopen, FailingReopenStillStarts)
{
    TempHome home;
    PictureFolder pictures;
    pictures.picture("a.png");
    fs::create_directories(home.options_file().parent_path());
    lumivant_test::put_file(home.options_file(),
                            R"({"last_open": ")" + pictures.path().string() +
                                R"(", "application": {"gui": )"
                                R"({"preview": false, "scroll_page": false}}})");
    namespace image = trovix::windows::image;
    std::vector<std::unique_ptr<image::bitmap>> exhausted;
    try {
        for (;;)
            exhausted.push_back(std::make_unique<image::bitmap>(image::default_factory::get()));
    } catch (const std::exception&) {
        // The factory holds as many bitmaps as it can.
    }
    ScriptedMessages messages;
    auto form = std::make_unique<TLumivant_MainForm>(Application);
    Lumivant_MainForm = form.get();
    exhausted.clear();
    EXPECT_FALSE(form->Vorschaubild1->Checked);
    EXPECT_FALSE(form->Seitenweisescrollen1->Checked);
    EXPECT_EQ(form->FItemCount, 0);
    EXPECT_TRUE(form->FFolder.empty());
    form.reset();
    Lumivant_MainForm = nullptr;
    // The folder that failed stays the one to try at the next start.
    trovix::json::node read;
    ASSERT_TRUE(
        trovix::json::load_json_text(trovix::path_t(home.options_file().u16string()), read));
    EXPECT_EQ(ReadLastOpen(read), pictures.library_path());
}

} // namespace

// A settings group of another type (an array, a number, null, a string) is replaced by an
// object at the end of the first run: the file keeps its size from then on and the
// settings come back at the next start.
TEST(OptionsGroups, AGroupOfAnotherTypeBecomesAnObjectOnce)
{
    const char* const files[] = {
        R"({"application": []})",
        R"({"application": [1, {"output": {"encoding": 3}}]})",
        R"({"application": 5})",
        R"({"application": null})",
        R"({"application": "text"})",
        R"({"application": {"window": []}})",
        R"({"application": {"output": [], "gui": 1.5}})",
        R"({"application": {"output": {"encoding": [3]}}})",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        TempHome home;
        fs::create_directories(home.options_file().parent_path());
        lumivant_test::put_file(home.options_file(), text);
        std::vector<std::uintmax_t> sizes;
        for (int run = 0; run < 3; ++run) {
            auto form = std::make_unique<TLumivant_MainForm>(Application);
            Lumivant_MainForm = form.get();
            if (run == 0) {
                form->UTF16LE1->Checked = true;
                form->Vorschaubild1->Checked = false;
            } else {
                EXPECT_TRUE(form->UTF16LE1->Checked) << "run " << run;
                EXPECT_FALSE(form->Vorschaubild1->Checked) << "run " << run;
            }
            form.reset();
            Lumivant_MainForm = nullptr;
            sizes.push_back(fs::file_size(home.options_file()));
        }
        EXPECT_EQ(sizes[1], sizes[0]);
        EXPECT_EQ(sizes[2], sizes[0]);
    }
}
