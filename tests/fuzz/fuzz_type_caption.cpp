// Typing as the way in: any bytes as the caption file of a folder, opened in the main window;
// then a sequence of keys and commands in the row's caption box: caret and selection moves,
// typing, Backspace and Delete, Enter and Shift+Enter, paste, select all, the box's own undo
// and redo (keys and the menu's commands), scrolling the row away and back, and saves.
//
// A model of the caption follows every change of the box's document. The document has one
// character for each character of the caption, a break of any kind being one separator, so
// the model is a list of those characters: a change takes the ones it removed away and puts
// the new ones in, a new separator being a break of the caption's kind. The model keeps its
// list at each undo step of the box and takes it back when the box goes there. After every
// key the stored caption must be the model's, the box must show it, and every save must write
// the model's bytes. A caption file that cannot be read shows empty and keeps its bytes,
// whatever is typed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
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
    move,       // a caret key, with Shift or not
    caret,      // SelStart set by code
    select,     // SelStart and SelLength set by code
    type,       // a key's text
    enter,      // Enter or Shift+Enter
    backspace,  //
    del,        //
    paste,      // Ctrl+V of a text from the clipboard
    select_all, // Ctrl+A, then a key's text
    undo,       // Ctrl+Z, or the menu's "Rückgängig"
    redo,       // Ctrl+Shift+Z or Ctrl+Y, or the menu's "Wiederherstellen"
    scroll,     // the row scrolled away and back
    save,       // "Änderung speichern" in one of the four settings
    count
};

const char16_t* const typed_texts[] = {
    u"x",      u"\u00E4", u"\U0001F600", u"\u2028", u"\u2029", u"\u00A0",
    u"\uFEFF", u"\uFDD0", u"ab",         u"\r",     u"\n",     u"\U0001F600\u0308",
    u"\u0308", u" ",      u"\uFFFE",     u"Z",
};

