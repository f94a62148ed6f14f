#pragma once

// Loads the program's translations for the person's languages, with the toolkit's own for
// the same language (its dialogs and context menus), into the running application.
//
// The languages are the system's in order of preference (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG). The first one with a catalogue of ours wins; without one the program speaks
// English and the toolkit's catalogue is left out too, so a window never mixes languages.
// QUILLON_PSEUDO_LOCALE=1 installs the pseudo-translation instead (every string marked and
// lengthened), to find text that escapes translation or is cut off.
//
// Only text shown to people is translated. Arguments, JSON, D-Bus names and report values
// keep one fixed form.
//
// Threads: main thread, after the application object exists.

#include "base/VQExport.h"

#include <QLocale>
#include <QString>

class QCoreApplication;

class QUILLCORE_EXPORT VQTranslations
{
public:
    // Installs the catalogues once per process; answers the language chosen ("de", "fr",
    // "qps" for the pseudo-translation), or an empty string for English.
    static QString install();

    // Same, for the given locale's languages rather than the system's (tests).
    static QString installFor(const QLocale &locale);

    // The folder the toolkit's own catalogues are read from.
    static QString toolkitCatalogueFolder();

private:
    static QString chooseAndInstall(QCoreApplication *app, const QLocale &locale);
};
