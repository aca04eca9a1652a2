// Typing into a row changes only what was typed: a folder opened in the main window, keys
// pressed in a caption box, the change saved, and the bytes of the caption file compared.
// Every character the keys did not touch is written as it was found, including line breaks of
// any kind, characters the box can only show as a line break, and a leading U+FEFF or U+FFFE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#include "app/Lumivant_MainUnit.h"
#include "app/app_fixture.h"
#include "app/caption_edit.h"
#include "app/caption_steps.h"
#include "app/item_view.h"
#include "app/session_document.h"
#include "common/file_content.h"
#include "vcl/gui_environment.h"

namespace {

using app_test::PictureFolder;

struct Typing : app_test::MainWindowTest {
    app_test::ScriptedMessages messages;

    TMenuItem* Encoding(int setting) const
    {
        TMenuItem* const items[] = {form->UTF8mitBOM1, form->UTF81, form->UTF16LE1, form->UTF16BE1};
        return items[setting];
    }

    // Opens `folder`, puts the caret of row `row` at `caret` (a position in the box's text,
    // the end when negative) and presses `keys`.
    void Type(PictureFolder& folder, std::size_t row, int caret, const std::string& keys)
    {
        form->OpenFolder(folder.library_path());
        ASSERT_LT(row, form->FItemViews.size());
        TItemView& view = *form->FItemViews[row];
        ASSERT_NE(view.FItem, nullptr);
        QWidget* const editor = view.FMemo->widget();
        if (caret < 0)
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        else
            view.FMemo->SelStart = caret;
        Press(editor, keys);
    }

    // Presses `keys` in `editor`: '\n' is Enter, '\r' Shift+Enter, '\b' Backspace, '\x7f'
    // Delete, '\x1a' Ctrl+Z, '\x19' Ctrl+Shift+Z, '\x16' Ctrl+V, '\x01' Ctrl+A, '\x05'
    // Ctrl+End, '\x02' Shift+Left and '\x06' Shift+Right (widen the selection); '\x12' is the
    // menu's "Bearbeiten > Rückgängig", the undo of all captions; the rest is typed.
    void Press(QWidget* editor, const std::string& keys) const
    {
        for (const char key : keys) {
            switch (key) {
            case '\x12':
                form->Rck1->Click();
                break;
            case '\x05':
                QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
                break;
            case '\n':
                QTest::keyClick(editor, Qt::Key_Return);
                break;
            case '\r':
                QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
                break;
            case '\x19':
                QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                break;
            case '\x01':
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                break;
            case '\x06':
                QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
                break;
            case '\b':
                QTest::keyClick(editor, Qt::Key_Backspace);
                break;
            case '\x7f':
                QTest::keyClick(editor, Qt::Key_Delete);
                break;
            case '\x1a':
                QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
                break;
            case '\x16':
                QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                break;
            case '\x02':
                QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
                break;
            default:
                QTest::keyClicks(editor, QString(QChar(key)));
            }
        }
    }

    void Save(int setting)
    {
        Encoding(setting)->Checked = true;
        form->nderungspeichern1->Click();
        EXPECT_FALSE(form->IsAnyItemModified());
    }

