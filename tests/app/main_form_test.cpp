// The main window as its description lays it out, its start and its end.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <typeinfo>

#include <QAction>
#include <QCloseEvent>
#include <QWidget>

#include "app/Lumivant_MainUnit.h"
#include "app/Lumivant_Program.h"
#include "app_fixture.h"
#include "vcl/gui_environment.h"
#include "win32/shell.h"

namespace {

namespace fs = std::filesystem;

using app_test::TempHome;

// Fixture that builds a fresh main form for each test inside a temporary home, so every start sees
// a clean data folder and no options file from an earlier test.
struct MainForm : ::testing::Test {
    // Declared before `form`, so it is constructed first and destroyed last: the form's start and
    // its end both run while the temporary home exists.
    TempHome home;
    std::unique_ptr<TLumivant_MainForm> form;

    void SetUp() override
    {
        form = std::make_unique<TLumivant_MainForm>(Application);
        // The global pointer must name the live form during the test, because code reached through
        // the form may look it up.
        Lumivant_MainForm = form.get();
    }
    void TearDown() override
    {
        // Resetting the form first runs its end-of-run handling; only then is the global cleared,
        // so the pointer never names a destroyed form while the form is still alive.
        form.reset();
        Lumivant_MainForm = nullptr;
    }
};

// Gives the text a control shows, by checking its dynamic type: the caption for buttons, check
// boxes and labels, the text for edits and memos. Any other type, panels included, yields the
// empty string, so their rows expect "".
UnicodeString caption_of(const TComponent* c)
{
    if (const auto* b = dynamic_cast<const TButton*>(c))
        return b->Caption;
    if (const auto* b = dynamic_cast<const TCheckBox*>(c))
        return b->Caption;
    if (const auto* l = dynamic_cast<const TLabel*>(c))
        return l->Caption;
    if (const auto* e = dynamic_cast<const TEdit*>(c))
        return e->Text;
    if (const auto* m = dynamic_cast<const TMemo*>(c))
        return m->Text;
    return u"";
}

// Checks each listed control against the designed layout: type, parent, bounds, shown text,
// enabled and visible state, and tab order.
TEST_F(MainForm, ControlsAsTheDescriptionGivesThem)
{
    struct Row {
        const char16_t* name;
        const std::type_info& type;
        const char16_t* parent;
        TRect bounds;
        const char16_t* caption;
        bool enabled;
        bool visible;
        // TabOrder is counted among the siblings of one parent, so equal numbers under different
        // parents do not clash: pnlTopPanel has 1 and so does btnInsert inside it.
        int tab_order; // -1: not a windowed control
    };
    const Row rows[] = {
        {u"pnlTopPanel", typeid(TPanel), u"Lumivant_MainForm", {0, 0, 804, 91}, u"", true, true, 1},
        {u"mmoInsert", typeid(TMemo), u"pnlTopPanel", {8, 8, 353, 75}, u"", true, true, 0},
        {u"shpMemo", typeid(TShape), u"pnlTopPanel", {7, 7, 354, 76}, u"", true, true, -1},
        {u"btnInsert",
         typeid(TButton),
         u"pnlTopPanel",
         {359, 8, 449, 33},
         u"Einfügen",
         true,
         true,
         1},
        {u"bvl1", typeid(TBevel), u"pnlTopPanel", {455, 8, 465, 75}, u"", true, true, -1},
        {u"edtFilter", typeid(TEdit), u"pnlTopPanel", {471, 8, 674, 29}, u"", true, true, 3},
        {u"btnFilter",
         typeid(TButton),
         u"pnlTopPanel",
         {680, 6, 787, 31},
         u"Filter anwenden",
         false,
         true,
         6},
        {u"chkUseFilter",
         typeid(TCheckBox),
         u"pnlTopPanel",
         {480, 35, 665, 52},
         u"Filter für die Dateien-Suche",
         true,
         true,
         4},
        {u"chkUseRegex",
         typeid(TCheckBox),
         u"pnlTopPanel",
         {480, 58, 617, 75},
         u"Regulärer Ausdruck",
         false,
         true,
         5},
        {u"lblRegexError",
         typeid(TLabel),
         u"pnlTopPanel",
         {621, 59, 686, 72},
         u"lblRegexError",
         true,
         false,
         -1},
        {u"btnDebug",
         typeid(TButton),
         u"pnlTopPanel",
         {712, 47, 787, 72},
         u"btnDebug",
         true,
         false,
         2},
        {u"pnlList", typeid(TPanel), u"Lumivant_MainForm", {0, 91, 804, 739}, u"", true, true, 0},
        // The bar comes after the four rows: Tab reaches it from the last row's caption.
        {u"scrlbrItems", typeid(TScrollBar), u"pnlList", {787, 0, 804, 648}, u"", true, true, 4},
        {u"statStatus",
         typeid(TStatusBar),
         u"Lumivant_MainForm",
         {0, 781, 804, 800},
         u"",
         true,
         true,
         2},
    };
    for (const Row& row : rows) {
        const UnicodeString name(row.name);
        SCOPED_TRACE(name.utf8());
        // The lookup goes by component name on the form; a missing name or a component that is not
        // a control gives null and stops this row.
        auto* const control = dynamic_cast<TControl*>(form->FindComponent(name));
        ASSERT_NE(control, nullptr);
        // typeid of the dereferenced object compares the exact dynamic type, so a subclass of the
        // expected class fails this check.
        EXPECT_EQ(typeid(*control), row.type);
        ASSERT_NE(control->Parent.get(), nullptr);
        EXPECT_EQ(control->Parent->Name.get(), UnicodeString(row.parent));
        EXPECT_EQ(control->BoundsRect.get(), row.bounds);
        EXPECT_EQ(caption_of(control), UnicodeString(row.caption));
        EXPECT_EQ(control->Enabled, row.enabled);
        EXPECT_EQ(control->Visible, row.visible);
        // Only rows with a tab order of zero or more check TabOrder; shapes, bevels and labels use
        // -1.
        if (const auto* windowed = dynamic_cast<TWinControl*>(control); row.tab_order >= 0) {
            EXPECT_EQ(windowed->TabOrder, row.tab_order);
        }
    }
    // Initial states and styles that the row table cannot express: regex on and filter off at the
    // start, the insert button as a split button with its popup, and the dialog set to pick
    // existing folders only.
    EXPECT_TRUE(form->chkUseRegex->Checked);
    EXPECT_FALSE(form->chkUseFilter->Checked);
    EXPECT_EQ(form->btnInsert->Style, bsSplitButton);
    EXPECT_EQ(form->btnInsert->DropDownMenu.get(), form->pmInsert);
    EXPECT_EQ(form->lblRegexError->Font->Color, clRed);
    EXPECT_EQ(form->mmoInsert->ScrollBars, ssVertical);
    EXPECT_EQ(form->mmoInsert->BorderStyle, bsNone);
    EXPECT_EQ(form->scrlbrItems->Kind, sbVertical);
    EXPECT_EQ(form->scrlbrItems->PageSize, 0);
    EXPECT_EQ(form->bvl1->Shape, bsLeftLine);
    EXPECT_EQ(form->shpMemo->Brush->Style, bsClear);
    EXPECT_TRUE(form->flpndlgOpenDir->Options.get() ==
                (TFileDialogOptions{fdoPickFolders, fdoPathMustExist}));
}

// Checks every menu item's caption, its parent item, its auto-check and radio flags, its group and
// its initial check, then the order of the menu bar.
TEST_F(MainForm, MenusAsTheDescriptionGivesThem)
{
    struct Row {
        const char16_t* name;
        const char16_t* caption;
        const char16_t* parent; // empty: the menu bar or the popup menu
        bool auto_check;
        bool radio;
        int group;
        bool checked;
    };
    // The four encoding items share group 10 as radio items, so checking one clears the others;
    // UTF-8 starts checked, as does the preview item.
    const Row rows[] = {
        {u"Datei1", u"&Datei", u"", false, false, 0, false},
        {u"Ordnerffnen1", u"&Ordner öffnen", u"Datei1", false, false, 0, false},
        {u"nderungspeichern1", u"Änderung &speichern", u"Datei1", false, false, 0, false},
        {u"N1", u"-", u"Datei1", false, false, 0, false},
        {u"Beenden1", u"&Beenden", u"Datei1", false, false, 0, false},
        {u"Bearbeiten1", u"&Bearbeiten", u"", false, false, 0, false},
        {u"Rck1", u"&Rückgängig", u"Bearbeiten1", false, false, 0, false},
        {u"Einstellung1", u"&Einstellung", u"", false, false, 0, false},
        {u"Vorschaubild1", u"&Vorschaubild", u"Einstellung1", true, false, 0, true},
        {u"Encoding1", u"&Encoding", u"Einstellung1", false, false, 0, false},
        {u"UTF81", u"UTF-8", u"Encoding1", true, true, 10, true},
        {u"UTF8mitBOM1", u"UTF-8 mit BOM", u"Encoding1", true, true, 10, false},
        {u"UTF16LE1", u"UTF-16 LE", u"Encoding1", true, true, 10, false},
        {u"UTF16BE1", u"UTF-16 BE", u"Encoding1", true, true, 10, false},
        {u"Seitenweisescrollen1", u"&Seitenweise scrollen", u"Einstellung1", true, false, 0, false},
        {u"amAnfang1", u"am Anfang", u"", false, false, 0, false},
        {u"amEnde1", u"am Ende", u"", false, false, 0, false},
    };
    for (const Row& row : rows) {
        const UnicodeString name(row.name);
        SCOPED_TRACE(name.utf8());
        auto* const item = dynamic_cast<TMenuItem*>(form->FindComponent(name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Caption.get(), UnicodeString(row.caption));
        // An item's parent is a menu item in every case, so the pointer is checked before its name
        // is read.
        const TMenuItem* const parent = item->Parent;
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->Name.get(), UnicodeString(row.parent));
        EXPECT_EQ(item->AutoCheck, row.auto_check);
        EXPECT_EQ(item->RadioItem, row.radio);
        EXPECT_EQ(item->GroupIndex, row.group);
        EXPECT_EQ(item->Checked, row.checked);
    }
    // Top-level items in the order of the menu bar; the popup belongs to the split button.
    TMenuItem* const bar = form->mmMenu->Items;
    // Exactly three top-level entries; the popup entries amAnfang1 and amEnde1 are not counted
    // here.
    ASSERT_EQ(bar->Count, 3);
    EXPECT_EQ(bar->Items[0], form->Datei1);
    EXPECT_EQ(bar->Items[1], form->Bearbeiten1);
    EXPECT_EQ(bar->Items[2], form->Einstellung1);
    EXPECT_EQ(form->pmInsert->Items->Items[0], form->amAnfang1);
    // The form's Menu property must name mmMenu, or the bar would not be shown.
    EXPECT_EQ(form->Menu.get(), form->mmMenu);
}

// Checks the state after a start with no options file: the designed geometry and caption, an empty
// two-panel status bar, a new config folder, no open folder, and a size limit.
TEST_F(MainForm, FirstStart)
{
    EXPECT_EQ(form->Left, 0);
    EXPECT_EQ(form->Top, 0);
    EXPECT_EQ(form->ClientWidth, 804);
    EXPECT_EQ(form->ClientHeight, 800);
    EXPECT_EQ(form->Caption.get(), UnicodeString(u"Lumivant - 1.1"));
    EXPECT_EQ(form->Position, poDesigned);
    EXPECT_EQ(form->Color, clBtnFace);
    EXPECT_EQ(form->Font->Height, -11);
    ASSERT_EQ(form->statStatus->Panels->Count, 2);
    EXPECT_EQ(form->statStatus->Panels->Items[0]->Width, 256);
    EXPECT_EQ(form->statStatus->Panels->Items[1]->Width, 50);
    EXPECT_TRUE(form->statStatus->Panels->Items[0]->Text.get().IsEmpty());
    EXPECT_TRUE(form->statStatus->Panels->Items[1]->Text.get().IsEmpty());
    // The last panel stretches: the changed-content notice fits.
    EXPECT_GE(form->statStatus->panel_rect(1).Width(), 400);

    // The constructor creates the config folder under the temporary data folder, so starting the
    // form has the side effect of making this folder.
    EXPECT_TRUE(fs::is_directory(home.data() / "Lumivant" / "config"));
    // Either separator is accepted, since the folder path may be built with backslashes or with
    // forward slashes.
    EXPECT_TRUE(form->FConfigFolder.ends_with(u"Lumivant\\config") ||
                form->FConfigFolder.ends_with(u"Lumivant/config"));
    EXPECT_TRUE(form->FFolder.empty());
    EXPECT_TRUE(form->FSessionFile.empty());
    EXPECT_EQ(form->FItemCount, 0);
    EXPECT_FALSE(form->FModifiedShown);
    EXPECT_EQ(form->FItemViews.size(), 4u); // 648 pixels of the 710 hold four rows

    // No maximise box, and no smaller than the designed 820 x 800 less the original's
    // frame of 16 x 39; the window manager has that limit from the start, and the window
    // opens at its smallest width.
    EXPECT_FALSE(form->widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->widget()->minimumSize(), QSize(804, 761));
    EXPECT_EQ(form->Width, 804);
    // Sizes below the minimum are raised to it: a width of 100 becomes 804 and a height of 100
    // becomes 761.
    form->Width = 100;
    form->Height = 100;
    EXPECT_EQ(form->Width, 804);
    EXPECT_EQ(form->Height, 761);
}

// Triggering items through their actions must keep exactly one encoding checked, and must leave
// the other setting items alone.
TEST_F(MainForm, EncodingItemsStayARadioGroup)
{
    TMenuItem* const items[] = {form->UTF81, form->UTF8mitBOM1, form->UTF16LE1, form->UTF16BE1};
    // Builds a bit mask with bit i set when items[i] is checked. UTF-16 LE is index 2, so with
    // only it checked the mask is 0b0100.
    const auto checked = [&] {
        int mask = 0;
        for (int i = 0; i < 4; ++i)
            mask |= items[i]->Checked ? 1 << i : 0;
        return mask;
    };
    form->UTF16LE1->qaction()->trigger();
    EXPECT_EQ(checked(), 0b0100);
    // Triggering the checked radio item again leaves it checked, so the mask does not drop to
    // zero.
    form->UTF16LE1->qaction()->trigger();
    EXPECT_EQ(checked(), 0b0100);
    form->UTF81->qaction()->trigger();
    EXPECT_EQ(checked(), 0b0001);
    // The scroll item is auto-check and not a radio item: one trigger turns it from off to on, and
    // the preview item stays on.
    form->Seitenweisescrollen1->qaction()->trigger();
    EXPECT_TRUE(form->Seitenweisescrollen1->Checked);
    EXPECT_TRUE(form->Vorschaubild1->Checked);
}

// The menu's "Beenden" and the window's close box must both ask OnCloseQuery; while it refuses,
// the window stays shown.
TEST_F(MainForm, BeendenAndTheCloseBoxBothAskTheCloseQuery)
{
    form->Show();
    bool allow = false;
    int asked = 0;
    // Counts each query and answers with the current value of `allow`, so the same handler first
    // refuses and then accepts.
    form->OnCloseQuery = [&](TObject*, bool& can_close) {
        ++asked;
        can_close = allow;
    };
    form->Beenden1->qaction()->trigger();
    QCloseEvent close_box;
    // A close event sent directly stands for the close box and must reach the same query as the
    // menu item.
    QApplication::sendEvent(form->widget(), &close_box);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(form->Visible);

    // With the query now accepting, one more trigger asks a third time and the window hides.
    allow = true;
    form->Beenden1->qaction()->trigger();
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(form->Visible);
}

// Subclass that records every message reaching DefaultHandler instead of handling it, to show
// which messages the form leaves to its inherited handling.
class Probe : public TLumivant_MainForm {
public:
    using TLumivant_MainForm::TLumivant_MainForm;
    std::vector<UINT> inherited;
    void DefaultHandler(TMessage& message) override { inherited.push_back(message.Msg); }
};

TEST(MainFormMessages, OtherMessagesGoToTheInheritedHandling)
{
    TempHome home;
    Probe form(Application);
    // The fields are the message number, then WParam 5 and LParam 6, with a zero result.
    TMessage message{0x0400, 5, 6, 0};
    form.Dispatch(message);
    EXPECT_EQ(form.inherited, std::vector<UINT>{0x0400});
    // WParam stays at 5, so the path to the inherited handling does not change the message.
    EXPECT_EQ(message.WParam, 5u);
}

// For each way the data or config folder cannot be made, a full program run must show exactly one
// German error box and leave no main form and no config folder.
TEST(Program, ConfigurationFolderThatCannotBeMadeEndsInOneGermanErrorBox)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& data)> prepare;
        // Result the known-folder lookup is made to fail with; S_OK lets the lookup succeed.
        HRESULT lookup_failure;
        std::function<std::string(const fs::path& data)> wanted;
    };
    const Case cases[] = {
        {"a file where the folder belongs",
         [](const fs::path& data) {
             fs::create_directories(data);
             // The data folder exists, but the file named Lumivant sits where the program's folder
             // would be made.
             std::ofstream(data / "Lumivant") << "a file where the folder belongs";
         },
         S_OK,
         [](const fs::path& data) {
             return "Der Ordner für die Einstellungen kann nicht angelegt werden: " +
                    (data / "Lumivant" / "config").string() + " (" + (data / "Lumivant").string() +
                    ": ist eine Datei)";
         }},
        {"a file where the config folder belongs",
         [](const fs::path& data) {
             fs::create_directories(data / "Lumivant");
             std::ofstream(data / "Lumivant" / "config") << "in the way";
         },
         S_OK,
         [](const fs::path& data) {
             return "Der Ordner für die Einstellungen kann nicht angelegt werden: " +
                    (data / "Lumivant" / "config").string() + " (ist eine Datei)";
         }},
        {"a file where the application data folder belongs",
         [](const fs::path& data) { std::ofstream(data) << "in the way"; }, S_OK,
         [](const fs::path& data) {
             return "Der Ordner für die Programmdaten ist nicht verfügbar: " + data.string() +
                    " (ist eine Datei)";
         }},
        {"a file above the application data folder",
         [](const fs::path& data) {
             // The data folder is pointed one level below a path that is itself a file, so the
             // message names both the wanted folder and the file above it.
             setenv("XDG_DATA_HOME", (data / "below").c_str(), 1);
             std::ofstream(data) << "in the way";
         },
         S_OK,
         [](const fs::path& data) {
             return "Der Ordner für die Programmdaten ist nicht verfügbar: " +
                    (data / "below").string() + " (" + data.string() + ": ist eine Datei)";
         }},
        {"no application data folder", [](const fs::path&) {}, E_ACCESSDENIED,
         [](const fs::path&) {
             return std::string(
                 "Der Ordner für die Programmdaten ist nicht verfügbar (Zugriff verweigert).");
         }},
    };
    for (const Case& c : cases) {
        TempHome home;
        c.prepare(home.data());
        // The hook stays in force until it is reset below, so the reset after each run keeps later
        // cases and tests unaffected.
        win32::test_hooks::set_known_folder_failure(c.lookup_failure);
        std::vector<UnicodeString> shown;
        {
            // While this object lives, shown exception messages go into `shown` rather than to a
            // dialog; the inner block ends that before the checks.
            vcl::scoped_exception_display display(
                [&](const UnicodeString& m) { shown.push_back(m); });
            RunLumivant(); // returns: no message loop
        }
        win32::test_hooks::set_known_folder_failure(S_OK);
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].utf8(), c.wanted(home.data())) << c.what;
        // A failed start must leave neither the global form pointer nor the application's main
        // form set.
        EXPECT_EQ(Lumivant_MainForm, nullptr);
        EXPECT_EQ(Application->MainForm.get(), nullptr);
        EXPECT_FALSE(fs::is_directory(home.data() / "Lumivant" / "config")) << c.what;
    }
}

} // namespace
