/*
 * Writes and removes the per-user file-manager action files. Each path is built under the generic
 * data or config location. Each file's text comes from a built-in template, with the two program
 * paths quoted for that file's syntax. writeFile makes the folder, writes through VQAtomicFile in
 * Replace mode and adds execute bits where asked. Thunar's uca.xml also holds other people's
 * actions, so it is edited as bytes: every action element holding one of our unique ids is cut
 * out, and new ones go in before the last closing actions tag.
 */
#include "VQFileManagerActions.h"

#include "files/VQAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>

namespace {

// Our actions in uca.xml, by their unique ids.
const QByteArray kThunarIDs[] = {"<unique-id>quillon-watermark</unique-id>", "<unique-id>quillon-open</unique-id>"};

// A plain byte search for either unique-id element anywhere in the text, whatever element it sits
// in.
bool holdsOurAction(const QByteArray &xml)
{
    return std::any_of(std::begin(kThunarIDs), std::end(kThunarIDs), [&](const QByteArray &id) { return xml.contains(id); });
}

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// A missing or unreadable file reads as empty, so a uca.xml that does not exist yet looks like one
// without our actions.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The span of one of our actions in uca.xml: from its "<action>" to the end of its
// "</action>", with the line break after it; (-1, 0) when none is there.
std::pair<qsizetype, qsizetype> thunarActionSpan(const QByteArray &xml)
{
    // Takes the earliest position of either id, so repeated calls strip our actions from the front
    // of the text.
    qsizetype id = -1;
    for (const QByteArray &unique : kThunarIDs)
        if (const qsizetype at = xml.indexOf(unique); at >= 0 && (id < 0 || at < id))
            id = at;
    if (id < 0)
        return {-1, 0};
    // The nearest "<action>" before the id opens the element and the first "</action>" after it
    // closes it. Example: in "  <action>X</action>\n" with the id at 10, start is 2 and end is
    // 11+9=20, then 21 past the line break. from walks back to 0, giving (0, 21).
    const qsizetype start = xml.lastIndexOf("<action>", id);
    qsizetype end = xml.indexOf("</action>", id);
    // With no enclosing action element the id stays in place and (-1, 0) is answered, which also
    // ends the removal loop.
    if (start < 0 || end < 0)
        return {-1, 0};
    end += qsizetype(qstrlen("</action>"));
    // Taking the line break keeps a removal from leaving an empty line behind.
    if (end < xml.size() && xml.at(end) == '\n')
        ++end;
    // The indentation before "<action>" goes with it.
    qsizetype from = start;
    // Only spaces and tabs are taken, so the previous line's break stays.
    while (from > 0 && (xml.at(from - 1) == ' ' || xml.at(from - 1) == '\t'))
        --from;
    return {from, end - from};
}

// error must point somewhere; on failure it is set, with the path in front. The answer depends
// only on making the folder and the write; execute bits are then added to the permissions the file
// already has.
bool writeFile(const QString &path, const QByteArray &data, bool executable, QString *error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    if (!VQAtomicFile::write(path, data, VQAtomicFile::Replace, error)) {
        *error = QStringLiteral("%1: %2").arg(path, *error);
        return false;
    }
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

} // namespace

QString VQFileManagerActions::dolphinServiceMenuPath()
{
    return dataHome() + QStringLiteral("/kio/servicemenus/quillon-watermark.desktop");
}

QString VQFileManagerActions::dolphinOpenMenuPath()
{
    return dataHome() + QStringLiteral("/kio/servicemenus/quillon-open.desktop");
}

QString VQFileManagerActions::nemoActionPath()
{
    return dataHome() + QStringLiteral("/nemo/actions/quillon-watermark.nemo_action");
}

QString VQFileManagerActions::nemoOpenActionPath()
{
    return dataHome() + QStringLiteral("/nemo/actions/quillon-open.nemo_action");
}

// A relative program is resolved against the current directory. The isFile check keeps a folder
// named quillon from being chosen. Otherwise the bare name is left for the PATH lookup when the
// action runs.
QString VQFileManagerActions::applicationBeside(const QString &program)
{
    const QString sibling = QFileInfo(program).absoluteDir().filePath(QStringLiteral("quillon"));
    return QFileInfo(sibling).isExecutable() && QFileInfo(sibling).isFile() ? sibling : QStringLiteral("quillon");
}

QString VQFileManagerActions::nautilusScriptPath()
{
    return dataHome() + QStringLiteral("/nautilus/scripts/Watermark with Quillon…");
}

QString VQFileManagerActions::thunarActionsPath()
{
    return configHome() + QStringLiteral("/Thunar/uca.xml");
}

// The quoting is chosen only by the template's suffix. In the XML case "&" is replaced first so
// the entities added after it are not escaped again. In the desktop case backslashes are doubled
// first for the same reason. Example: a"b becomes a\\\"b, which the key file reads as a\"b and
// Exec unquotes to a"b.
QByteArray VQFileManagerActions::actionFile(const QString &templateName, const QString &program, const QString &application)
{
    const auto quoted = [&](const QString &path) {
        QByteArray text = path.toUtf8();
        if (templateName.endsWith(QLatin1String(".sh.in")))
            text.replace('\'', "'\\''"); // inside single quotes
        else if (templateName.endsWith(QLatin1String(".xml.in")))
            text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "\\&quot;");
        else
            // Exec quoting inside double quotes, then the key file's own escaping of "\".
            text.replace('\\', "\\\\\\\\").replace('"', "\\\\\"").replace('$', "\\\\$").replace('`', "\\\\`");
        return text;
    };
    // A template missing from the resources reads as empty and yields an empty file.
    return readAll(QStringLiteral(":/actions/") + templateName)
        .replace("@QUILLON_EXT@", quoted(program))
        .replace("@QUILLON@", quoted(application.isEmpty() ? applicationBeside(program) : application));
}

