// Text crosses between the controls and Qt unit for unit: a leading U+FEFF or U+FFFE is a
// character like any other, never a byte-order mark, in both directions.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/scratch_folder.h"
#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

// Leading units that a UTF-16 decoder would take for a byte-order mark.
const std::u16string mark_like[] = {u"\uFEFFab", u"\uFFFEab", u"\uFEFF\uFEFF", u"\uFFFE"};

// Builds a QString from the UTF-16 units as they are, with no decoding, so a leading U+FEFF or
// U+FFFE stays; it is the expected value in comparisons.
QString Units(const std::u16string& text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

struct TextHandover : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);

    // Creates a control with the form as both owner and parent.
    template <class T> T* make()
    {
        auto* const control = new T(form.get());
        control->Parent = form.get();
        return control;
    }
};

// For each control, its setter is fed each string and the Qt widget's text is read back; it must
// equal the units given.
TEST_F(TextHandover, EveryControlShowsTheUnitsItIsGiven)
{
    auto* const label = make<TLabel>();
    auto* const button = make<TButton>();
    auto* const box = make<TCheckBox>();
    auto* const edit = make<TEdit>();
    auto* const memo = make<TMemo>();
    auto* const item = new TMenuItem(form.get());
    struct Case {
        const char* what;
        std::function<QString(const std::u16string&)> show;
    };
    const Case cases[] = {
        {"label",
         [&](const std::u16string& t) {
             label->Caption = UnicodeString(t);
             return static_cast<QLabel*>(label->widget())->text();
         }},
        {"button",
         [&](const std::u16string& t) {
             button->Caption = UnicodeString(t);
             return static_cast<QToolButton*>(button->widget())->text();
         }},
        {"check box",
         [&](const std::u16string& t) {
             box->Caption = UnicodeString(t);
             return static_cast<QCheckBox*>(box->widget())->text();
         }},
        {"edit",
         [&](const std::u16string& t) {
             edit->Text = UnicodeString(t);
             return static_cast<QLineEdit*>(edit->widget())->text();
         }},
        {"memo",
         [&](const std::u16string& t) {
             memo->Text = UnicodeString(t);
             return static_cast<QPlainTextEdit*>(memo->widget())->toPlainText();
         }},
        {"menu item",
         [&](const std::u16string& t) {
             item->Caption = UnicodeString(t);
             return item->qaction()->text();
         }},
        {"window title",
         [&](const std::u16string& t) {
             form->Caption = UnicodeString(t);
             return form->widget()->windowTitle();
         }},
    };
    // Every control is checked with every mark-like string; the size in the message tells the
    // strings apart.
    for (const Case& c : cases)
        for (const std::u16string& text : mark_like)
            EXPECT_EQ(c.show(text), Units(text)) << c.what << " " << text.size();
}

TEST_F(TextHandover, TypedTextComesBackWithItsLeadingUnits)
{
    auto* const edit = make<TEdit>();
    auto* const memo = make<TMemo>();
    form->Show();
    auto* const editor = static_cast<QPlainTextEdit*>(memo->widget());
    for (const std::u16string& text : mark_like) {
        edit->Text = UnicodeString(text);
        // Moves to the end and types, so the value read back comes from the editor after user
        // input.
        QTest::keyClick(edit->widget(), Qt::Key_End);
        QTest::keyClicks(edit->widget(), "x");
        // Text.get().str() yields the units as a std::u16string, so the comparison is unit for
        // unit.
        EXPECT_EQ(edit->Text.get().str(), text + u"x") << text.size();

        memo->Text = UnicodeString(text);
        // Ctrl+End goes to the end of the whole document, not of the current line.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, "x");
        EXPECT_EQ(memo->Text.get().str(), text + u"x") << text.size();
    }
}

// What the memo gives back for a character once the user has typed: the few that its editor
// takes for a paragraph end come back as CR LF; every other unit as it was.
TEST_F(TextHandover, TheMemoGivesBackWhatItShows)
{
    auto* const memo = make<TMemo>();
    form->Show();
    auto* const editor = static_cast<QPlainTextEdit*>(memo->widget());
    struct Case {
        std::u16string shown;
        std::u16string read;
    };
    // U+2029, U+FDD0 and U+FDD1, a bare LF and a bare CR all come back as CR LF. Every other unit,
    // including a surrogate pair, is unchanged. The NUL case gives the length 3 explicitly because
    // construction from a plain pointer stops at the first NUL.
    const Case cases[] = {
        {u"a\u2029b", u"a\r\nb"},
        {u"a\uFDD0b", u"a\r\nb"},
        {u"a\uFDD1b", u"a\r\nb"},
        {u"a\r\nb\nc\rd", u"a\r\nb\r\nc\r\nd"},
        {u"a\u2028b", u"a\u2028b"},
        {u"a\u00A0b", u"a\u00A0b"},
        {u"a\uFFFCb", u"a\uFFFCb"},
        {std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3)},
        {u"a\uFEFFb", u"a\uFEFFb"},
        {u"a\uFFFEb", u"a\uFFFEb"},
        {u"a\tb\U0001F600", u"a\tb\U0001F600"},
    };
    for (const Case& c : cases) {
        memo->Text = UnicodeString(c.shown);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, "x");
        EXPECT_EQ(memo->Text.get().str(), c.read + u"x") << c.shown.size();
    }
}

// The folder dialog opens in a folder whose name begins with U+FEFF and hands back a chosen
// folder whose name begins with U+FFFE, both exactly.
TEST_F(TextHandover, TheFolderDialogKeepsThePathsUnitForUnit)
{
    // Scratch space for the nested folders; chosen lies inside start.
    const lumivant_test::scratch_folder scratch;
    const std::filesystem::path start = scratch.path() / u"\uFEFFBilder";
    const std::filesystem::path chosen = start / u"\uFFFEalt";
    std::filesystem::create_directories(chosen);

    TFileOpenDialog dialog(nullptr);
    dialog.Options = TFileDialogOptions{fdoPickFolders};
    // The dialog is told to open in start, with chosen preselected.
    dialog.DefaultFolder = UnicodeString(start.u16string());
    dialog.FileName = UnicodeString(chosen.u16string());
    QString opened_in;
    // Runs once the modal dialog is up, since Execute blocks; it records the folder shown and
    // accepts the preselected one.
    QTimer::singleShot(0, [&] {
        auto* const shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        opened_in = shown->directory().absolutePath();
        static_cast<QDialog*>(shown)->accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(opened_in, Units(start.u16string()));
    // The chosen path comes back in FileName unit for unit.
    EXPECT_EQ(dialog.FileName.get().str(), chosen.u16string());
}

} // namespace
