// The application object, closing forms and the dialogs.
#include <memory>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

// Copies whatever *watched holds while its constructor runs into seen_during_construction, so a
// test can tell whether CreateForm filled its reference argument before construction finished.
// With fail set, it throws after the TForm base has been built.
class Probe : public TForm {
public:
    // Must point at the variable passed to CreateForm before each call, because the constructor
    // dereferences it.
    static inline Probe** watched = nullptr;
    static inline Probe* seen_during_construction = nullptr;
    explicit Probe(TComponent* owner, bool fail = false) : TForm(owner)
    {
        seen_during_construction = *watched;
        if (fail)
            throw std::runtime_error("cannot create directory: /nowhere");
    }
};

class FailingProbe : public Probe {
public:
    explicit FailingProbe(TComponent* owner) : Probe(owner, true) {}
};

TEST(Application, CreateFormSetsTheReferenceBeforeTheConstructor)
{
    Probe* form = nullptr;
    Probe::watched = &form;
    const int before = Application->ComponentCount;
    // CreateForm takes the pointer variable by reference and stores the new form in it.
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Probe::seen_during_construction, form);
    EXPECT_EQ(Application->MainForm.get(), form) << "the first form is the main form";
    EXPECT_EQ(Application->ComponentCount, before + 1);

    FailingProbe* failing = nullptr;
    // The reinterpret_cast lets Probe's constructor read the FailingProbe* variable through the
    // same Probe** pointer.
    Probe::watched = reinterpret_cast<Probe**>(&failing);
    EXPECT_THROW(Application->CreateForm(failing), std::runtime_error);
    // After the throw the reference is null again, yet the constructor saw a non-null value. The
    // component count is unchanged and MainForm is still the first form, so the failed form is
    // left in neither place.
    EXPECT_EQ(failing, nullptr);
    EXPECT_NE(Probe::seen_during_construction, nullptr);
    EXPECT_EQ(Application->ComponentCount, before + 1);
    EXPECT_EQ(Application->MainForm.get(), form);

    // Deleting the main form clears MainForm and removes it from the application's components.
    delete form;
    EXPECT_EQ(Application->MainForm.get(), nullptr);
    EXPECT_EQ(Application->ComponentCount, before);
}

TEST(Application, RunEndsWhenTheMainFormCloses)
{
    // The global Application pointer is saved here and written back once own has been destroyed at
    // the end of the block.
    TApplication* const shared = Application;
    {
        TApplication own; // a fresh application object: Terminate cannot be undone
        TForm* form = nullptr;
        own.CreateForm(form);
        int asked = 0;
        // The first query sees asked == 1 and refuses; the second sees asked == 2 and allows the
        // close.
        form->OnCloseQuery = [&](TObject*, bool& can_close) { can_close = ++asked > 1; };
        // The first close box is refused, the second ends the loop.
        for (const int delay : {50, 100})
            QTimer::singleShot(delay, [form] {
                QCloseEvent event;
                QApplication::sendEvent(form->widget(), &event);
            });
        // Run returns only after the close box is accepted at the second timer, 100 ms in.
        own.Run();
        EXPECT_EQ(asked, 2);
        EXPECT_TRUE(own.Terminated);
        EXPECT_FALSE(form->Visible);
    }
    Application = shared;
}

TEST(Forms, TheCloseBoxAsksTheCloseQuery)
{
    TForm form(nullptr);
    form.Show();
    bool allow = false;
    int asked = 0;
    form.OnCloseQuery = [&](TObject*, bool& can_close) {
        ++asked;
        can_close = allow;
    };
    QCloseEvent refused;
    // A refused close keeps both the widget and the Visible property shown; the accepted close
    // further down hides both.
    QApplication::sendEvent(form.widget(), &refused);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.widget()->isVisible());
    EXPECT_TRUE(form.Visible);

    allow = true;
    QCloseEvent accepted;
    QApplication::sendEvent(form.widget(), &accepted);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(form.widget()->isVisible());
    EXPECT_FALSE(form.Visible);
}

TEST(Forms, BorderlessWindowsTakeNoFocusAndLetTheMouseThrough)
{
    TForm preview(nullptr);
    preview.BorderStyle = bsNone;
    const Qt::WindowFlags flags = preview.widget()->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(preview.widget()->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST(Dialogs, QuestionButtonsEscapeAndScriptedAnswers)
{
    const TMsgDlgButtons buttons{mbYes, mbNo, mbAbort};
    QStringList captions;
    QString default_caption;
    // The real box: read its buttons, then press Escape.
    QTimer::singleShot(0, [&] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            captions << b->text();
        default_caption = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Escape gives mrAbort, the result of the button passed as the default.
    EXPECT_EQ(MessageDlg(u"Sollen diese Änderung übernommen werden?", mtConfirmation, buttons, 0,
                         mbAbort),
              mrAbort);
    // Sorted so the check does not depend on the order in which the box lays out its buttons.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"&Abbrechen", "&Ja", "&Nein"}));
    EXPECT_EQ(default_caption, QStringLiteral("&Abbrechen"));

    std::vector<vcl::message_request> asked;
    // While script is alive, MessageDlg passes a request with the message, buttons and default
    // button to this callback and returns its answer instead of showing a box.
    vcl::scoped_message_dialog script([&](const vcl::message_request& r) {
        asked.push_back(r);
        return mrNo;
    });
    EXPECT_EQ(MessageDlg(u"Frage", mtConfirmation, buttons, 0, mbAbort), mrNo);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, UnicodeString(u"Frage"));
    EXPECT_EQ(asked[0].buttons, buttons);
    EXPECT_EQ(asked[0].default_button, mbAbort);
}

TEST(Dialogs, FolderDialogGivesTheChosenFolder)
{
    TFileOpenDialog dialog(nullptr);
    dialog.Options = TFileDialogOptions{fdoPickFolders, fdoPathMustExist};
    std::optional<UnicodeString> answer = UnicodeString(u"/home/u/Bilder");
    // While script is alive, Execute asks this callback for the folder; an empty optional counts
    // as a cancel.
    vcl::scoped_folder_dialog script([&](const TFileOpenDialog& d) {
        EXPECT_TRUE(d.Options.get().Contains(fdoPickFolders));
        return answer;
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, UnicodeString(u"/home/u/Bilder"));
    answer.reset();
    // A cancelled Execute returns false and leaves FileName as it was.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, UnicodeString(u"/home/u/Bilder")) << "kept when cancelled";
}

} // namespace