    // A one-picture folder whose caption file holds `file`: `keys` typed at `caret` (with
    // `clipboard` to paste, when given), saved in `setting`; the caption file's bytes after.
    std::string TypeAndSave(const std::string& file, int caret, const std::string& keys,
                            const char* clipboard, int setting)
    {
        if (clipboard != nullptr)
            QApplication::clipboard()->setText(QString::fromUtf8(clipboard));
        PictureFolder folder;
        folder.picture("bild.png");
        folder.caption("bild.txt", file);
        Type(folder, 0, caret, keys);
        Save(setting);
        return folder.read("bild.txt");
    }
};

// A caption beginning with U+FEFF or U+FFFE, found in each encoding, "x" typed at its end and
// saved in each encoding: the leading unit stays, nothing is swapped.
TEST_F(Typing, ALeadingMarkLikeCharacterSurvivesInEveryEncoding)
{
    struct Text {
        std::u16string caption;
        std::vector<std::string> files; // the caption file as found, in each encoding it has
        std::string saved[4];           // after typing "x", per save setting
    };
    const Text texts[] = {
        {u"\uFEFFab",
         {"\xEF\xBB\xBF\xEF\xBB\xBF"
          "ab",
          lumivant_test::utf16_file(u"\uFEFFab", false),
          lumivant_test::utf16_file(u"\uFEFFab", true)},
         {"\xEF\xBB\xBF\xEF\xBB\xBF"
          "abx",
          "\xEF\xBB\xBF\xEF\xBB\xBF"
          "abx",
          lumivant_test::utf16_file(u"\uFEFFabx", false),
          lumivant_test::utf16_file(u"\uFEFFabx", true)}},
        {u"\uFFFEab",
         {"\xEF\xBF\xBE"
          "ab",
          "\xEF\xBB\xBF\xEF\xBF\xBE"
          "ab",
          lumivant_test::utf16_file(u"\uFFFEab", false),
          lumivant_test::utf16_file(u"\uFFFEab", true)},
         {"\xEF\xBB\xBF\xEF\xBF\xBE"
          "abx",
          "\xEF\xBF\xBE"
          "abx",
          lumivant_test::utf16_file(u"\uFFFEabx", false),
          lumivant_test::utf16_file(u"\uFFFEabx", true)}},
    };
    for (const Text& text : texts) {
        for (const std::string& file : text.files) {
            for (int setting = 0; setting < 4; ++setting) {
                SCOPED_TRACE(::testing::PrintToString(file) + ", setting " +
                             std::to_string(setting));
                PictureFolder folder;
                folder.picture("bild.png");
                folder.caption("bild.txt", file);
                Type(folder, 0, -1, "x");
                Save(setting);
                EXPECT_EQ(folder.read("bild.txt"), text.saved[setting]);
                // Opened again, the row shows the caption with its leading unit.
                form->OpenFolder(folder.library_path());
                EXPECT_EQ(form->FItemViews[0]->FMemo->Text.get().str(), text.caption + u"x");
            }
        }
    }
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(Typing, OnlyTheTypedCharactersChange)
{
    struct Case {
        const char* what;
        std::string file;
        int caret; // in the box's text, where every break counts as CR LF; -1 the end
        std::string keys;
        std::string saved;
        const char* clipboard = nullptr;
    };
    const Case cases[] = {
        {"paragraph separator", "A\u2029B", -1, "!", "A\u2029B!"},
        {"U+FDD0", "A\uFDD0B", -1, "!", "A\uFDD0B!"},
        {"U+FDD1", "A\uFDD1B", -1, "!", "A\uFDD1B!"},
        {"mixed breaks", "a\r\nb\nc\rd", -1, "!", "a\r\nb\nc\rd!"},
        {"LF then CR LF", "x\ny\r\nz", -1, "!", "x\ny\r\nz!"},
        {"CR only", "a\rb", -1, "!", "a\rb!"},
        {"what the box keeps", std::string("a\0b\u2028c\u00A0d\uFFFCe\uFEFFf", 18), -1, "!",
         std::string("a\0b\u2028c\u00A0d\uFFFCe\uFEFFf!", 19)},
        {"before a separator", "A\u2029B", 1, "x", "Ax\u2029B"},
        {"after a separator", "A\u2029B", 3, "x", "A\u2029xB"},
        {"between two kinds", "a\r\nb\nc", 4, "x", "a\r\nbx\nc"},
        {"Enter, mixed breaks", "a\r\nb\nc\rd", -1, "\n", "a\r\nb\nc\rd\r\n"},
        {"Enter, paragraph separator", "A\u2029B", -1, "\n", "A\u2029B\r\n"},
        {"Enter, LF caption with a separator", "a\nb\u2029c", -1, "\n", "a\nb\u2029c\n"},
        {"Enter, CR only", "a\rb", -1, "\n", "a\rb\r"},
        {"Enter before U+FDD0", "A\uFDD0B", 1, "\n", "A\r\n\uFDD0B"},
        {"Enter after U+FDD0", "A\uFDD0B", 3, "\n", "A\uFDD0\r\nB"},
        {"Backspace removes a separator", "A\u2029B\nC", 3, "\b", "AB\nC"},
        {"Backspace between a lone CR and a lone LF", "a\rX\nb", 4, "\b", "a\r\r\nb"},
        {"Delete removes an LF", "a\r\nb\nc", 4, "\x7f", "a\r\nbc"},
        {"typing over a break", "A\u2029B\u2029C", 4, "\x02\x02x", "Ax\u2029C"},
        {"undo", "A\u2029B\rC", -1, "xy\x1a", "A\u2029B\rC"},
        {"non-BMP", "a\U0001F600\u2029b", 3, "x", "a\U0001F600x\u2029b"},
        {"caret put inside a surrogate pair", "a\U0001F600\u2029b", 2, "x", "ax\U0001F600\u2029b"},
        {"pasted lines, LF caption", "a\nb\u2029c", -1, "\x16", "a\nb\u2029cp\nq\nr", "p\nq\r\nr"},
        {"pasted lines, CR LF caption", "a\r\nb\rc", -1, "\x16", "a\r\nb\rcp\r\nq", "p\rq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TypeAndSave(c.file, c.caret, c.keys, c.clipboard, 1), c.saved);
    }
    EXPECT_TRUE(messages.asked.empty());
}

// The bytes of `text` saved in each setting: UTF-8 with mark, UTF-8, UTF-16 LE, UTF-16 BE.
std::string Saved(const std::u16string& text, int setting)
{
    if (setting >= 2)
        return lumivant_test::utf16_file(text, setting == 3);
    const QByteArray utf8 =
        QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())).toUtf8();
    return (setting == 0 ? std::string("\xEF\xBB\xBF") : std::string()) +
           std::string(utf8.constData(), std::size_t(utf8.size()));
}

// Each edit lands where the box made it, and the box's own undo and redo give back the
// caption of that step, next to breaks of every kind and the characters shown as one.
TEST_F(Typing, EachEditLandsWhereTheBoxMadeIt)
{
    struct Case {
        const char* what;
        std::string file;
        int caret; // in the box's text, where every break counts as CR LF; -1 the end
        std::string keys;
        std::u16string saved;
        const char* clipboard = nullptr;
    };
    const Case cases[] = {
        {"select all, type, undo: mixed breaks", "a\r\nb\nc\rd", 0, "\x01x\x1a", u"a\r\nb\nc\rd"},
        {"select all, type, undo: U+2029 and U+FDD0", "A\u2029B\uFDD0C", 0, "\x01x\x1a",
         u"A\u2029B\uFDD0C"},
        {"select all, type, undo, redo", "A\u2029B\rC", 0, "\x01xy\x1a\x19", u"xy"},
        {"select all, type, undo, redo, undo", "A\u2029B\rC", 0, "\x01xy\x1a\x19\x1a",
         u"A\u2029B\rC"},
        {"every step undone", "a\rb\u2029c", -1, "\nx\b\b\x1a\x1a\x1a\x1a", u"a\rb\u2029c"},
        {"a deleted separator undone", "A\u2029B\nC", 1, "\x7f\x1a", u"A\u2029B\nC"},
        {"Enter over everything, undone", "x\ny\u2029z\r\n", 0, "\x01\n\x1a", u"x\ny\u2029z\r\n"},
        {"undo, then a new edit", "a\nb\rc", -1, "x\x1ay", u"a\nb\rcy"},
        // The box deletes a letter with its mark at once but undoes them one at a time.
        {"a letter and its mark deleted, undone", "x\u0308\u2029y", 0, "\x7f\x1a\x1a",
         u"x\u0308\u2029y"},
        {"a letter and its mark deleted, undone, redone", "x\u0308\u2029y", 0,
         "\x7f\x1a\x1a\x19\x19", u"\u2029y"},
        {"Backspace takes the break before the caret: LF, then CR", "a\n\rb", 3, "\b", u"a\rb"},
        {"Delete takes the break after the caret: LF, then CR", "a\n\rb", 1, "\x7f", u"a\rb"},
        {"Backspace takes the second of two breaks", "a\n\rb", 5, "\b", u"a\nb"},
        {"Enter over a selection holding U+2029",
         lumivant_test::utf16_file(u"\U0001F600 \u00FC\u2029B\nC", false), 2, "\x06\x06\x06\n",
         u"\U0001F600\nB\nC"},
        {"Enter at the end of a line, before an LF", "a\r\nb\nc", 4, "\n", u"a\r\nb\r\n\nc"},
        {"Enter at the start of a line, after an LF", "a\r\nb\nc", 6, "\n", u"a\r\nb\n\r\nc"},
        {"Shift+Enter before a CR", "a\rb\rc", 1, "\r", u"a\r\rb\rc"},
        {"pasted lines before an LF", "a\r\nb\nc", 4, "\x16", u"a\r\nbp\r\nq\nc", "p\nq"},
        {"pasted lines after an LF", "a\r\nb\nc", 6, "\x16", u"a\r\nb\np\r\nqc", "p\nq"},
        {"Backspace over a pair beside a separator", "\U0001F600\u2029b", 2, "\b", u"\u2029b"},
        {"Delete of a pair beside a separator", "\u2029\U0001F600b", 2, "\x7f", u"\u2029b"},
        // A paste at the very start leaves the first break as it was.
        {"a paste at the start, before U+2029", "a\u2029b", 0, "\x16", u"xa\u2029b", "x"},
        {"a paste at the start, mixed breaks", "a\nb\r\nc", 0, "\x16", u"xa\nb\r\nc", "x"},
        {"a paste at the start, before U+FDD0", "\uFDD0", 0, "\x16", u"x\uFDD0", "x"},
        // A break over one selected break replaces it with a break of the caption's kind.
        {"Enter over a selected U+2029", "a\u2029b", 1, "\x06\n", u"a\r\nb"},
        {"Shift+Enter over a selected U+2029", "a\u2029b", 1, "\x06\r", u"a\r\nb"},
        {"CR LF pasted over a selected U+2029", "a\u2029b", 1, "\x06\x16", u"a\r\nb", "\r\n"},
        {"CR pasted over a selected U+2029", "a\u2029b", 1, "\x06\x16", u"a\r\nb", "\r"},
        {"U+2029 pasted over a selected U+2029", "a\u2029b", 1, "\x06\x16", u"a\r\nb", "\u2029"},
        {"Enter over a selected LF, mixed breaks", "a\nb\r\nc", 1, "\x06\n", u"a\r\nb\r\nc"},
        // The menu's undo, with no insert to take back, keeps the box's steps: Ctrl+Z after
        // it takes back only the box's last step.
        {"Delete, Enter, the menu's undo", "a\u2029b\u2029c", 4, "\x7f\n\x12", u"a\u2029b\r\nc"},
        {"Delete, Enter, the menu's undo, a letter, undo", "a\u2029b\u2029c", 4,
         "\x7f\n\x12\x05y\x1a", u"a\u2029b\r\nc"},
    };
    for (const Case& c : cases) {
        for (int setting = 0; setting < 4; ++setting) {
            SCOPED_TRACE(std::string(c.what) + ", setting " + std::to_string(setting));
            EXPECT_EQ(TypeAndSave(c.file, c.caret, c.keys, c.clipboard, setting),
                      Saved(c.saved, setting));
        }
    }
    EXPECT_TRUE(messages.asked.empty());
}

// Rows are reused while the list scrolls: a caption keeps the kind of its breaks after they
// were all deleted, and the box's undo never reaches the caption the row shows next.
TEST_F(Typing, ScrollingAwayAndBackKeepsTheCaptionsOwn)
{
    PictureFolder folder;
    const std::size_t count = 12;
    for (std::size_t i = 0; i < count; ++i)
        folder.picture("bild" + std::to_string(10 + i) + ".png");
    folder.caption("bild10.txt", "a\nb");
    const std::size_t rows = 4;
    folder.caption("bild" + std::to_string(10 + rows) + ".txt", "a\r\nb");
    Type(folder, 0, 1, "\x7fx\b");
    ASSERT_GE(form->FItemViews.size(), rows);
    ASSERT_EQ(form->scrlbrItems->Max, int(count - form->FItemViews.size()));

    // The row shows another caption with the same text in the box: Ctrl+Z changes nothing.
    form->scrlbrItems->Scroll(scEndScroll, int(rows));
    QWidget* const editor = form->FItemViews[0]->FMemo->widget();
    Press(editor, "\x1a");
    EXPECT_EQ(ItemText(form->FItemViews[0]->FItem, "info_text"), "a\r\nb");

    // Back again, an insert and Enter give it LF; the others get their own kind.
    form->scrlbrItems->Scroll(scEndScroll, 0);
    form->mmoInsert->Text = u"\r\n-";
    form->amEnde1->Click();
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    Press(editor, "\n");
    Save(1);
    EXPECT_EQ(folder.read("bild10.txt"), "ab\n-\n");
    EXPECT_EQ(folder.read("bild14.txt"), "a\r\nb\r\n-");
    EXPECT_EQ(folder.read("bild11.txt"), "\r\n-");
}

// Two pictures share one caption file: an edit in either row keeps the other's characters.
TEST_F(Typing, SharedCaptionsKeepTheirBreaks)
{
    PictureFolder folder;
    folder.picture("bild.png");
    folder.picture("bild.jpg");
    folder.caption("bild.txt", "A\u2029B\nC");
    Type(folder, 0, -1, "1");
    ASSERT_EQ(form->FItemViews[1]->FMemo->Text.get().str(), u"A\u2029B\r\nC1");
    QWidget* const other = form->FItemViews[1]->FMemo->widget();
    QTest::keyClick(other, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(other, "2");
    QTest::keyClick(other, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(other, Qt::Key_Return);
    Save(1);
    EXPECT_EQ(folder.read("bild.txt"), "2A\u2029B\nC1\n");
}

// A change of the box at a place of its text, applied to the caption the box shows: each box
// break is one caption break, whatever its kind.
TEST(CaptionAfterChange, AppliesTheChangeAtItsPlace)
{
    struct Case {
        const char* what;
        std::u16string caption;
        std::size_t start;
        std::size_t removed;
        std::u16string inserted;
        LineBreak typed_break;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a break typed before one of another kind", u"a\nb", 1, 0, u"\r\n", LineBreak::crlf,
         u"a\r\n\nb"},
        {"a break typed after one of another kind", u"a\nb", 3, 0, u"\r\n", LineBreak::crlf,
         u"a\n\r\nb"},
        {"the first of two breaks deleted", u"a\n\rb", 1, 2, u"", LineBreak::crlf, u"a\rb"},
        {"the second of two breaks deleted", u"a\n\rb", 3, 2, u"", LineBreak::crlf, u"a\nb"},
        {"a selection with U+2029 typed over with a break", u"x \u00FC\u2029B\nC", 1, 4, u"\r\n",
         LineBreak::lf, u"x\nB\nC"},
        {"text beside U+FDD1, on its far side", u"a\uFDD1b", 3, 0, u"p\r\nq", LineBreak::cr,
         u"a\uFDD1p\rqb"},
        {"a lone CR and a lone LF brought together", u"a\rX\nb", 3, 1, u"", LineBreak::crlf,
         u"a\r\r\nb"},
        {"a CR typed before a lone LF", u"a\nb", 1, 0, u"x\r\n", LineBreak::cr, u"ax\r\rb"},
        {"past the end", u"ab", 5, 3, u"x", LineBreak::crlf, u"abx"},
        // Each lone CR made an LF would meet the lone CR before it: the run becomes LF.
        {"an LF typed after lone CRs", u"a\n\r\rb", 6, 0, u"\r\n", LineBreak::lf, u"a\n\n\n\nb"},
        {"the X between lone CRs and an LF deleted", u"\r\rX\nb", 4, 1, u"", LineBreak::lf,
         u"\n\n\nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionAfterChange(c.caption, c.start, c.removed, c.inserted, c.typed_break),
                  c.expected)
            << c.what;
}

// The changes kept beside the box's undo steps: an edit after an undo forgets the steps the
// box can no longer redo, even where its own step numbers pass over them.
TEST(CaptionSteps, AnEditAfterAnUndoForgetsWhatCouldBeRedone)
{
    CaptionSteps steps;
    std::string caption = "a";
    steps.Reset(nullptr, caption);
    const auto edit = [&](int step, CaptionBytesEdit change) {
        ApplyEdit(caption, change);
        steps.Record(step, std::move(change));
    };
    const auto restore = [&](int step) {
        return steps.Restore(step, caption) ? caption : std::string("(none)");
    };
    edit(1, {1, "", "\n"});
    edit(2, {2, "", "\xE2\x80\xA9"});
    EXPECT_EQ(restore(1), "a\n");
    EXPECT_TRUE(steps.Holds(nullptr, caption));
    edit(3, {1, "\n", "\r"}); // two steps of the box at once
    EXPECT_EQ(restore(2), "a\n");
    EXPECT_EQ(restore(3), "a\r");
    EXPECT_EQ(restore(0), "a");
    // A step the box stood at without an edit of its text stands at the one before.
    edit(5, {0, "a", "bc"});
    EXPECT_EQ(restore(4), "a");
    EXPECT_EQ(restore(5), "bc");
    EXPECT_FALSE(steps.Holds(nullptr, "b"));
    // A caption that the steps did not lead to is left as it is.
    std::string other = "bd";
    EXPECT_FALSE(steps.Restore(0, other));
    EXPECT_EQ(other, "bd");
    EXPECT_EQ(steps.Step(), 5);
}

// The box's undo stops inside an edit it reported as one: the step in between is put in, and
// the steps on both sides of it still give their captions.
TEST(CaptionSteps, AStepInsideAnEditIsPutIn)
{
    CaptionSteps steps;
    std::string caption = "x";
    steps.Reset(nullptr, caption);
    CaptionBytesEdit typed{1, "", "yz"};
    ApplyEdit(caption, typed);
    steps.Record(2, typed);
    const CaptionBytesEdit half{2, "z", ""};
    ApplyEdit(caption, half);
    ASSERT_TRUE(steps.Put(1, caption, half));
    for (const auto& [step, expected] :
         std::vector<std::pair<int, std::string>>{{0, "x"}, {2, "xyz"}, {1, "xy"}, {2, "xyz"}}) {
        ASSERT_TRUE(steps.Restore(step, caption)) << step;
        EXPECT_EQ(caption, expected) << step;
    }
}

// The change between two texts of the box, applied to the caption the box shows.
TEST(CaptionAfterEdit, TakesOnlyTheChangedStretch)
{
    struct Case {
        const char* what;
        std::u16string caption;
        std::u16string box_text;
        LineBreak typed_break;
        std::u16string expected;
    };
    const Case cases[] = {
        {"no change", u"a\u2029b\rc", u"a\r\nb\r\nc", LineBreak::lf, u"a\u2029b\rc"},
        {"everything replaced", u"a\u2029b", u"x\r\ny", LineBreak::lf, u"x\ny"},
        {"all cleared", u"a\u2029b\r\n", u"", LineBreak::crlf, u""},
        {"a break typed after a CR LF: the pair is not split", u"a\r\nb", u"a\r\n\r\nb",
         LineBreak::cr, u"a\r\n\rb"},
        {"a break removed between breaks", u"a\n\u2029\rb", u"a\r\n\r\nb", LineBreak::crlf,
         u"a\n\u2029b"},
        {"one emoji for another with the same high surrogate", u"\U0001F600\u2029",
         u"\U0001F601\r\n", LineBreak::crlf, u"\U0001F601\u2029"},
        {"the last unit of a pair changed", u"x\U0001F600", u"x\U0001F601", LineBreak::crlf,
         u"x\U0001F601"},
        {"a lone CR and a lone LF brought together, LF caption", u"a\rX\nb", u"a\r\n\r\nb",
         LineBreak::lf, u"a\n\nb"},
        {"a lone CR and a lone LF brought together, CR caption", u"a\rX\nb", u"a\r\n\r\nb",
         LineBreak::cr, u"a\r\rb"},
        {"the box shows another caption", u"", u"typed\r\ntext", LineBreak::lf, u"typed\ntext"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionAfterEdit(c.caption, c.box_text, c.typed_break), c.expected) << c.what;
}

} // namespace
