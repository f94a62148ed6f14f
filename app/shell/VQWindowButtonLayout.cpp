/*
 * Works out which window buttons sit on each side of the title bar, and what a double-click there
 * does. read takes, in order, an environment override in the GNOME format, KWin's kwinrc, or
 * GNOME-family gsettings. Each of these formats is turned into lists of Button and passed through
 * withoutRepeats. desktop runs read once and keeps the result, and input that cannot be read gives
 * the default-constructed layout.
 */
#include "VQWindowButtonLayout.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A gsettings value as printed: 'appmenu:close' (quotes and all).
QString gsetting(const QString &schema, const QString &key)
{
    // Without gsettings on the path the value is empty, which callers treat as unknown.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, {QStringLiteral("get"), schema, key});
    // Waits up to one second; on timeout or failure the process is killed and briefly awaited, so
    // it is not left running when the QProcess is destroyed.
    if (!process.waitForFinished(1000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(100);
        return {};
    }
    QString value = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // "'appmenu:close'" becomes "appmenu:close"; the size check keeps a lone quote from counting
    // as both ends.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

bool desktopIs(const QStringList &names)
{
    // The variable may hold several names separated by colons, such as "ubuntu:GNOME"; any one of
    // them matching, in any case, is enough.
    const QStringList current = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &name : current)
        if (names.contains(name, Qt::CaseInsensitive))
            return true;
    return false;
}

QList<VQWindowButtonLayout::Button> gnomeButtons(const QString &side)
{
    QList<VQWindowButtonLayout::Button> buttons;
    for (const QString &name : side.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Words it does not know are skipped, so "appmenu,close" gives just Close.
        const QString word = name.trimmed();
        if (word == QLatin1String("minimize"))
            buttons << VQWindowButtonLayout::Button::Minimise;
        else if (word == QLatin1String("maximize"))
            buttons << VQWindowButtonLayout::Button::Maximise;
        else if (word == QLatin1String("close"))
            buttons << VQWindowButtonLayout::Button::Close;
    }
    return buttons;
}

QList<VQWindowButtonLayout::Button> kwinButtons(const QString &letters)
{
    QList<VQWindowButtonLayout::Button> buttons;
    for (const QChar letter : letters) {
        // Other letters are skipped, so "IAX" gives Minimise, Maximise, Close.
        if (letter == QLatin1Char('I'))
            buttons << VQWindowButtonLayout::Button::Minimise;
        else if (letter == QLatin1Char('A'))
            buttons << VQWindowButtonLayout::Button::Maximise;
        else if (letter == QLatin1Char('X'))
            buttons << VQWindowButtonLayout::Button::Close;
    }
    return buttons;
}

// A button named on both sides, or twice on one, is shown once: where it is named first.
VQWindowButtonLayout withoutRepeats(QList<VQWindowButtonLayout::Button> left, QList<VQWindowButtonLayout::Button> right)
{
    VQWindowButtonLayout layout;
    // Starts from empty sides so only named buttons appear; doubleClick keeps its default.
    layout.left.clear();
    layout.right.clear();
    for (auto button : left)
        if (!layout.left.contains(button))
            layout.left << button;
    // For left "close" and right "minimize,close", left is Close and right is Minimise only.
    for (auto button : right)
        if (!layout.left.contains(button) && !layout.right.contains(button))
            layout.right << button;
    return layout;
}

} // namespace

VQWindowButtonLayout VQWindowButtonLayout::fromGnome(const QString &value)
{
    const QString trimmed = value.trimmed();
    // An empty value gives the default layout rather than a layout with no buttons.
    if (trimmed.isEmpty())
        return {};
    // Only the first colon splits; with no colon every button goes on the left.
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    const QString leftSide = colon < 0 ? trimmed : trimmed.left(colon);
    const QString rightSide = colon < 0 ? QString() : trimmed.mid(colon + 1);
    // A value naming none of our buttons is still a choice (a desktop that shows none),
    // unless it is not a layout at all.
    static const QRegularExpression form(QStringLiteral("^[a-z_,:\\s]*$"));
    // Only lowercase letters, underscores, commas, colons and whitespace are accepted; anything
    // else gives the default layout.
    if (!form.match(trimmed).hasMatch())
        return {};
    return withoutRepeats(gnomeButtons(leftSide), gnomeButtons(rightSide));
}

