#pragma once
// The main window of the caption editor.

#include <vector>

#include "trovix/file_search.h"
#include "trovix/json/node.h"
#include "trovix/path_t.h"
#include "vcl/vcl.h"

class TItemView;

class TLumivant_MainForm : public TForm {
public: // published: built by the form description, owned by the form
    TPanel* pnlList = nullptr;
    TScrollBar* scrlbrItems = nullptr;
    TPanel* pnlTopPanel = nullptr;
    TMainMenu* mmMenu = nullptr;
    TMenuItem* Datei1 = nullptr;
    TMenuItem* Ordnerffnen1 = nullptr;
    TFileOpenDialog* flpndlgOpenDir = nullptr;
    TStatusBar* statStatus = nullptr;
    TMemo* mmoInsert = nullptr;
    TButton* btnInsert = nullptr;
    TPopupMenu* pmInsert = nullptr;
    TMenuItem* amAnfang1 = nullptr;
    TMenuItem* amEnde1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* Beenden1 = nullptr;
    TMenuItem* nderungspeichern1 = nullptr;
    TShape* shpMemo = nullptr;
    TButton* btnDebug = nullptr;
    TBevel* bvl1 = nullptr;
    TEdit* edtFilter = nullptr;
    TCheckBox* chkUseFilter = nullptr;
    TCheckBox* chkUseRegex = nullptr;
    TLabel* lblRegexError = nullptr;
    TButton* btnFilter = nullptr;
    TMenuItem* Einstellung1 = nullptr;
    TMenuItem* Vorschaubild1 = nullptr;
    TMenuItem* Bearbeiten1 = nullptr;
    TMenuItem* Rck1 = nullptr;
    TMenuItem* Encoding1 = nullptr;
    TMenuItem* UTF81 = nullptr;
    TMenuItem* UTF8mitBOM1 = nullptr;
    TMenuItem* UTF16LE1 = nullptr;
    TMenuItem* UTF16BE1 = nullptr;
    TMenuItem* Seitenweisescrollen1 = nullptr;

    void Beenden1Click(TObject* Sender);

public:
    // Builds the window and makes the configuration folder; raises trovix::error
    // "cannot create directory: %s" when that fails.
    explicit TLumivant_MainForm(TComponent* Owner);
    ~TLumivant_MainForm() override;

    // The message map: WM_TIMER, WM_MOUSEWHEEL and WM_EXITSIZEMOVE; the rest goes on to
    // the inherited handling.
    void Dispatch(TMessage& Message) override;

    // Own members, in construction order.
    trovix::json::node FSession;
    std::vector<TItemView*> FItemViews;
    int FItemCount = 0;
    bool FModifiedShown = false;
    trovix::path_t FConfigFolder;
    trovix::json::node FOptions;
    trovix::path_t FFolder;
    trovix::path_t FSessionFile;

protected:
    void WMTimer(TMessage& Message);
    void WMMouseWheel(TMessage& Message);
    void WMExitSizeMove(TMessage& Message);

private:
    // The form description (Lumivant_MainUnit_dfm.cpp).
    void CreateFromDescription();
};

extern TLumivant_MainForm* Lumivant_MainForm;

// The version shown in the caption.
inline constexpr const char16_t* LumivantVersion = u"1.1";

// The unit's attribute tests for the folder scan: directories and regular files.
inline constexpr trovix::check_attribute DirectoryTest{trovix::find_flag_directory, true};
inline constexpr trovix::check_attribute RegularFileTest{trovix::find_flag_file, true};

// The unit's start and end; the end releases the statics built on first use.
void InitMainUnitStatics();
void ExitMainUnitStatics();
// The save question, built on its first use and kept until the unit ends.
const UnicodeString& SaveQuestionText();
