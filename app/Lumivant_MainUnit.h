#pragma once
// The main window of the caption editor.

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/caption_line_breaks.h"
#include "app/folder_scan.h"
#include "app/shared_captions.h"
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

    // Handlers bound by the form description. Each lives in the file of its concern:
    // session_file.cpp, caption_saving.cpp, bulk_edit.cpp, item_list.cpp, file_filter.cpp.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void Ordnerffnen1Click(TObject* Sender);
    void btnDebugClick(TObject* Sender);
    void nderungspeichern1Click(TObject* Sender);
    void Beenden1Click(TObject* Sender);
    void Rck1Click(TObject* Sender);
    void btnInsertClick(TObject* Sender);
    void amAnfang1Click(TObject* Sender);
    void amEnde1Click(TObject* Sender);
    void scrlbrItemsScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void edtFilterChange(TObject* Sender);
    void chkUseFilterClick(TObject* Sender);
    void chkUseRegexClick(TObject* Sender);
    void btnFilterClick(TObject* Sender);

public:
    // Builds the window and makes the configuration folder; raises Exception with a German
    // message naming the folder and the reason when that fails.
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
    // option.json was there but could not be read: it is set aside before the first write
    // ("option.json.unreadable"), so the user's file is never lost (options_file.cpp).
    bool FOptionsUnreadable = false;
    trovix::path_t FFolder;
    trovix::path_t FSessionFile;

    // Caption files that existed at the scan but could not be read: never overwritten by a
    // save, since the user never saw their text (in memory only).
    std::set<trovix::path_t> FUnreadableCaptions;
    // Why each caption file of the last save could not be written, in the user's words.
    std::map<trovix::path_t, std::u16string> FSaveFailures;
    // The items that share a caption file, kept as one caption (shared_captions.cpp).
    SharedCaptions FSharedCaptions;
    // The kind of line break each caption gets while the folder is open (runtime only).
    CaptionLineBreaks FCaptionLineBreaks;
    // True while OpenFolder restores the filter controls from a session file: their
    // handlers then only set enable states and validate, they never apply the filter.
    bool FRestoringFilter = false;

    // The name filter's library calls and testing time, when a scan shows the wait cursor (a
    // test puts its own), and whether the red label shows what the last scan's filter could
    // not do (folder_scan.cpp).
    PatternCalls FPatternCalls = LibraryPatternCalls;
    std::chrono::nanoseconds FFilterTimeBudget = FilterTimeBudget;
    std::chrono::nanoseconds FSlowScanAfter = SlowScanAfter;
    bool FFilterOutcomeShown = false;
    void ShowFilterOutcome(const FilterOutcome& outcome);

    // Session document (session_document.cpp).
    bool IsAnyItemModified();

    // Folder scan (folder_scan.cpp).
    bool ScanFolder(const trovix::path_t& folder, const trovix::path_t& extensions,
                    trovix::json::node& session);

    // Shared captions (shared_captions.cpp): after a scan or a session file read, 8-bit texts
    // of older runs become text and the items of each caption file one caption; an edit of
    // one goes into its siblings and the rows that show them.
    void AdoptCaptions();
    void ShareCaptionEdit(trovix::json::node* item);

    // Opening a folder and the session file (session_file.cpp).
    void OpenFolder(const trovix::path_t& folder);
    void ResetItemList();
    bool ConfirmSaveChanges();

    // Item list and scrolling (item_list.cpp).
    void CreateItemViews(unsigned count, TWinControl* parent);
    void LayoutItemViews(TPanel* list);
    void RebuildItemViews();
    void ClearItemViews();
    void ShowItems(int first, int count, bool reload);

    // Saving captions (caption_saving.cpp).
    void SaveAll(trovix::json::node& session);
    void UpdateModifiedStatus();

    // Inserting text (bulk_edit.cpp).
    void InsertText(bool at_end);

    // Options file (options_file.cpp).
    void LoadOptions();
    void SaveOptions();

protected:
    // Message handlers: WMTimer in session_file.cpp, the other two in item_list.cpp.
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

// The autosave timer of the session file.
inline constexpr UINT_PTR AutosaveTimerId = 0xF001;
inline constexpr UINT AutosaveInterval = 60000;

// The picture extensions of a folder scan.
inline constexpr const char16_t* PictureExtensions = u".png;.jpeg;.jpg;.bmp";

// The name filter of the scan: true when `name` passes `pattern`. folder_scan.cpp.
bool MatchFileName(const trovix::path_t& name, const trovix::path_t& pattern, bool regex);

// Writes one caption file in the save setting (0 UTF-8 with BOM, 1 UTF-8, 2 UTF-16 LE,
// 3 UTF-16 BE; not the options file's numbering); true only when the file was written
// completely. caption_saving.cpp.
bool SaveItemText(const trovix::path_t& path, int setting, const trovix::json::node* caption);

// The unit's start and end; the end releases the statics built on first use.
void InitMainUnitStatics();
void ExitMainUnitStatics();
// The save question, built on its first use and kept until the unit ends.
const UnicodeString& SaveQuestionText();