VQWindowButtonLayout VQWindowButtonLayout::fromKWin(const QString &onLeft, const QString &onRight)
{
    return withoutRepeats(kwinButtons(onLeft), kwinButtons(onRight));
}

VQWindowButtonLayout::DoubleClick VQWindowButtonLayout::gnomeDoubleClick(const QString &value)
{
    // Any other value, including the empty one that a failed gsetting gives, maximises.
    if (value == QLatin1String("minimize"))
        return DoubleClick::Minimise;
    if (value == QLatin1String("none") || value == QLatin1String("lower") || value == QLatin1String("menu"))
        return DoubleClick::Nothing;
    return DoubleClick::ToggleMaximise;
}

VQWindowButtonLayout::DoubleClick VQWindowButtonLayout::kwinDoubleClick(const QString &value)
{
    // Matching is case-sensitive, as kwinrc writes these names.
    if (value == QLatin1String("Minimize"))
        return DoubleClick::Minimise;
    // Commands a frameless window cannot carry out itself (shade, lower, the window menu)
    // do nothing rather than something else.
    if (value == QLatin1String("Maximize") || value.isEmpty())
        return DoubleClick::ToggleMaximise;
    return DoubleClick::Nothing;
}

VQWindowButtonLayout VQWindowButtonLayout::read()
{
    // Set but empty, the override still wins and gives the default layout through fromGnome.
    if (qEnvironmentVariableIsSet("QUILLON_BUTTON_LAYOUT"))
        return fromGnome(qEnvironmentVariable("QUILLON_BUTTON_LAYOUT"));

    if (desktopIs({QStringLiteral("KDE")})) {
        // kwinrc is read as INI, so "org.kde.kdecoration2/ButtonsOnLeft" names the group and key.
        const QString kwinrc = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                   .filePath(QStringLiteral("kwinrc"));
        QSettings settings(kwinrc, QSettings::IniFormat);
        // KWin's defaults where kwinrc says nothing: the window menu on the left;
        // help, minimise, maximise and close on the right; a double click maximises.
        VQWindowButtonLayout layout =
            fromKWin(settings.value(QStringLiteral("org.kde.kdecoration2/ButtonsOnLeft"), QStringLiteral("M")).toString(),
                     settings.value(QStringLiteral("org.kde.kdecoration2/ButtonsOnRight"), QStringLiteral("IAX")).toString());
        layout.doubleClick = kwinDoubleClick(
            settings.value(QStringLiteral("Windows/TitlebarDoubleClickCommand"), QStringLiteral("Maximize")).toString());
        return layout;
    }

    if (desktopIs({QStringLiteral("GNOME"), QStringLiteral("Unity"), QStringLiteral("Budgie"), QStringLiteral("Pantheon"),
                   QStringLiteral("X-Cinnamon"), QStringLiteral("MATE"), QStringLiteral("ubuntu")})) {
        const QString schema = QStringLiteral("org.gnome.desktop.wm.preferences");
        const QString buttons = gsetting(schema, QStringLiteral("button-layout"));
        // An empty reply (no tool, a timeout, a failure) keeps the default buttons; the
        // double-click is still read on its own.
        VQWindowButtonLayout layout = buttons.isEmpty() ? VQWindowButtonLayout() : fromGnome(buttons);
        layout.doubleClick = gnomeDoubleClick(gsetting(schema, QStringLiteral("action-double-click-titlebar")));
        return layout;
    }
    // On any other desktop the default layout is used.
    return {};
}

const VQWindowButtonLayout &VQWindowButtonLayout::desktop()
{
    // The static is built once, on the first call, so later changes to the desktop's settings are
    // not seen while the program runs.
    static const VQWindowButtonLayout layout = read();
    return layout;
}
