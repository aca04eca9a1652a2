// Typing as the way in: any bytes as the caption file of a folder, opened in the main window;
// then a sequence of keys and commands in the row's caption box: caret and selection moves,
// typing, Backspace and Delete, Enter and Shift+Enter, paste (also at the very start), a break
// typed or pasted over a selected break, select all, the box's own undo and redo (keys and the
// editor's commands), the menu's undo of all captions, scrolling the row away and back, and
// saves.
//
// The model follows the rules of typing, not the box's reports of its changes (those are what
// the application reads, so a misreading would be shared). It is the caption as a list of the
// document's characters, a break of any kind being one, and each key does to it what the rules
// say: the selection the box had gives way to what was typed, every break typed or pasted
// becoming a break of the caption's kind; the rest stays as it was. Only the selection before
// a key and, for Backspace and Delete, how many characters the document lost are read from
// the box. A copy of the list is kept at each position of the box's undo; an undo or redo
// takes the copy of where it went, and the box's undo starts afresh where the rules say (the
// row scrolled away and back, the menu's undo changing the caption). After every key the
// stored caption must be the model's, the box must show it, and every save must write the
// model's bytes. A caption file that cannot be read shows empty and keeps its bytes, whatever
// is typed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <QApplication>
#include <QChar>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/caption_edit.h"
#include "app/caption_text.h"
#include "app/folder_scan.h"
#include "app/item_view.h"
#include "app/line_breaks.h"
#include "app/session_document.h"
#include "common/file_content.h"
#include "fuzz/app_window.h"
#include "fuzz/fuzz_seeds.h"
#include "trovix/encoding.h"

namespace {

// Input: the save setting at the end, the length of the caption file, the caption file, then
// two bytes for each step (what, and a detail of it).
constexpr std::size_t max_steps = 48;
// Pictures after the one with the caption, so that its row can be scrolled away (the window
// shows four rows).
constexpr int other_pictures = 4;

enum class Step {
    move,             // a caret key, with Shift or not
    caret,            // SelStart set by code
    select,           // SelStart and SelLength set by code
    type,             // a key's text
    enter,            // Enter or Shift+Enter
    backspace,        //
    del,              //
    paste,            // Ctrl+V of a text from the clipboard
    select_all,       // Ctrl+A, then a key's text
    undo,             // Ctrl+Z, or "Rückgängig" of the box's own menu
    redo,             // Ctrl+Shift+Z or Ctrl+Y, or the box's "Wiederherstellen"
    scroll,           // the row scrolled away and back
    save,             // "Änderung speichern" in one of the four settings
    paste_at_start,   // Ctrl+Home, then Ctrl+V
    break_over_break, // one break selected, then Enter, Shift+Enter or a pasted break
    menu_undo,        // "Bearbeiten > Rückgängig", the undo of all captions
    count
};

const char16_t* const typed_texts[] = {
    u"x",      u"\u00E4", u"\U0001F600", u"\u2028", u"\u2029", u"\u00A0",
    u"\uFEFF", u"\uFDD0", u"ab",         u"\r",     u"\n",     u"\U0001F600\u0308",
    u"\u0308", u" ",      u"\uFFFE",     u"Z",      u"y",
};

const char16_t* const pasted_texts[] = {
    u"p\nq",     u"p\r\nq\rr",  u"\u2029",  u"\U0001F600x", u"a\u2028b", u"\r\n",
    u"\uFDD0z",  u"\n\n",       u"\r",      u"x\r",         u"\nx",      u"\uFDD1",
    u"\u00E4\n", u"\r\n\r\n\r", u"\uFEFFa", u"b",           u"x",
};

// A break put over a selected break: Enter, a key's text or a paste.
struct BreakKey {
    enum { enter, key, paste } how;
    std::u16string_view text;
    Qt::KeyboardModifiers modifiers = {};
};

const BreakKey break_keys[] = {
    {BreakKey::enter, u"\r"},     {BreakKey::enter, u"\r", Qt::ShiftModifier},
    {BreakKey::paste, u"\r\n"},   {BreakKey::paste, u"\r"},
    {BreakKey::paste, u"\u2029"}, {BreakKey::paste, u"\n"},
    {BreakKey::paste, u"\uFDD1"}, {BreakKey::key, u"\u2029"},
};

struct MoveKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const MoveKey move_keys[] = {
    {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Right, Qt::NoModifier},
    {Qt::Key_Up, Qt::NoModifier},        {Qt::Key_Down, Qt::NoModifier},
    {Qt::Key_Home, Qt::NoModifier},      {Qt::Key_End, Qt::NoModifier},
    {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_End, Qt::ControlModifier},
    {Qt::Key_Left, Qt::ControlModifier}, {Qt::Key_Right, Qt::ControlModifier},
};

std::u16string Units(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          std::size_t(text.size()));
}