// The earlier copy is removed first, so installing twice leaves one copy. Without a closing
// actions tag, as for an empty or missing file, the answer is a new document holding only our
// actions.
QByteArray VQFileManagerActions::thunarActionsWith(const QByteArray &existing, const QByteArray &action)
{
    QByteArray xml = thunarActionsWithout(existing);
    const qsizetype close = xml.lastIndexOf("</actions>");
    if (close < 0)
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + action + "</actions>\n";
    QByteArray before = xml.left(close);
    if (!before.endsWith('\n'))
        before += '\n';
    // A line break is forced before the inserted actions so they start on their own line.
    return before + action + xml.mid(close);
}

// Rescans after each removal until nothing is found, so duplicates of either action all go.
QByteArray VQFileManagerActions::thunarActionsWithout(const QByteArray &existing)
{
    QByteArray xml = existing;
    for (auto span = thunarActionSpan(xml); span.first >= 0; span = thunarActionSpan(xml))
        xml.remove(span.first, span.second);
    return xml;
}

// Writes five stand-alone files in order, then uca.xml. The first failure returns false, with done
// listing only what was written before it. done and error must both point somewhere.
bool VQFileManagerActions::install(const QString &program, QStringList *done, QString *error)
{
    const QString application = applicationBeside(program);
    struct File {
        QString path;
        const char *templateName;
        bool executable;
    } files[] = {
        {dolphinServiceMenuPath(), "quillon-watermark.desktop.in", true}, // Dolphin runs only executable user menus
        {dolphinOpenMenuPath(), "quillon-open.desktop.in", true},
        {nemoActionPath(), "quillon-watermark.nemo_action.in", false},
        {nemoOpenActionPath(), "quillon-open.nemo_action.in", false},
        {nautilusScriptPath(), "nautilus-script.sh.in", true},
    };
    for (const File &file : files) {
        if (!writeFile(file.path, actionFile(QString::fromLatin1(file.templateName), program, application), file.executable, error))
            return false;
        *done << file.path;
    }
    const QString uca = thunarActionsPath();
    const QByteArray action = actionFile(QStringLiteral("thunar-action.xml.in"), program, application)
                              + actionFile(QStringLiteral("thunar-open-action.xml.in"), program, application);
    // An unreadable uca.xml would read as empty and be replaced by a file with only our actions,
    // so the run stops first.
    if (QFileInfo::exists(uca) && !QFileInfo(uca).isReadable()) {
        *error = QStringLiteral("%1 cannot be read").arg(uca);
        return false;
    }
    if (!writeFile(uca, thunarActionsWith(readAll(uca), action), false, error))
        return false;
    *done << uca;
    return true;
}

bool VQFileManagerActions::uninstall(QStringList *done, QString *error)
{
    for (const QString &path : {dolphinServiceMenuPath(), dolphinOpenMenuPath(), nemoActionPath(), nemoOpenActionPath(),
                                nautilusScriptPath()}) {
        // A dangling symbolic link fails exists() but is still removed through the isSymLink
        // check.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            continue;
        if (!QFile::remove(path)) {
            *error = QStringLiteral("%1 cannot be removed").arg(path);
            return false;
        }
        *done << path;
    }
    const QString uca = thunarActionsPath();
    // A missing uca.xml reads as empty, holds no id, and is neither written nor listed.
    const QByteArray existing = readAll(uca);
    if (holdsOurAction(existing)) {
        if (!writeFile(uca, thunarActionsWithout(existing), false, error))
            return false;
        *done << uca;
    }
    return true;
}
