// The form description of the main window: every component with its properties, then the
// handlers. Properties come first, so building the form fires no event.
#include "app/Lumivant_MainUnit.h"

using vcl::create;

namespace {

// Creates a menu item owned by `owner`, so the form frees it with its other components, and
// appends it under `parent`; the caller then sets any extra properties on the item it gets back.
TMenuItem* menu_item(TComponent* owner, TMenuItem* parent, const char16_t* name,
                     const char16_t* caption)
{
    TMenuItem* const item = create<TMenuItem>(owner, name);
    item->Caption = caption;
    parent->Add(item);
    return item;
}

// AutoCheck with RadioItem and one shared GroupIndex turns the items of one parent into a radio
// group: a click checks the clicked item and unchecks the others of group 10, so at most one
// encoding is checked.
TMenuItem* encoding_item(TComponent* owner, TMenuItem* parent, const char16_t* name,
                         const char16_t* caption)
{
    TMenuItem* const item = menu_item(owner, parent, name, caption);
    item->AutoCheck = true;
    item->RadioItem = true;
    item->GroupIndex = 10;
    return item;
}

} // namespace

// The menus are built before the window's own properties because `Menu = mmMenu` needs the main
// menu to exist already.
void TLumivant_MainForm::CreateFromDescription()
{
    BeginLoading();
    Name = u"Lumivant_MainForm";

    // Main menu.
    mmMenu = create<TMainMenu>(this, u"mmMenu");
    // Each menu_item call appends, so the order of the calls is the order of the entries in each
    // menu.
    Datei1 = menu_item(this, mmMenu->Items, u"Datei1", u"&Datei");
    Ordnerffnen1 = menu_item(this, Datei1, u"Ordnerffnen1", u"&Ordner öffnen");
    nderungspeichern1 = menu_item(this, Datei1, u"nderungspeichern1", u"Änderung &speichern");
    // In the VCL a caption of "-" draws a separator line between the save and exit entries.
    N1 = menu_item(this, Datei1, u"N1", u"-");
    Beenden1 = menu_item(this, Datei1, u"Beenden1", u"&Beenden");
    Bearbeiten1 = menu_item(this, mmMenu->Items, u"Bearbeiten1", u"&Bearbeiten");
    Rck1 = menu_item(this, Bearbeiten1, u"Rck1", u"&Rückgängig");
    Einstellung1 = menu_item(this, mmMenu->Items, u"Einstellung1", u"&Einstellung");
    Vorschaubild1 = menu_item(this, Einstellung1, u"Vorschaubild1", u"&Vorschaubild");
    // AutoCheck makes each click toggle the check mark by itself; the preview setting starts
    // switched on.
    Vorschaubild1->AutoCheck = true;
    Vorschaubild1->Checked = true;
    Encoding1 = menu_item(this, Einstellung1, u"Encoding1", u"&Encoding");
    UTF81 = encoding_item(this, Encoding1, u"UTF81", u"UTF-8");
    // UTF-8 is the checked encoding until the options file says otherwise; the other three start
    // unchecked.
    UTF81->Checked = true;
    UTF8mitBOM1 = encoding_item(this, Encoding1, u"UTF8mitBOM1", u"UTF-8 mit BOM");
    UTF16LE1 = encoding_item(this, Encoding1, u"UTF16LE1", u"UTF-16 LE");
    UTF16BE1 = encoding_item(this, Encoding1, u"UTF16BE1", u"UTF-16 BE");
    Seitenweisescrollen1 =
        menu_item(this, Einstellung1, u"Seitenweisescrollen1", u"&Seitenweise scrollen");
    // Page-wise scrolling starts unchecked: AutoCheck without Checked.
    Seitenweisescrollen1->AutoCheck = true;

    // The window.
    Left = 0;
    Top = 0;
    // No maximise button: the window has only the system menu and the minimise button.
    BorderIcons = TBorderIcons{biSystemMenu, biMinimize};
    Caption = u"Lumivant_MainForm";
    Color = clBtnFace;
    Font->Charset = DEFAULT_CHARSET;
    Font->Color = clWindowText;
    Font->Height = -11;
    Font->Name = u"Tahoma";
    Menu = mmMenu;
    ClientWidth = 804;
    ClientHeight = 800;
    // The constraints limit the outer size of the window, so the minimum width of 820 leaves room
    // for the frame around the 804-pixel client area.
    Constraints->MinWidth = 820;
    Constraints->MinHeight = 800;
    Position = poDesigned;

    // The top panel and its controls.
    pnlTopPanel = create<TPanel>(this, this, u"pnlTopPanel", 0, 0, 804, 91);
    pnlTopPanel->Align = alTop;
    pnlTopPanel->BevelKind = bkFlat;
    pnlTopPanel->BevelEdges = TBevelEdges{beBottom};
    pnlTopPanel->BevelOuter = bvNone;
    pnlTopPanel->TabOrder = 1;

    // The memo has no border of its own; shpMemo, made below with the same bounds, is moved by the
    // constructor one pixel outward on each side to draw the frame.
    mmoInsert = create<TMemo>(this, pnlTopPanel, u"mmoInsert", 8, 8, 345, 67);
    mmoInsert->BevelInner = bvNone;
    mmoInsert->BevelOuter = bvNone;
    mmoInsert->BorderStyle = bsNone;
    mmoInsert->ScrollBars = ssVertical;
    mmoInsert->TabOrder = 0;

    shpMemo = create<TShape>(this, pnlTopPanel, u"shpMemo", 8, 8, 345, 67);
    // A clear brush makes the shape draw only its outline and never fill over the memo.
    shpMemo->Brush->Style = bsClear;

    pmInsert = create<TPopupMenu>(this, u"pmInsert");
    amAnfang1 = menu_item(this, pmInsert->Items, u"amAnfang1", u"am Anfang");
    amEnde1 = menu_item(this, pmInsert->Items, u"amEnde1", u"am Ende");

    // As a split button, its main part raises OnClick (insert at the start) and its arrow opens
    // pmInsert with the two insert positions.
    btnInsert = create<TButton>(this, pnlTopPanel, u"btnInsert", 359, 8, 90, 25);
    btnInsert->Caption = u"Einfügen";
    btnInsert->DropDownMenu = pmInsert;
    btnInsert->Style = bsSplitButton;
    btnInsert->TabOrder = 1;

    bvl1 = create<TBevel>(this, pnlTopPanel, u"bvl1", 455, 8, 10, 67);
    bvl1->Shape = bsLeftLine;

    edtFilter = create<TEdit>(this, pnlTopPanel, u"edtFilter", 471, 8, 203, 21);
    // The TabOrder values 0 to 6 on the top panel send the focus through memo, insert button,
    // debug button, filter edit, the two check boxes and then the filter button.
    edtFilter->TabOrder = 3;

    btnFilter = create<TButton>(this, pnlTopPanel, u"btnFilter", 680, 6, 107, 25);
    btnFilter->Caption = u"Filter anwenden";
    // The filter button and the regex check box start disabled; the filter handlers change their
    // enable states.
    btnFilter->Enabled = false;
    btnFilter->TabOrder = 6;

    chkUseFilter = create<TCheckBox>(this, pnlTopPanel, u"chkUseFilter", 480, 35, 185, 17);
    chkUseFilter->Caption = u"Filter für die Dateien-Suche";
    chkUseFilter->TabOrder = 4;

    chkUseRegex = create<TCheckBox>(this, pnlTopPanel, u"chkUseRegex", 480, 58, 137, 17);
    chkUseRegex->Caption = u"Regulärer Ausdruck";
    // Regex matching is preselected, so it is already in place once the filter check box enables
    // the control.
    chkUseRegex->Checked = true;
    chkUseRegex->Enabled = false;
    chkUseRegex->TabOrder = 5;

    // The label stays hidden with a placeholder caption until a filter message is put into it.
    lblRegexError = create<TLabel>(this, pnlTopPanel, u"lblRegexError", 621, 59, 65, 13);
    lblRegexError->Caption = u"lblRegexError";
    lblRegexError->Font->Charset = DEFAULT_CHARSET;
    lblRegexError->Font->Color = clRed;
    lblRegexError->Font->Height = -11;
    lblRegexError->Font->Name = u"Tahoma";
    lblRegexError->Visible = false;

    btnDebug = create<TButton>(this, pnlTopPanel, u"btnDebug", 712, 47, 75, 25);
    btnDebug->Caption = u"btnDebug";
    // The debug button is built, bound and given a tab stop, but it stays invisible.
    btnDebug->Visible = false;
    btnDebug->TabOrder = 2;

    // The list panel: the rows and their scroll bar.
    pnlList = create<TPanel>(this, this, u"pnlList", 0, 91, 804, 710);
    pnlList->Align = alTop;
    pnlList->BevelOuter = bvNone;
    pnlList->TabOrder = 0;

    // Aligned right, the scroll bar runs the full height of the list panel, and the rows take the
    // space to its left.
    scrlbrItems = create<TScrollBar>(this, pnlList, u"scrlbrItems", 787, 0, 17, 710);
    scrlbrItems->Align = alRight;
    scrlbrItems->Kind = sbVertical;
    scrlbrItems->PageSize = 0;
    scrlbrItems->TabOrder = 0;

    // The status bar: the shown range, then the changed-content notice.
    statStatus = create<TStatusBar>(this, this, u"statStatus", 0, 781, 804, 19);
    // Panel 0 (256 pixels) holds the shown range, panel 1 (50 pixels) the notice of changed
    // content.
    statStatus->Panels->Add()->Width = 256;
    statStatus->Panels->Add()->Width = 50;

    flpndlgOpenDir = create<TFileOpenDialog>(this, u"flpndlgOpenDir");
    // The open dialog picks folders only, and only ones that exist.
    flpndlgOpenDir->Options = TFileDialogOptions{fdoPickFolders, fdoPathMustExist};

    EndLoading();

    // Handlers.
    using M = TLumivant_MainForm;
    // Each handler is a member bound to this form; they are bound only after EndLoading.
    OnCloseQuery = vcl::method(this, &M::FormCloseQuery);
    Ordnerffnen1->OnClick = vcl::method(this, &M::Ordnerffnen1Click);
    nderungspeichern1->OnClick = vcl::method(this, &M::nderungspeichern1Click);
    Beenden1->OnClick = vcl::method(this, &M::Beenden1Click);
    Rck1->OnClick = vcl::method(this, &M::Rck1Click);
    btnInsert->OnClick = vcl::method(this, &M::btnInsertClick);
    amAnfang1->OnClick = vcl::method(this, &M::amAnfang1Click);
    amEnde1->OnClick = vcl::method(this, &M::amEnde1Click);
    btnDebug->OnClick = vcl::method(this, &M::btnDebugClick);
    scrlbrItems->OnScroll = vcl::method(this, &M::scrlbrItemsScroll);
    edtFilter->OnChange = vcl::method(this, &M::edtFilterChange);
    chkUseFilter->OnClick = vcl::method(this, &M::chkUseFilterClick);
    chkUseRegex->OnClick = vcl::method(this, &M::chkUseRegexClick);
    btnFilter->OnClick = vcl::method(this, &M::btnFilterClick);
}