QString ToQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// The input being run, printed with a failure: the random driver keeps no inputs.
std::vector<std::uint8_t> current_input;
// The step being run (counted from 1), or 0 before the first and at the last save.
std::size_t current_step = 0;

[[noreturn]] void Fail(const char* what, const std::u16string& expected,
                       const std::u16string& found)
{
    std::fprintf(stderr, "fuzz_type_caption: %s (step %zu)\n  input:   ", what, current_step);
    for (const std::uint8_t byte : current_input)
        std::fprintf(stderr, "%02X", unsigned(byte));
    std::fprintf(stderr, "\n  expected:");
    for (const char16_t unit : expected)
        std::fprintf(stderr, " %04X", unsigned(unit));
    std::fprintf(stderr, "\n  found:   ");
    for (const char16_t unit : found)
        std::fprintf(stderr, " %04X", unsigned(unit));
    std::fprintf(stderr, "\n");
    std::abort();
}

std::u16string Caption(const trovix::json::node* item)
{
    return trovix::to_utf16(ItemText(item, "info_text"));
}

// What the box shows, block by block, each end of a block as CR LF.
std::u16string Shown(const QTextDocument& document)
{
    std::u16string shown;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            shown += u"\r\n";
        shown += Units(block.text());
    }
    return shown;
}

std::u16string BreakOf(LineBreak kind)
{
    return kind == LineBreak::crlf ? u"\r\n" : kind == LineBreak::lf ? u"\n" : u"\r";
}

// The caption as the box's document counts it: one entry per UTF-16 unit, a line break of any
// kind (CR LF, LF, CR, U+2029, U+FDD0, U+FDD1) being one, so that a position in the document
// is an index into the list.
using Characters = std::vector<std::u16string>;

bool IsBreak(char16_t unit)
{
    return unit == u'\r' || unit == u'\n' || unit == u'\u2029' || unit == u'\uFDD0' ||
           unit == u'\uFDD1';
}

Characters CharactersOf(std::u16string_view caption)
{
    Characters out;
    for (std::size_t at = 0; at < caption.size(); ++at) {
        if (caption[at] == u'\r' && at + 1 < caption.size() && caption[at + 1] == u'\n') {
            out.emplace_back(u"\r\n");
            ++at;
        } else {
            out.emplace_back(1, caption[at]);
        }
    }
    return out;
}

// Typed or pasted text as entries: each of its breaks (a CR LF pair being one) is one break of
// the caption's kind, as the box shows it as one.
Characters TypedAs(std::u16string_view text, LineBreak kind)
{
    Characters out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!IsBreak(text[at])) {
            out.emplace_back(1, text[at]);
            continue;
        }
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
            ++at;
        out.push_back(BreakOf(kind));
    }
    return out;
}

std::u16string Joined(const Characters& characters)
{
    std::u16string out;
    for (const std::u16string& character : characters)
        out += character;
    return out;
}

// The caption the keys make, worked out from the keys alone: an edit replaces the selection
// the box had before it with what was typed, and only the extent of a Backspace or Delete
// without a selection (a pair, a letter with its marks) is read from the box, as the number
// of characters its document lost. A copy of the list is kept at each position of the box's
// undo, and an undo or redo takes the copy of where it went.
class Model {
public:
    Model(std::u16string_view caption, int step) : characters_(CharactersOf(caption))
    {
        Remember();
        Restart(step);
    }

    std::size_t Size() const { return characters_.size(); }
    std::u16string Caption() const { return Joined(characters_); }

