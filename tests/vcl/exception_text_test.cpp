// What the user reads for exceptions that are not the platform's own, and Qt's own texts:
// German, whatever the exception's text or the system's language.
#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include "vcl/exception_text.h"
#include "vcl/gui_environment.h"
#include "vcl/sysutils.h"
#include "vcl/translation.h"

namespace {

// Runs raise and, inside the catch, asks current_exception_reason for the text, which reads the
// exception being handled. Returns "nothing thrown" if raise returns normally.
template <class Throw> UnicodeString ReasonOf(Throw raise)
{
    try {
        raise();
    } catch (...) {
        return vcl::current_exception_reason();
    }
    return UnicodeString(u"nothing thrown");
}

TEST(ExceptionText, StandardExceptionsGetGermanReasons)
{
    struct Case {
        UnicodeString reason;
        const char16_t* wanted;
    };
    // bad_alloc and the errno values map to fixed German texts under both the generic and the
    // system category. Any runtime_error text gives the generic internal-error reason, and a
    // thrown non-exception such as an int gives the unknown-error reason.
    const Case cases[] = {
        {ReasonOf([] { throw std::bad_alloc(); }), u"nicht genügend Arbeitsspeicher"},
        {ReasonOf([] { throw std::system_error(EACCES, std::generic_category(), "open"); }),
         u"Zugriff verweigert"},
        {ReasonOf([] { throw std::system_error(ENOSPC, std::system_category(), "write"); }),
         u"Datenträger voll"},
        // Any other text is the program's own English: not for the user.
        {ReasonOf([] { throw std::runtime_error("cannot create directory: /x"); }),
         u"interner Fehler"},
        {ReasonOf([] { throw 42; }), u"unbekannter Fehler"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reason, UnicodeString(c.wanted));
}

TEST(ExceptionText, ACommandThatFailedSaysSoWithTheReason)
{
    try {
        throw std::bad_alloc();
    } catch (...) {
        // current_exception_message wraps the same reason in a sentence saying the operation
        // failed.
        EXPECT_EQ(
            vcl::current_exception_message(),
            UnicodeString(u"Der Vorgang ist fehlgeschlagen (nicht genügend Arbeitsspeicher)."));
    }
    EXPECT_EQ(SysErrorMessage(5), UnicodeString(u"Zugriff verweigert"));
}

TEST(QtTexts, TheApplicationShowsQtsOwnTextsInGerman)
{
    // Installed by the application object (see gui_environment.h) whatever the locale.
    if (!QFile::exists(vcl::qt_translations_folder() + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's German translation is not installed";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Find Directory"),
              QStringLiteral("Verzeichnis suchen"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "Select All"),
              QStringLiteral("Alles auswählen"));
}

TEST(QtTexts, AMissingTranslationIsNoError)
{
    // A folder without a translation returns nullptr instead of failing. Afterwards, translate
    // depends only on whether the real German file exists, which shows the failed install removed
    // nothing.
    EXPECT_EQ(vcl::install_german_qt_texts(QStringLiteral("/nonexistent/translations")), nullptr);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QFile::exists(vcl::qt_translations_folder() + QStringLiteral("/qtbase_de.qm"))
                  ? QStringLiteral("Abbrechen")
                  : QStringLiteral("Cancel"));
}

} // namespace
