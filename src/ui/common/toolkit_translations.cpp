/*
 * Loads the toolkit's own translation file for an interface language, keeping at most one
 * installed at a time in a static translator.
 */
#include "ui/common/toolkit_translations.h"

#include "core/i18n.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace clavora {

bool install_toolkit_translations(const QString& code)
{
    static std::unique_ptr<QTranslator> installed;
    // Removing the previous one first means that a switch to English, or to a language with no
    // file, leaves no earlier language behind.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    // English is the toolkit's own language; its file would change nothing.
    const QString language = toolkit_language(code);
    if (language == QLatin1String("en")
        || !translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace clavora