    // The characters from `start` to `end` gave way to `text`.
    void Replace(std::size_t start, std::size_t end, std::u16string_view text)
    {
        const LineBreak kind = Kind();
        end = std::min(end, characters_.size());
        start = std::min(start, end);
        const Characters put = TypedAs(text, kind);
        characters_.erase(characters_.begin() + std::ptrdiff_t(start),
                          characters_.begin() + std::ptrdiff_t(end));
        characters_.insert(characters_.begin() + std::ptrdiff_t(start), put.begin(), put.end());
        // A lone CR before a lone LF would read back as one break: the LF (with LF breaks, the
        // CR) becomes a break of the caption's kind, until no such pair is left (a CR made LF
        // may meet a lone CR before it).
        for (bool again = true; again;) {
            again = false;
            for (std::size_t at = 0; at + 1 < characters_.size(); ++at) {
                if (characters_[at] == u"\r" && characters_[at + 1] == u"\n") {
                    if (kind == LineBreak::lf)
                        characters_[at] = u"\n";
                    else
                        characters_[at + 1] = BreakOf(kind);
                    again = true;
                }
            }
        }
        Remember();
    }

    // An edit left the box's undo at `step`: what could have been redone is gone.
    void Edited(int step)
    {
        steps_.erase(steps_.upper_bound(std::min(step_, step)), steps_.end());
        steps_.insert_or_assign(step, characters_);
        step_ = step;
    }

    // The box's undo or redo went to `step`; `stored` is the caption the application keeps.
    void Moved(int step, std::u16string_view stored)
    {
        if (step == step_)
            return;
        step_ = step;
        if (const auto found = steps_.find(step); found != steps_.end()) {
            characters_ = found->second;
        } else if (step > steps_.begin()->first && step < steps_.rbegin()->first) {
            // Between two steps the model knows: the box undid part of an edit that was one
            // key (a letter and its combining mark deleted together, given back one at a
            // time). The model cannot tell that half from the keys; it takes the stored
            // caption, so the steps after it are checked, and the box must still show it.
            characters_ = CharactersOf(stored);
            steps_.emplace(step, characters_);
        }
        // Otherwise the box went past the steps since it began to show the caption, which its
        // undo must not reach: the caption stays.
        Remember();
    }

    // The box's undo starts afresh, at the caption as it is.
    void Restart(int step)
    {
        steps_.clear();
        steps_.emplace(step, characters_);
        step_ = step;
    }

    // The caption became `caption` other than by the box (the menu's undo of all captions).
    void Take(std::u16string_view caption)
    {
        characters_ = CharactersOf(caption);
        Remember();
    }

private:
    LineBreak Kind() const { return kind_.value_or(LineBreak::crlf); }

    // The kind typed breaks get: the caption's, or the last it had while the folder is open.
    void Remember()
    {
        if (const auto kind = LineBreakOf(std::u16string_view(Caption())))
            kind_ = kind;
    }

    Characters characters_;
    std::map<int, Characters> steps_;
    int step_ = 0;
    std::optional<LineBreak> kind_;
};

// A key press and release sent to the box as the window system sends them.
void Click(QWidget* editor, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
           const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(editor, &release);
}

// The text of a key, as a keyboard layout gives it: not only ASCII.
void TypeText(QWidget* editor, std::u16string_view text)
{
    Click(editor, Qt::Key_unknown, {}, ToQString(text));
}

// Whether a text editor puts a key's text in: a printable or formatting character, a private
// one, or a pair; control characters and noncharacters are no text.
bool TakesAsKey(std::u16string_view text)
{
    if (text.empty())
        return false;
    const QChar first(text[0]);
    return first.category() == QChar::Other_Format || first.isPrint() ||
           first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && QChar(text[1]).isLowSurrogate());
}

void Paste(QWidget* editor, std::u16string_view text)
{
    QApplication::clipboard()->setText(ToQString(text));
    Click(editor, Qt::Key_V, Qt::ControlModifier);
}

