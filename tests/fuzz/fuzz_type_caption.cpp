// Typing as the way in: any bytes as the caption file of a folder, opened in the main window;
// one key pressed at some place in the row's caption box; the change saved and the file read
// back. The caption may change only by the key: every other character stays as it was found,
// the box shows what is stored, and the file reads back as what is stored. A caption file
// that cannot be read shows empty and keeps its bytes, whatever is typed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include "app/caption_edit.h"
#include "app/folder_scan.h"
#include "app/item_view.h"
#include "app/line_breaks.h"
#include "app/session_document.h"
#include "common/file_content.h"
#include "fuzz/app_window.h"
#include "fuzz/fuzz_seeds.h"
#include "trovix/encoding.h"

namespace {

// Input: the save setting, the caret (two bytes, little-endian), the key; the rest is the
// caption file.
constexpr std::size_t header_size = 4;

enum class Key { enter, backspace, del, text };

struct Press {
    Key key = Key::text;
    QString text; // for Key::text
};

Press PressOf(std::uint8_t byte)
{
    switch (byte % 16) {
    case 0:
        return {Key::enter, {}};
    case 1:
        return {Key::backspace, {}};
    case 2:
        return {Key::del, {}};
    case 3:
        return {Key::text, QString::fromUtf8("\xC3\xA4")}; // ä
    case 4:
        return {Key::text, QString::fromUtf8("\xF0\x9F\x98\x80")}; // a surrogate pair
    case 5:
        return {Key::text, QString(QChar(0x2028))};
    default:
        return {Key::text, QString(QChar(0x21 + byte % 94))};
    }
}

[[noreturn]] void Fail(const char* what, const std::u16string& before, const std::u16string& after)
{
    std::fprintf(stderr, "fuzz_type_caption: %s\n  before:", what);
    for (const char16_t unit : before)
        std::fprintf(stderr, " %04X", unsigned(unit));
    std::fprintf(stderr, "\n  after: ");
    for (const char16_t unit : after)
        std::fprintf(stderr, " %04X", unsigned(unit));
    std::fprintf(stderr, "\n");
    std::abort();
}

std::u16string Caption(const trovix::json::node* item)
{
    return trovix::to_utf16(ItemText(item, "info_text"));
}

bool IsSeparator(std::u16string_view text)
{
    return text == u"\r\n" || text == u"\r" || text == u"\n" || text == u"\u2029" ||
           text == u"\uFDD0" || text == u"\uFDD1";
}

// The stretches of `before` and `after` between their common start and end.
struct Change {
    std::u16string_view removed;
    std::u16string_view added;
};

Change ChangeOf(std::u16string_view before, std::u16string_view after)
{
    std::size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    std::size_t end = 0;
    while (end < before.size() - start && end < after.size() - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    return {before.substr(start, before.size() - end - start),
            after.substr(start, after.size() - end - start)};
}

// What one key did to the caption, against what it did to the box. Typing adds exactly the
// key's text (a break of the caption's kind for Enter). Backspace and Delete take away what
// the box lost (one character as the box counts them: a break, a surrogate pair, a letter
// with its marks) and nothing else; a lone CR and a lone LF that the deletion brings together
// may have one of them rewritten.
void CheckOneKeyChange(const Press& press, LineBreak kind, const std::u16string& before,
                       const std::u16string& after, const Change& box)
{
    const Change caption = ChangeOf(before, after);
    if (press.key == Key::backspace || press.key == Key::del) {
        if (!box.added.empty())
            Fail("the box took text in on a deleting key", before, after);
        if (caption.added.empty()) {
            if (BoxTextOf(caption.removed).size() != box.removed.size())
                Fail("the caption lost other characters than the box", before, after);
        } else if (!IsSeparator(caption.added) || caption.removed.size() > 3) {
            Fail("a deleting key added text", before, after);
        }
        return;
    }
    if (!caption.removed.empty())
        Fail("typing without a selection took text away", before, after);
    std::u16string typed;
    if (press.key == Key::enter)
        typed = kind == LineBreak::crlf ? u"\r\n" : kind == LineBreak::lf ? u"\n" : u"\r";
    else
        typed.assign(reinterpret_cast<const char16_t*>(press.text.utf16()),
                     std::size_t(press.text.size()));
    // The common start and end may take in units of the typed text that equal its
    // neighbours: what is left is the typed text turned round.
    const std::u16string_view added = caption.added;
    if (added.size() != typed.size() || (typed + typed).find(added) == std::u16string::npos)
        Fail("typing added something else than the key's text", before, after);
}

// What the box shows, block by block, each end of a block as CR LF.
std::u16string Shown(const TMemo& memo)
{
    const QTextDocument& document = *static_cast<QPlainTextEdit*>(memo.widget())->document();
    std::u16string shown;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            shown += u"\r\n";
        const QString text = block.text();
        shown.append(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    }
    return shown;
}

// A key press and release sent to the box as the window system sends them.
void Click(QWidget* editor, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &release);
}

void PressKey(QWidget* editor, const Press& press)
{
    switch (press.key) {
    case Key::enter:
        Click(editor, Qt::Key_Return, QStringLiteral("\r"));
        break;
    case Key::backspace:
        Click(editor, Qt::Key_Backspace, QStringLiteral("\b"));
        break;
    case Key::del:
        Click(editor, Qt::Key_Delete, QString(QChar(0x7F)));
        break;
    case Key::text:
        // The text of the key, as a keyboard layout gives it: not only ASCII.
        Click(editor, Qt::Key_unknown, press.text);
        break;
    }
}

std::vector<std::uint8_t> Input(std::uint8_t setting, std::uint16_t caret, std::uint8_t key,
                                const std::string& file)
{
    std::string bytes;
    bytes += char(setting);
    bytes += char(caret & 0xFF);
    bytes += char(caret >> 8);
    bytes += char(key);
    bytes += file;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

const std::vector<std::uint8_t> seeds[] = {
    Input(1, 0xFFFF, 'x',
          "\xEF\xBB\xBF\xEF\xBB\xBF"
          "ab"),
    Input(1, 0xFFFF, 'x',
          "\xEF\xBF\xBE"
          "ab"),
    Input(2, 1, 0, std::string("\xFF\xFE\xFE\xFF\x61\x00\x62\x00", 8)),
    Input(3, 2, 1, std::string("\xFE\xFF\xFE\xFF\x00\x61\x00\x62", 8)),
    Input(1, 0xFFFF, '!',
          "A\xE2\x80\xA9"
          "B"),
    Input(0, 1, 0,
          "A\xEF\xB7\x90"
          "B\xEF\xB7\x91"
          "C"),
    Input(1, 4, 2, "a\r\nb\nc\rd"),
    Input(1, 3, 1, "x\ny\r\nz"),
    Input(2, 2, 4, "a\rb\rc"),
    Input(0, 3, 5,
          std::string("a\0b\xE2\x80\xA8"
                      "c\xC2\xA0"
                      "d\xEF\xBF\xBC"
                      "e\xEF\xBB\xBF"
                      "f",
                      18)),
    Input(1, 2, 0,
          "Gr\xF6\xDF"
          "e\r\n"),
};

} // namespace

std::size_t fuzz_seed_count()
{
    return std::size(seeds);
}

std::vector<std::uint8_t> fuzz_seed(std::size_t index)
{
    return seeds[index];
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_app::shared_window();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t header[header_size] = {};
    for (std::size_t i = 0; i < header_size && i < size; ++i)
        header[i] = data[i];
    const std::string file =
        size > header_size
            ? std::string(reinterpret_cast<const char*>(data + header_size), size - header_size)
            : std::string();
    const int setting = header[0] % 4;
    const unsigned caret = header[1] | unsigned(header[2]) << 8;
    const Press press = PressOf(header[3]);

    fuzz_app::window& window = fuzz_app::shared_window();
    TLumivant_MainForm& form = window.form();
    window.reset_folder();
    const std::filesystem::path caption_file = window.folder() / fuzz_app::caption_name;
    lumivant_test::put_file(caption_file, file);
    const fuzz_app::answered_messages answers(mrNo);

    form.OpenFolder(window.folder_path());
    if (form.FItemViews.empty() || form.FItemViews[0]->FItem == nullptr)
        Fail("the picture has no row", {}, {});
    TItemView& row = *form.FItemViews[0];
    const trovix::json::node* const item = row.FItem;
    const std::u16string before = Caption(item);
    const bool readable = form.FUnreadableCaptions.empty();

    TMemo& memo = *row.FMemo;
    const int length = memo.Text.get().Length();
    memo.SelStart = int(caret % unsigned(length + 1));
    memo.SelLength = 0;
    const std::u16string shown_before = Shown(memo);
    PressKey(memo.widget(), press);
    const std::u16string shown_after = Shown(memo);

    const std::u16string after = Caption(item);
    if (BoxTextOf(after) != shown_after)
        Fail("the box shows something else than the stored caption", before, after);
    CheckOneKeyChange(press, LineBreakOf(std::u16string_view(before)).value_or(LineBreak::crlf),
                      before, after, ChangeOf(shown_before, shown_after));

    TMenuItem* const encodings[] = {form.UTF8mitBOM1, form.UTF81, form.UTF16LE1, form.UTF16BE1};
    encodings[setting]->Checked = true;
    form.nderungspeichern1Click(form.nderungspeichern1);

    if (!readable) {
        if (lumivant_test::file_content(caption_file) != file)
            Fail("an unreadable caption file was written", before, after);
        return 0;
    }
    if (form.IsAnyItemModified())
        Fail("the save left the change pending", before, after);
    const auto read = ReadCaptionText(trovix::path_t(caption_file.u16string()));
    if (!read || trovix::to_utf16(*read) != after)
        Fail("the saved file reads back as something else", after,
             read ? trovix::to_utf16(*read) : std::u16string());
    return 0;
}
