/*
 * Loads Qt's German translation and finds Qt's translation folder; a failed load or install
 * returns null and leaves the texts unchanged.
 */
#include "vcl/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace vcl {

std::unique_ptr<QTranslator> install_german_qt_texts(const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_de"), folder))
        return nullptr;
    // The install runs only after a successful load; on failure the translator is freed on return.
    if (!QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

QString qt_translations_folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

} // namespace vcl