const char16_t* const pasted_texts[] = {
    u"p\nq",     u"p\r\nq\rr",  u"\u2029",  u"\U0001F600x", u"a\u2028b", u"\r\n",
    u"\uFDD0z",  u"\n\n",       u"\r",      u"x\r",         u"\nx",      u"\uFDD1",
    u"\u00E4\n", u"\r\n\r\n\r", u"\uFEFFa", u"b",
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

[[noreturn]] void Fail(const char* what, const std::u16string& expected,
                       const std::u16string& found)
{
    std::fprintf(stderr, "fuzz_type_caption: %s\n  input:   ", what);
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

// The caption as the box's document counts it: one entry per character, a line break of any
// kind (CR LF, LF, CR, U+2029, U+FDD0, U+FDD1) being one.
using Characters = std::vector<std::u16string>;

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

std::u16string Joined(const Characters& characters)
{
    std::u16string out;
    for (const std::u16string& character : characters)
        out += character;
    return out;
}

// The caption the user made, followed through the document's own reports of its changes.
class Model {
public:
    Model(const QTextDocument& document, std::u16string_view caption)
        : document_(document), characters_(CharactersOf(caption)), shown_(document.toRawText()),
          last_step_(document.availableUndoSteps())
    {
        Remember();
        steps_.emplace(last_step_, characters_);
        if (characters_.size() != std::size_t(document.characterCount() - 1))
            Fail("the box does not hold one character for each of the caption's",
                 std::u16string(caption), Shown(document));
    }

    void StepAdded() { step_added_ = true; }

    void Changed(int position, int removed, int added)
    {
        if (paused)
            return;
        const int step = document_.availableUndoSteps();
        const bool undo_redo = !step_added_ && step != last_step_;
        const int before = last_step_;
        step_added_ = false;
        last_step_ = step;
        const QString shown = document_.toRawText();
        const bool text_changed = shown != shown_;
        shown_ = shown;
        const auto found = steps_.find(step);
        if (undo_redo && found != steps_.end()) {
            characters_ = found->second;
        } else if (undo_redo) {
            // The box undid part of an edit it reported as one (a letter and its combining
            // mark deleted, undone one at a time): the change applies where it was made.
            if (text_changed)
                Apply(position, removed, added);
            steps_.emplace(step, characters_);
        } else {
            if (text_changed)
                Apply(position, removed, added);
            // An edit drops what the box could have redone.
            steps_.erase(steps_.upper_bound(std::min(before, step)), steps_.end());
            steps_.insert_or_assign(step, characters_);
        }
        modified |= text_changed;
        Remember();
    }

    // The box's undo starts afresh, at the caption as it is.
    void Restart()
    {
        steps_.clear();
        last_step_ = document_.availableUndoSteps();
        step_added_ = false;
        shown_ = document_.toRawText();
        steps_.emplace(last_step_, characters_);
    }

    std::u16string Caption() const { return Joined(characters_); }

    bool paused = false;
    bool modified = false;

private:
    LineBreak Kind() const { return kind_.value_or(LineBreak::crlf); }

    void Remember()
    {
        if (const auto kind = LineBreakOf(std::u16string_view(Caption())))
            kind_ = kind;
    }

    void Apply(int position, int removed, int added)
    {
        // Counts past the last character take in the document's closing separator.
        const int last = document_.characterCount() - 1;
        const int past = std::max(0, position + added - last);
        added -= past;
        removed = std::max(0, removed - past);
        if (position < 0 || std::size_t(position + removed) > characters_.size())
            Fail("a change reaches past the caption", Joined(characters_), Shown(document_));
        const LineBreak kind = Kind();
        Characters put;
        for (int at = position; at < position + added; ++at) {
            const QTextBlock block = document_.findBlock(at);
            if (at == block.position() + block.length() - 1)
                put.push_back(BreakOf(kind));
            else
                put.emplace_back(1, char16_t(document_.characterAt(at).unicode()));
        }
        characters_.erase(characters_.begin() + position, characters_.begin() + position + removed);
        characters_.insert(characters_.begin() + position, put.begin(), put.end());
        // A lone CR before a lone LF would read back as one break: the one that is not of the
        // caption's kind takes it.
        for (std::size_t at = 0; at + 1 < characters_.size(); ++at) {
            if (characters_[at] == u"\r" && characters_[at + 1] == u"\n") {
                if (kind == LineBreak::lf)
                    characters_[at] = u"\n";
                else
                    characters_[at + 1] = BreakOf(kind);
            }
        }
    }

    const QTextDocument& document_;
    Characters characters_;
    QString shown_;
    std::map<int, Characters> steps_;
    int last_step_ = 0;
    bool step_added_ = false;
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

void TypeText(QWidget* editor, std::uint8_t detail)
{
    // The text of a key, as a keyboard layout gives it: not only ASCII.
    Click(editor, Qt::Key_unknown, {}, ToQString(typed_texts[detail % std::size(typed_texts)]));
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
    TMemo& memo = *row.FMemo;
    auto* const editor = static_cast<QPlainTextEdit*>(memo.widget());
    QTextDocument& document = *editor->document();

    Model model(document, Caption(item));
    const QMetaObject::Connection added = QObject::connect(
        &document, &QTextDocument::undoCommandAdded, [&model] { model.StepAdded(); });
    const QMetaObject::Connection changed =
        QObject::connect(&document, &QTextDocument::contentsChange,
                         [&model](int position, int removed, int added_count) {
                             model.Changed(position, removed, added_count);
                         });
    struct Disconnect {
        QMetaObject::Connection a, b;
        ~Disconnect()
        {
            QObject::disconnect(a);
            QObject::disconnect(b);
        }
    } const disconnect{added, changed};

    std::string saved = file;
    const auto save = [&](int setting) {
        TMenuItem* const encodings[] = {form.UTF8mitBOM1, form.UTF81, form.UTF16LE1, form.UTF16BE1};
        encodings[setting]->Checked = true;
        form.nderungspeichern1Click(form.nderungspeichern1);
        const std::string bytes = lumivant_test::file_content(caption_file);
        if (!readable) {
            if (bytes != file)
                Fail("an unreadable caption file was written", {}, {});
            return;
        }
        if (form.IsAnyItemModified())
            Fail("the save left the change pending", model.Caption(), Caption(item));
        if (model.modified)
            saved = Encoded(model.Caption(), setting);
        model.modified = false;
        if (bytes != saved)
            Fail("the saved file is not the caption's bytes", model.Caption(),
                 trovix::to_utf16(CaptionTextOf(bytes)));
    };

    QWidget* const target = editor;
    for (const auto& [step, detail] : steps) {
        const int length = memo.Text.get().Length();
        switch (step) {
        case Step::move: {
            const MoveKey& key = move_keys[(detail % 20) % std::size(move_keys)];
            Click(target, key.key,
                  key.modifiers | (detail % 20 >= 10 ? Qt::ShiftModifier : Qt::NoModifier));
            break;
        }
        case Step::caret:
            memo.SelStart = detail % (length + 1);
            break;
        case Step::select:
            memo.SelStart = (detail & 0x0F) % (length + 1);
            memo.SelLength = detail >> 4;
            break;
        case Step::type:
            TypeText(target, detail);
            break;
        case Step::enter:
            Click(target, Qt::Key_Return, detail % 2 ? Qt::ShiftModifier : Qt::NoModifier,
                  QStringLiteral("\r"));
            break;
        case Step::backspace:
            Click(target, Qt::Key_Backspace, {}, QStringLiteral("\b"));
            break;
        case Step::del:
            Click(target, Qt::Key_Delete, {}, QString(QChar(0x7F)));
            break;
        case Step::paste:
            QApplication::clipboard()->setText(
                ToQString(pasted_texts[detail % std::size(pasted_texts)]));
            Click(target, Qt::Key_V, Qt::ControlModifier);
            break;
        case Step::select_all:
            Click(target, Qt::Key_A, Qt::ControlModifier);
            TypeText(target, detail);
            break;
        case Step::undo:
            if (detail % 2 == 0)
                Click(target, Qt::Key_Z, Qt::ControlModifier);
            else
                editor->undo();
            break;
        case Step::redo:
            if (detail % 3 == 0)
                Click(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            else if (detail % 3 == 1)
                Click(target, Qt::Key_Y, Qt::ControlModifier);
            else
                editor->redo();
            break;
        case Step::scroll: {
            TScrollBar& bar = *form.scrlbrItems;
            if (bar.Max <= 0)
                Fail("the list cannot scroll", {}, {});
            model.paused = true;
            bar.Scroll(scEndScroll, 1 + detail % bar.Max);
            if (row.FItem == item)
                Fail("the row still shows the caption after scrolling away", {}, {});
            bar.Scroll(scEndScroll, 0);
            model.paused = false;
            if (row.FItem != item || row.FMemo.get() != &memo)
                Fail("the row does not show the caption again", {}, {});
            if (document.availableUndoSteps() != 0 || document.availableRedoSteps() != 0)
                Fail("the box's undo outlived the captions it showed", {}, {});
            model.Restart();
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
        if (stored != model.Caption())
            Fail("the caption is not the one the keys made", model.Caption(), stored);
        if (BoxTextOf(stored) != Shown(document))
            Fail("the box shows something else than the stored caption", BoxTextOf(stored),
                 Shown(document));
    }
    save(last_setting);
    if (readable) {
        const auto read = ReadCaptionText(trovix::path_t(caption_file.u16string()));
        if (!read || trovix::to_utf16(*read) != model.Caption())
            Fail("the saved file reads back as something else", model.Caption(),
                 read ? trovix::to_utf16(*read) : std::u16string());
    }
    return 0;
}