// The bytes a save in `setting` writes for `caption`.
std::string Encoded(const std::u16string& caption, int setting)
{
    if (setting >= 2)
        return lumivant_test::utf16_file(caption, setting == 3);
    const QByteArray bytes = ToQString(caption).toUtf8();
    const std::string utf8(bytes.constData(), std::size_t(bytes.size()));
    const bool mark = setting == 0 || StartsLikeAMark(utf8);
    return (mark ? std::string("\xEF\xBB\xBF") : std::string()) + utf8;
}

std::vector<std::uint8_t> Input(std::uint8_t setting, const std::string& file,
                                const std::vector<std::pair<Step, std::uint8_t>>& steps)
{
    std::string bytes;
    bytes += char(setting);
    bytes += char(file.size());
    bytes += file;
    for (const auto& [step, detail] : steps) {
        bytes += char(step);
        bytes += char(detail);
    }
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Details of the steps the seeds use.
constexpr std::uint8_t end_of_text = 7;   // move: Ctrl+End
constexpr std::uint8_t start_of_text = 6; // move: Ctrl+Home
constexpr std::uint8_t by_key = 0;        // undo and redo: the key, not the menu
constexpr std::uint8_t shift = 10;        // move: with Shift
constexpr std::uint8_t left = 0;          // move: Left
constexpr std::uint8_t right = 1;         // move: Right
constexpr std::uint8_t typed_y = 16;      // type: "y"
constexpr std::uint8_t pasted_x = 16;     // paste: "x"
// A caption whose one break is U+2029.
const std::string a_u2029_b = "a\xE2\x80\xA9"
                              "b";

const std::vector<std::uint8_t> seeds[] = {
    Input(1, "a\r\nb\nc\rd", {{Step::select_all, 0}, {Step::undo, by_key}, {Step::save, 1}}),
    Input(1,
          "A\xE2\x80\xA9"
          "B\xEF\xB7\x90"
          "C",
          {{Step::select_all, 0}, {Step::undo, by_key}, {Step::redo, by_key}, {Step::undo, 1}}),
    Input(1, "a\n\rb", {{Step::caret, 3}, {Step::backspace, 0}}),
    Input(
        2,
        std::string("\xFF\xFE\x3D\xD8\x00\xDE\x20\x00\xFC\x00\x29\x20\x42\x00\x0A\x00\x43\x00", 18),
        {{Step::caret, 2},
         {Step::move, 1 + shift},
         {Step::move, 1 + shift},
         {Step::move, 1 + shift},
         {Step::enter, 0}}),
    Input(1, "a\r\nb\nc", {{Step::caret, 4}, {Step::enter, 0}, {Step::caret, 8}, {Step::paste, 0}}),
    Input(0, "x\ny\nz",
          {{Step::caret, 1},
           {Step::del, 0},
           {Step::caret, 4},
           {Step::del, 0},
           {Step::scroll, 0},
           {Step::move, end_of_text},
           {Step::enter, 1}}),
    Input(3,
          "\xEF\xBB\xBF\xEF\xBB\xBF"
          "ab",
          {{Step::move, end_of_text}, {Step::type, 0}, {Step::undo, 1}, {Step::redo, 1}}),
    Input(1,
          "\xEF\xBF\xBE"
          "ab\r\n",
          {{Step::select_all, 1}, {Step::enter, 0}, {Step::undo, by_key}, {Step::undo, by_key}}),
    Input(2, std::string("\xFF\xFE\xFE\xFF\x61\x00\x62\x00", 8),
          {{Step::caret, 1}, {Step::enter, 0}, {Step::save, 3}, {Step::backspace, 0}}),
    Input(1,
          std::string("a\0b\xE2\x80\xA8"
                      "c\xC2\xA0"
                      "d\xEF\xBF\xBC"
                      "e\xEF\xBB\xBF"
                      "f",
                      18),
          {{Step::move, start_of_text}, {Step::move, 9 + shift}, {Step::type, 4}}),
    Input(1,
          "Gr\xF6\xDF"
          "e\r\n",
          {{Step::select, 0x32}, {Step::paste, 1}, {Step::scroll, 0}, {Step::undo, by_key}}),
    Input(1, "x\xCC\x88\xE2\x80\xA9y",
          {{Step::move, start_of_text},
           {Step::del, 0},
           {Step::undo, 1},
           {Step::redo, 2},
           {Step::undo, by_key},
           {Step::undo, by_key},
           {Step::redo, by_key}}),
    Input(
        2,
        std::string("\xFF\xFE\x3D\xD8\x00\xDE\x20\x10\xFC\x00\x29\x20\x42\x00\x0A\x00\x43\x00", 18),
        {{Step::caret, 0}, {Step::enter, 1}, {Step::move, 1}, {Step::paste, 12}, {Step::del, 0}}),
    Input(1, "x\xCC\x88",
          {{Step::caret, 0},
           {Step::paste, 2},
           {Step::undo, by_key},
           {Step::del, 0},
           {Step::undo, 1},
           {Step::redo, 0}}),
    Input(0, "a\rX\nb",
          {{Step::caret, 4},
           {Step::backspace, 0},
           {Step::undo, by_key},
           {Step::redo, 1},
           {Step::type, 2},
           {Step::move, 0},
           {Step::del, 0}}),
    // A paste at the very start keeps the first break as it was.
    Input(1, a_u2029_b, {{Step::paste_at_start, pasted_x}, {Step::save, 1}}),
    Input(1, "a\nb\r\nc", {{Step::paste_at_start, pasted_x}, {Step::save, 1}}),
    Input(1, "\xEF\xB7\x90", {{Step::paste_at_start, pasted_x}, {Step::save, 1}}),
    // A break typed or pasted over a selected break takes its place as the caption's kind.
    Input(1, a_u2029_b, {{Step::move, right}, {Step::move, right + shift}, {Step::enter, 0}}),
    Input(1, a_u2029_b, {{Step::move, right}, {Step::move, right + shift}, {Step::enter, 1}}),
    Input(1, a_u2029_b, {{Step::break_over_break, 2}}),
    Input(1, a_u2029_b, {{Step::break_over_break, 3 + 8}}),
    Input(1, a_u2029_b, {{Step::break_over_break, 4}}),
    Input(1, "a\nb\r\nc", {{Step::caret, 1}, {Step::move, right + shift}, {Step::enter, 0}}),
    Input(1, "a\nb\r\nc", {{Step::break_over_break, 5}}),
    Input(1, "\n\r", {{Step::break_over_break, 7}}),
    // The menu's undo of all captions with nothing to take back leaves the box's undo as it
    // was: one box undo after it takes back one step.
    Input(1,
          "a\xE2\x80\xA9"
          "b\xE2\x80\xA9"
          "c",
          {{Step::move, start_of_text},
           {Step::move, right},
           {Step::move, right},
           {Step::move, right},
           {Step::del, 0},
           {Step::enter, 0},
           {Step::menu_undo, 0},
           {Step::move, end_of_text},
           {Step::type, typed_y},
           {Step::undo, by_key}}),
    Input(1, "ab\rc",
          {{Step::type, typed_y},
           {Step::menu_undo, 0},
           {Step::move, left},
           {Step::undo, by_key},
           {Step::redo, 1},
           {Step::undo, 1}}),
    Input(
        1, "ab",
        {{Step::type, typed_y}, {Step::undo, by_key}, {Step::menu_undo, 0}, {Step::redo, by_key}}),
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
    current_input.assign(data, data + size);
    const int last_setting = size > 0 ? data[0] % 4 : 1;
    const std::size_t file_size = size > 1 ? std::min<std::size_t>(data[1], size - 2) : 0;
    const std::string file(reinterpret_cast<const char*>(data) + std::min<std::size_t>(2, size),
                           file_size);
    std::vector<std::pair<Step, std::uint8_t>> steps;
    for (std::size_t at = 2 + file_size; at + 1 < size && steps.size() < max_steps; at += 2)
        steps.emplace_back(Step(data[at] % std::uint8_t(Step::count)), data[at + 1]);

    fuzz_app::window& window = fuzz_app::shared_window();
    TLumivant_MainForm& form = window.form();
    window.reset_folder();
    const std::filesystem::path caption_file = window.folder() / fuzz_app::caption_name;
    lumivant_test::put_file(caption_file, file);
    for (int i = 1; i <= other_pictures; ++i)
        std::filesystem::copy_file(window.folder() / fuzz_app::picture_name,
                                   window.folder() / ("welle" + std::to_string(i) + ".png"));
    const fuzz_app::answered_messages answers(mrNo);

    form.OpenFolder(window.folder_path());
    if (form.FItemViews.empty() || form.FItemViews[0]->FItem == nullptr)
        Fail("the picture has no row", {}, {});
    TItemView& row = *form.FItemViews[0];
    const trovix::json::node* const item = row.FItem;
    const bool readable = form.FUnreadableCaptions.empty();
    TMemo* memo = row.FMemo.get();
    auto* editor = static_cast<QPlainTextEdit*>(memo->widget());
    const auto document = [&editor]() -> QTextDocument& { return *editor->document(); };
    // The row shows the caption again after a scroll or the menu's undo: in the same box.
    const auto same_box = [&] {
        if (row.FItem != item || row.FMemo.get() != memo)
            Fail("the row does not show the caption again", {}, {});
    };

    Model model(Caption(item), document().availableUndoSteps());
    std::string saved = file;
    std::u16string saved_caption = Caption(item);
    bool checkpoint = false;
    const auto save = [&](int setting) {
        TMenuItem* const encodings[] = {form.UTF8mitBOM1, form.UTF81, form.UTF16LE1, form.UTF16BE1};
        encodings[setting]->Checked = true;
        form.nderungspeichern1Click(form.nderungspeichern1);
        checkpoint = true;
        const std::string bytes = lumivant_test::file_content(caption_file);
        if (!readable) {
            if (bytes != file)
                Fail("an unreadable caption file was written", {}, {});
            return;
        }
        if (form.IsAnyItemModified())
            Fail("the save left the change pending", model.Caption(), Caption(item));
        // A changed caption is written; one typed back to what the file holds may be.
        const std::string written = Encoded(model.Caption(), setting);
        if (bytes != written && (model.Caption() != saved_caption || bytes != saved))
            Fail("the saved file is not the caption's bytes", model.Caption(),
                 trovix::to_utf16(CaptionTextOf(bytes)));
        saved = bytes;
        saved_caption = model.Caption();
    };

    current_step = 0;
    for (const auto& [step, detail] : steps) {
        ++current_step;
        const int length = memo->Text.get().Length();
        // What the box shows before the key: the model reads nothing else of it.
        const auto selection = [&editor] {
            const QTextCursor cursor = editor->textCursor();
            return std::pair(std::size_t(cursor.selectionStart()),
                             std::size_t(cursor.selectionEnd()));
        };
        auto [start, end] = selection();
        const int count = document().characterCount();
        // The keys that edit: the text they put in place of the selection, if the box took it.
        std::optional<std::u16string> put;
        // Backspace and Delete without a selection take what the box's layout says.
        const auto taken = [&] {
            return std::size_t(std::max(0, count - document().characterCount()));
        };

        switch (step) {
        case Step::move: {
            const MoveKey& key = move_keys[(detail % 20) % std::size(move_keys)];
            Click(editor, key.key,
                  key.modifiers | (detail % 20 >= 10 ? Qt::ShiftModifier : Qt::NoModifier));
            break;
        }
        case Step::caret:
            memo->SelStart = detail % (length + 1);
            break;
        case Step::select:
            memo->SelStart = (detail & 0x0F) % (length + 1);
            memo->SelLength = detail >> 4;
            break;
        case Step::select_all:
            Click(editor, Qt::Key_A, Qt::ControlModifier);
            std::tie(start, end) = selection();
            [[fallthrough]];
        case Step::type: {
            const std::u16string_view text = typed_texts[detail % std::size(typed_texts)];
            TypeText(editor, text);
            if (TakesAsKey(text))
                put = text;
            break;
        }
        case Step::enter:
            Click(editor, Qt::Key_Return, detail % 2 ? Qt::ShiftModifier : Qt::NoModifier,
                  QStringLiteral("\r"));
            put = u"\r";
            break;
        case Step::backspace:
            Click(editor, Qt::Key_Backspace, {}, QStringLiteral("\b"));
            if (start == end)
                start -= std::min(start, taken());
            put = u"";
            break;
        case Step::del:
            Click(editor, Qt::Key_Delete, {}, QString(QChar(0x7F)));
            if (start == end)
                end += taken();
            put = u"";
            break;
        case Step::paste_at_start:
            Click(editor, Qt::Key_Home, Qt::ControlModifier);
            std::tie(start, end) = selection();
            [[fallthrough]];
        case Step::paste:
            put = pasted_texts[detail % std::size(pasted_texts)];
            Paste(editor, *put);
            break;
        case Step::break_over_break: {
            // One break selected, from either side, and a break typed or pasted over it.
            std::vector<int> breaks;
            for (int at = 0; at + 1 < count; ++at)
                if (document().characterAt(at) == QChar::ParagraphSeparator)
                    breaks.push_back(at);
            if (!breaks.empty()) {
                const int at = breaks[(detail >> 4) % breaks.size()];
                QTextCursor cursor(&document());
                cursor.setPosition(detail & 8 ? at + 1 : at);
                cursor.setPosition(detail & 8 ? at : at + 1, QTextCursor::KeepAnchor);
                editor->setTextCursor(cursor);
                std::tie(start, end) = selection();
            }
            const BreakKey& key = break_keys[(detail & 7) % std::size(break_keys)];
            put = key.text;
            if (key.how == BreakKey::paste)
                Paste(editor, key.text);
            else if (key.how == BreakKey::key)
                TypeText(editor, key.text);
            else
                Click(editor, Qt::Key_Return, key.modifiers, QStringLiteral("\r"));
            break;
        }
        case Step::undo:
            if (detail % 2 == 0)
                Click(editor, Qt::Key_Z, Qt::ControlModifier);
            else
                editor->undo();
            break;
        case Step::redo:
            if (detail % 3 == 0)
                Click(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            else if (detail % 3 == 1)
                Click(editor, Qt::Key_Y, Qt::ControlModifier);
            else
                editor->redo();
            break;
        case Step::scroll: {
            TScrollBar& bar = *form.scrlbrItems;
            if (bar.Max <= 0)
                Fail("the list cannot scroll", {}, {});
            bar.Scroll(scEndScroll, 1 + detail % bar.Max);
            if (row.FItem == item)
                Fail("the row still shows the caption after scrolling away", {}, {});
            bar.Scroll(scEndScroll, 0);
            same_box();
            if (document().availableUndoSteps() != 0 || document().availableRedoSteps() != 0)
                Fail("the box's undo outlived the captions it showed", {}, {});
            model.Restart(document().availableUndoSteps());
            break;
        }
        case Step::menu_undo: {
            const std::u16string before = model.Caption();
            form.Rck1Click(form.Rck1);
            same_box();
            // Without a checkpoint there is nothing to undo. What a save's checkpoint gives
            // back is left to the tests of that undo: the model goes on from it. An undo that
            // changes the caption starts the box's undo afresh; one that leaves it as it was
            // leaves the box's undo too.
            if (checkpoint)
                model.Take(Caption(item));
            if (model.Caption() != before)
                model.Restart(document().availableUndoSteps());
            break;
        }
        case Step::save:
            save(detail % 4);
            break;
        case Step::count:
            break;
        }
        if (!readable)
            continue;
        const std::u16string stored = Caption(item);
        if (step == Step::undo || step == Step::redo) {
            model.Moved(document().availableUndoSteps(), stored);
        } else if (put && (!put->empty() || start != end)) {
            model.Replace(start, end, *put);
            model.Edited(document().availableUndoSteps());
        }
        if (stored != model.Caption())
            Fail("the caption is not the one the keys made", model.Caption(), stored);
        if (BoxTextOf(stored) != Shown(document()))
            Fail("the box shows something else than the stored caption", BoxTextOf(stored),
                 Shown(document()));
        if (model.Size() != std::size_t(document().characterCount() - 1))
            Fail("the box does not hold one character for each of the caption's", stored,
                 Shown(document()));
    }
    current_step = 0;
    save(last_setting);
    if (readable) {
        const auto read = ReadCaptionText(trovix::path_t(caption_file.u16string()));
        if (!read || trovix::to_utf16(*read) != model.Caption())
            Fail("the saved file reads back as something else", model.Caption(),
                 read ? trovix::to_utf16(*read) : std::u16string());
    }
    return 0;
}
