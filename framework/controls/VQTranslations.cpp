/*
 * Installs translators once per application object: either the pseudo-translator, or the program's
 * catalogue for the first matching language together with the toolkit's catalogue for that same
 * language. The result is remembered against the application it was made for, so later calls only
 * return the language chosen then.
 */
#include "controls/VQTranslations.h"

#include "controls/VQPseudoTranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Our catalogues are compiled into the library, under this resource folder.
const QString kCatalogueFolder = QStringLiteral(":/i18n");

} // namespace

QString VQTranslations::toolkitCatalogueFolder()
{
    // Qt's configured translations folder, or a fixed system folder when that one does not exist.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (QDir(folder).exists())
        return folder;
    return QStringLiteral("/usr/share/qt6/translations");
}

QString VQTranslations::install() { return installFor(QLocale::system()); }

QString VQTranslations::installFor(const QLocale &locale)
{
    auto *app = QCoreApplication::instance();
    // A second call for the same application returns the first result without loading again; a new
    // application object installs afresh, and with no application the last result is returned.
    static QCoreApplication *installedInto = nullptr;
    static QString installedLanguage;
    if (!app || installedInto == app)
        return installedLanguage;
    installedInto = app;
    installedLanguage = chooseAndInstall(app, locale);
    return installedLanguage;
}

QString VQTranslations::chooseAndInstall(QCoreApplication *app, const QLocale &locale)
{
    // Only the exact value 1 turns the pseudo-translation on; any other value falls through to the
    // real catalogues.
    if (qEnvironmentVariableIntValue("QUILLON_PSEUDO_LOCALE") == 1) {
        QCoreApplication::installTranslator(new VQPseudoTranslator(app));
        return QStringLiteral("qps");
    }

    // Parented to the application so it lives as long as it; when no catalogue matches it is
    // deleted and the empty answer means English, with no toolkit catalogue either.
    auto *ours = new QTranslator(app);
    if (!ours->load(locale, QStringLiteral("quillon"), QStringLiteral("_"), kCatalogueFolder)) {
        delete ours;
        return {};
    }
    // The language of the catalogue found ("de", or "pt_BR"), for the toolkit's catalogue.
    const QString language = QFileInfo(ours->filePath()).completeBaseName().section(QLatin1Char('_'), 1);
    // Tries the combined qt_ catalogue first, then qtbase_; if neither loads it is deleted and the
    // program's own catalogue is still installed.
    auto *toolkit = new QTranslator(app);
    if (toolkit->load(QStringLiteral("qt_") + language, toolkitCatalogueFolder())
        || toolkit->load(QStringLiteral("qtbase_") + language, toolkitCatalogueFolder()))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;
    // Installed last, so Qt consults it before the toolkit's translator, which was installed
    // earlier.
    QCoreApplication::installTranslator(ours);
    return language;
}
