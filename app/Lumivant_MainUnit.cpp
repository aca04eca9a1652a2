#include "app/Lumivant_MainUnit.h"

#include <memory>

#include "app/config_folder.h"

TLumivant_MainForm* Lumivant_MainForm = nullptr;

namespace {
// Built on first use, released when the unit ends.
std::unique_ptr<UnicodeString> save_question;
} // namespace

void InitMainUnitStatics()
{
    // The attribute tests are constants; the question text is built when first asked.
}

void ExitMainUnitStatics()
{
    save_question.reset();
}

const UnicodeString& SaveQuestionText()
{
    if (!save_question)
        save_question = std::make_unique<UnicodeString>(
            u"Ein oder mehrere Texte wurden geändert. Sollen diese Änderung übernommen werden?");
    return *save_question;
}

TLumivant_MainForm::TLumivant_MainForm(TComponent* Owner) : TForm(Owner)
{
    // The session tree, the rows and the flags start empty (member initialisers).
    CreateFromDescription();
    FConfigFolder = MakeConfigFolder();
    LayoutItemViews(pnlList);
    Caption = Format(u"Lumivant - %s", {LumivantVersion});
    // A one-pixel frame around the insert memo.
    shpMemo->SetBounds(mmoInsert->Left - 1, mmoInsert->Top - 1, mmoInsert->Width + 2,
                       mmoInsert->Height + 2);
    LoadOptions();
}

TLumivant_MainForm::~TLumivant_MainForm()
{
    SaveOptions();
    ClearItemViews();
    // The members and then the controls go afterwards.
}

void TLumivant_MainForm::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_TIMER:
        WMTimer(Message);
        break;
    case WM_MOUSEWHEEL:
        WMMouseWheel(Message);
        break;
    case WM_EXITSIZEMOVE:
        WMExitSizeMove(Message);
        break;
    default:
        TForm::Dispatch(Message);
    }
}

void TLumivant_MainForm::Beenden1Click(TObject* /*Sender*/)
{
    Close();
}
