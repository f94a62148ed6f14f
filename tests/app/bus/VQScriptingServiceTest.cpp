// Runs under dbus-run-session: a private session bus for this suite alone.
#include "TestSupport.h"
#include "pipeline/VQPresetManager.h"
#include "VQApplicationService.h"
#include "VQScriptingService.h"
#include "model/VQTextWatermark.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QProcess>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The bus name the server connection claims and every call below addresses; the gdbus script
// further down spells the same name and must agree with it.
constexpr char kService[] = "com.talvenor.Quillon";

// An introspection document's interface: "method NAME(types...)" and "signal NAME(types...)"
// entries, sorted, with "→" after the type of a method's out argument; empty when it has no such
// interface, and nothing when the document does not parse.
std::optional<QStringList> interfaceMembers(const QByteArray &xml, const QString &name)
{
    QXmlStreamReader reader(xml);
    QStringList members;
    QString entry;
    // True only between the start and end tags of the interface whose name matches, so methods and
    // signals of other interfaces in the same document are skipped.
    bool inside = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // A missing attribute reads as an empty string, so an arg with no direction attribute
            // gets no "→" mark.
            const auto attribute = [&](const char *key) { return reader.attributes().value(QLatin1String(key)).toString(); };
            if (reader.name() == QLatin1String("interface"))
                inside = attribute("name") == name;
            else if (inside && (reader.name() == QLatin1String("method") || reader.name() == QLatin1String("signal")))
                entry = reader.name().toString() + " " + attribute("name") + "(";
            else if (inside && reader.name() == QLatin1String("arg") && !entry.isEmpty())
                // (a signal's arguments all go out, said or not)
                entry += attribute("type") + (attribute("direction") == "out" && entry.startsWith("method") ? "→" : "") + ",";
        } else if (reader.isEndElement()) {
            // Leaving the interface stops collection, even if more method or signal elements
            // follow in later interfaces.
            if (reader.name() == QLatin1String("interface"))
                inside = false;
            else if (inside && (reader.name() == QLatin1String("method") || reader.name() == QLatin1String("signal"))) {
                // Closes the entry. For example, a method Presets with one out argument of type as
                // becomes "method Presets(as→,)": every argument keeps its trailing comma, and the
                // expected WatermarkFinished string in the last test depends on that.
                members << entry + ")";
                // Once cleared, arg elements are ignored until the next method or signal opens a
                // new entry.
                entry.clear();
            }
        }
    }
    // A malformed document gives nullopt rather than the members read so far. This lets callers
    // tell "does not parse" apart from "no such interface", which gives an empty list.
    if (reader.hasError())
        return std::nullopt;
    // Sorting makes the comparison of live and published descriptions independent of the order in
    // which members are declared.
    members.sort();
    return members;
}

// Keeps every WatermarkFinished signal that arrives over the bus.
class OutcomeListener : public QObject
{
    Q_OBJECT

public:
    // Holds messages in the order they arrive. Each case clears the list first and then expects
    // exactly one entry.
    QList<QDBusMessage> outcomes;

public Q_SLOTS:
    // Connected by slot signature through QDBusConnection::connect, so it receives the whole
    // signal message, signature included.
    void heard(const QDBusMessage &message) { outcomes << message; }
};

// The process's session connection plays the application, exporting the service and owning the
// name. A second connection named "client" plays the script, so every call and signal passes
// through the bus daemon rather than being delivered locally.
class ScriptingService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = QDBusConnection::sessionBus();
        ASSERT_TRUE(server.isConnected()) << "no session bus: run the suite under dbus-run-session";
        // The object is exported before the name is requested. TearDown undoes both, so the next
        // test's SetUp can register them again on the same shared session connection.
        service = VQScriptingService::registerOn(server, &owner);
        ASSERT_TRUE(service);
        ASSERT_TRUE(server.registerService(kService));
        // A separate connection gets its own unique bus name, as a separate script process would.
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "client"));
        ASSERT_TRUE(client->isConnected());
    }

    void TearDown() override
    {
        server.unregisterObject(VQScriptingService::kObjectPath);
        server.unregisterService(kService);
        // The pointer is released before disconnectFromBus("client"), so no QDBusConnection object
        // still refers to that connection when it is dropped.
        client.reset();
        QDBusConnection::disconnectFromBus("client");
    }

    // Calls a method from a connection of its own, as a script would, while the main loop
    // serves it.
    QDBusMessage call(const QString &method, const QVariantList &arguments = {})
    {
        // Addressed by bus name, not by the server's unique name, so each call also checks that
        // the name is owned.
        QDBusMessage message = QDBusMessage::createMethodCall(kService, VQScriptingService::kObjectPath,
                                                              VQScriptingService::kInterface, method);
        message.setArguments(arguments);
        // Asynchronous with a watcher because the server answers on this same thread; a blocking
        // call would wait on the thread that has to reply. The spin gives it up to 10 s.
        QDBusPendingCallWatcher watcher(client->asyncCall(message));
        EXPECT_TRUE(VQTestSpinUntil([&] { return watcher.isFinished(); }, 10000));
        return watcher.reply();
    }

    // Presets with the given names; each but "Plain" carries a black text at the bottom left.
    void storePresets(const QStringList &names)
    {
        // Emptying and recreating the container makes the preset manager start from nothing on
        // disk.
        QDir(container.path()).removeRecursively();
        QDir().mkpath(container.path());
        VQPresetManager store(false);
        // A fresh store begins with one entry, the empty first-run preset mentioned in a later
        // test. Removing it leaves only the named presets.
        store.removeObjectFromPresetsAtIndex(0);
        for (const QString &name : names) {
            auto preset = VQPreset::presetWithName(name);
            if (name != "Plain") {
                auto text = VQTextWatermark::textWatermark();
                text->setStringValue("MARK");
                text->setFontColor(Qt::black);
                text->setOrigin(QPointF(0, 0));
                preset->insertWatermark(text, 0);
            }
            // Appending at count() keeps store order equal to the order of names, which
            // ListsPresetsInStoreOrder checks.
            store.insertObject(preset, store.count());
        }
        store.savePresets();
        // The save must be on disk before the service is called.
        ASSERT_TRUE(store.waitForPendingSaves());
    }

    static QImage whitePicture()
    {
        // A white picture has darkness 0, so any darkness in an output can only come from a
        // watermark.
        QImage white(400, 300, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }

    // Adds 255 minus gray over every pixel: white adds 0 and a fully black pixel adds 255. The
    // threshold of 3000 in the folder test therefore equals about a dozen black pixels across all
    // outputs.
    static double darkness(const QImage &image)
    {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += 255 - qGray(image.pixel(x, y));
        return sum;
    }

    // Gives sorted names only. Hidden files are included, so a leftover temporary file from a
    // failed write would also show up.
    QStringList outputs() const { return QDir(output.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    VQTestContainer container;
    QTemporaryDir input, output;
    QObject owner;
    // QDBusConnection has no default constructor; this empty-named placeholder is replaced by the
    // session bus in SetUp.
    QDBusConnection server{QString()};
    std::unique_ptr<QDBusConnection> client;
    // Not owned here; used for the in-process batchFinished signal and runningBatches.
    VQScriptingService *service = nullptr;
};

} // namespace

TEST_F(ScriptingService, ListsPresetsInStoreOrder)
{
    storePresets({"A", "B", "C", "D"});
    QDBusMessage reply = call("Presets");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    EXPECT_EQ(reply.arguments().value(0).toStringList(), (QStringList{"A", "B", "C", "D"}));

    // An empty store answers with an empty list, not an error.
    storePresets({});
    reply = call("Presets");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().value(0).toStringList(), QStringList{});
}

TEST_F(ScriptingService, WatermarksAFolderWithTheTrimmedOrTheFirstPreset)
{
    // "Plain" comes first, so it is the fallback for an unknown preset name.
    storePresets({"Plain", "B", "C"});
    for (const char *name : {"a.png", "b.png", "sub/c.png"}) {
        QDir().mkpath(QFileInfo(input.filePath(name)).absolutePath());
        ASSERT_TRUE(whitePicture().save(input.filePath(name)));
    }
    struct Case {
        QString preset;
        bool marked; // whether the preset used draws the text
    } cases[] = {
        {" B \n", true},
        {"Nope", false}, // unknown: the first preset, "Plain", which draws nothing
    };
    for (const Case &c : cases) {
        // A fresh output folder for each case, so outputs() sees only that case's files.
        QDir(output.path()).removeRecursively();
        QDir().mkpath(output.path());
        int finished = 0;
        // An in-process Qt signal, unlike the bus signal of a later test. Each case must write all
        // three pictures with no failures.
        const auto connection = QObject::connect(service, &VQScriptingService::batchFinished, [&](int written, int failed) {
            EXPECT_EQ(written, 3);
            EXPECT_EQ(failed, 0);
            ++finished;
        });
        // The reply only shows that the batch was accepted; completion is awaited separately
        // through batchFinished.
        const QDBusMessage reply = call("Watermark", {input.path(), c.preset, output.path()});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
        ASSERT_TRUE(VQTestSpinUntil([&] { return finished == 1; }, 30000)) << qPrintable(c.preset);
        // Disconnecting keeps the next case's batch from reaching this case's lambda and its
        // captured counter.
        QObject::disconnect(connection);
        // " B \n" is trimmed to "B". Both cases write all three outputs, whichever preset was
        // used.
        ASSERT_EQ(outputs(), (QStringList{"a.png", "b.png", "c.png"})) << qPrintable(c.preset);
        double total = 0;
        for (const QString &name : outputs())
            total += darkness(QImage(output.filePath(name)));
        // Marked outputs must exceed 3000. Outputs made with "Plain" must stay exactly white,
        // giving 0.
        if (c.marked)
            EXPECT_GT(total, 3000) << qPrintable(c.preset);
        else
            EXPECT_EQ(total, 0) << qPrintable(c.preset);
    }
}

TEST_F(ScriptingService, FailuresAreErrorsWithPlainMessages)
{
    storePresets({"A"});
    ASSERT_TRUE(whitePicture().save(input.filePath("a.png")));
    struct Case {
        QVariantList arguments;
        QString error;
    } cases[] = {
        {{input.filePath("missing.png"), "A", output.path()}, "com.talvenor.Quillon.Error.NoSuchFile"},
        {{input.filePath("a.png"), "A", output.filePath("missing")}, "com.talvenor.Quillon.Error.NoSuchFolder"},
        {{input.filePath("a.png"), "A", input.filePath("a.png")}, "com.talvenor.Quillon.Error.NoSuchFolder"},
        {{input.filePath("a.png"), "A", ""}, "com.talvenor.Quillon.Error.NoSuchFolder"},
    };
    // Each case must fail before anything is written. A missing input gives NoSuchFile; a missing
    // output folder, a file given as the folder, or an empty path gives NoSuchFolder.
    for (const Case &c : cases) {
        const QDBusMessage reply = call("Watermark", c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), c.error);
        EXPECT_FALSE(reply.errorMessage().isEmpty());
    }

    // With no presets at all, the preset name does not matter: the result is NoPresets and nothing
    // is written.
    storePresets({});
    const QDBusMessage reply = call("Watermark", {input.filePath("a.png"), "A", output.path()});
    EXPECT_EQ(reply.errorName(), "com.talvenor.Quillon.Error.NoPresets");
    EXPECT_TRUE(outputs().isEmpty());
}

TEST_F(ScriptingService, WhatCanBeKnownAtOnceIsAnErrorNamingIt)
{
    storePresets({"A"});
    ASSERT_TRUE(whitePicture().save(input.filePath("a.png")));
    // A folder holding only a text file, and a .png holding HTML. The service has to judge by
    // content, not by extension.
    QDir().mkpath(input.filePath("notes"));
    QFile note(input.filePath("notes/read me.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("no pictures here");
    note.close();
    QFile fake(input.filePath("fake.png"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("<html>not a picture, whatever its name</html>");
    fake.close();
    struct Case {
        QVariantList arguments;
        QString error;
        QString named; // the message names it
    } cases[] = {
        {{"a.png", "A", output.path()}, "com.talvenor.Quillon.Error.RelativePath", "a.png"},
        {{input.filePath("a.png"), "A", "out"}, "com.talvenor.Quillon.Error.RelativePath", "out"},
        {{input.filePath("fake.png"), "A", output.path()}, "com.talvenor.Quillon.Error.NotAnImage", "fake.png"},
        {{input.filePath("notes"), "A", output.path()}, "com.talvenor.Quillon.Error.NoImages", "notes"},
        {{"file://" + input.filePath("notes"), "A", output.path()}, "com.talvenor.Quillon.Error.NoImages", "notes"},
    };
    for (const Case &c : cases) {
        const QDBusMessage reply = call("Watermark", c.arguments);
        EXPECT_EQ(reply.errorName(), c.error) << qPrintable(c.arguments.value(0).toString());
        EXPECT_TRUE(reply.errorMessage().contains(c.named)) << qPrintable(reply.errorMessage());
    }

    // A store holding only the empty preset of a first run holds nothing to watermark with.
    QDir(container.path()).removeRecursively();
    QDir().mkpath(container.path());
    // Building a manager on the empty container and waiting for its saves leaves only the
    // first-run empty preset on disk. An empty preset name against that store still gives
    // NoPresets.
    VQPresetManager(false).waitForPendingSaves();
    const QDBusMessage reply = call("Watermark", {input.filePath("a.png"), "", output.path()});
    EXPECT_EQ(reply.errorName(), "com.talvenor.Quillon.Error.NoPresets");
    EXPECT_TRUE(outputs().isEmpty());
    // The refused call must leave no batch counted as running.
    EXPECT_EQ(service->runningBatches(), 0);
}

TEST_F(ScriptingService, TheBatchsOutcomeIsASignalOnTheBus)
{
    storePresets({"Plain", "B"});
    ASSERT_TRUE(whitePicture().save(input.filePath("a.png")));
    ASSERT_TRUE(whitePicture().save(input.filePath("b.png")));
    // A PNG that ends after its first bytes: taken for an image, and then not readable.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        whitePicture().save(&buffer, "PNG");
    }
    QFile broken(input.filePath("c.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The truncated file must not be refused up front as NotAnImage; it has to appear in the
    // outcome's failed map.
    broken.write(png.left(60));
    broken.close();

    OutcomeListener listener;
    // Listens on the client connection for the service's WatermarkFinished, as a script would.
    ASSERT_TRUE(client->connect(kService, VQScriptingService::kObjectPath, VQScriptingService::kInterface,
                                "WatermarkFinished", &listener, SLOT(heard(QDBusMessage))));
    struct Case {
        QString preset;
        QString used;
        QStringList warnings; // each contained in one warning
    } cases[] = {
        {"B", "B", {}},
        {"Nope", "Plain", {"no preset named \"Nope\"; using \"Plain\"", "\"Plain\" has no watermarks"}},
    };
    for (const Case &c : cases) {
        QDir(output.path()).removeRecursively();
        QDir().mkpath(output.path());
        listener.outcomes.clear();
        const QDBusMessage reply = call("Watermark", {input.path(), c.preset, output.path()});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
        ASSERT_TRUE(VQTestSpinUntil([&] { return !listener.outcomes.isEmpty(); }, 30000)) << qPrintable(c.preset);
        // After the first outcome, another 100 ms lets a duplicate arrive before the count is
        // checked.
        VQTestSpin(100);
        ASSERT_EQ(listener.outcomes.size(), 1);
        const QList<QVariant> arguments = listener.outcomes.first().arguments();
        // In order: input, output and preset used as strings, written paths (as), failed
        // input→message map (a{ss}), and warnings (as).
        ASSERT_EQ(listener.outcomes.first().signature(), "sssasa{ss}as");
        EXPECT_EQ(arguments.value(0).toString(), input.path());
        EXPECT_EQ(arguments.value(1).toString(), output.path());
        EXPECT_EQ(arguments.value(2).toString(), c.used);
        // The order of written paths is not fixed by the test, so they are sorted before comparing
        // with full output paths.
        QStringList written = arguments.value(3).toStringList();
        written.sort();
        EXPECT_EQ(written, (QStringList{output.filePath("a.png"), output.filePath("b.png")}));
        for (const QString &file : written)
            EXPECT_TRUE(QFileInfo(file).isFile()) << qPrintable(file);
        QMap<QString, QString> failed;
        // The listener gets the raw message, so the a{ss} map arrives as a QDBusArgument and is
        // streamed into a QMap.
        arguments.value(4).value<QDBusArgument>() >> failed;
        ASSERT_EQ(failed.keys(), QStringList{input.filePath("c.png")});
        EXPECT_FALSE(failed.first().isEmpty());
        const QStringList warnings = arguments.value(5).toStringList();
        // For "Nope" there must be two warnings: one for the fallback to "Plain" and one saying
        // "Plain" has no watermarks.
        EXPECT_EQ(warnings.size(), c.warnings.size()) << qPrintable(warnings.join('|'));
        for (const QString &warning : c.warnings)
            EXPECT_TRUE(warnings.join('|').contains(warning)) << qPrintable(warnings.join('|'));
        EXPECT_EQ(outputs(), (QStringList{"a.png", "b.png"})) << "nothing half-written for the broken one";
    }
}

TEST_F(ScriptingService, AScriptCanWaitForTheOutcomeWithGdbus)
{
    // The test skips rather than fails when gdbus is missing.
    if (QStandardPaths::findExecutable("gdbus").isEmpty())
        GTEST_SKIP() << "gdbus is not installed";
    storePresets({"B"});
    ASSERT_TRUE(whitePicture().save(input.filePath("a.png")));
    // As the manual shows it: listen, ask, and wait for the one outcome.
    const QString script = QStringLiteral(R"(
log=$(mktemp)
gdbus monitor --session --dest com.talvenor.Quillon --object-path /com/talvenor/Quillon > "$log" &
monitor=$!
until grep -q 'Monitoring' "$log"; do sleep 0.1; done
gdbus call --session --dest com.talvenor.Quillon --object-path /com/talvenor/Quillon \
    --method com.talvenor.Quillon.Scripting.Watermark "$1" B "$2" > /dev/null || exit 1
until grep -q WatermarkFinished "$log"; do sleep 0.2; done
kill $monitor
grep WatermarkFinished "$log"
rm -f "$log"
)");
    QProcess process;
    // sh -c receives "sh" as $0, the input picture as $1 and the output folder as $2. The script
    // waits for "Monitoring" before calling, so the signal cannot be sent before the monitor
    // listens.
    process.start("/bin/sh", {"-c", script, "sh", input.filePath("a.png"), output.path()});
    // Spinning lets this process's service answer the script's call and emit the outcome while the
    // script waits.
    ASSERT_TRUE(VQTestSpinUntil([&] { return process.state() == QProcess::NotRunning; }, 30000))
        << process.readAllStandardError().constData();
    const QString heard = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_TRUE(heard.contains("WatermarkFinished")) << qPrintable(heard);
    EXPECT_TRUE(heard.contains(output.filePath("a.png"))) << qPrintable(heard);
    EXPECT_EQ(outputs(), QStringList{"a.png"});
}

TEST_F(ScriptingService, TheObjectOffersWhatItsDescriptionSays)
{
    // Exported on the same object path and connection; requests() is watched for actionRequested.
    auto *application = new VQApplicationService(service, server);
    int actions = 0;
    QObject::connect(application->requests(), &VQApplicationRequests::actionRequested, [&] { ++actions; });

    // The application interface: no signal of the application's inner workings; an
    // unknown action is an error, a known one is done.
    QDBusMessage introspect = QDBusMessage::createMethodCall(kService, VQScriptingService::kObjectPath,
                                                             "org.freedesktop.DBus.Introspectable", "Introspect");
    // Introspect returns XML for every interface at the path, standard ones included.
    QDBusPendingCallWatcher watcher(client->asyncCall(introspect));
    ASSERT_TRUE(VQTestSpinUntil([&] { return watcher.isFinished(); }, 10000));
    const QByteArray live = watcher.reply().arguments().value(0).toString().toUtf8();
    const std::optional<QStringList> standard = interfaceMembers(live, "org.freedesktop.Application");
    ASSERT_TRUE(standard);
    EXPECT_FALSE(standard->isEmpty());
    // The standard Application interface must be present, non-empty and free of signals.
    EXPECT_FALSE(standard->join('|').contains("signal")) << qPrintable(standard->join('|'));

    QDBusMessage action = QDBusMessage::createMethodCall(kService, VQScriptingService::kObjectPath,
                                                         "org.freedesktop.Application", "ActivateAction");
    // ActivateAction takes an action name, an array of parameters and a platform-data dictionary.
    action << QString("frobnicate") << QVariantList() << QVariantMap();
    QDBusPendingCallWatcher unknown(client->asyncCall(action));
    ASSERT_TRUE(VQTestSpinUntil([&] { return unknown.isFinished(); }, 10000));
    // An unknown action gives InvalidArgs naming the action, and no actionRequested is emitted.
    EXPECT_EQ(unknown.reply().errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_TRUE(unknown.reply().errorMessage().contains("frobnicate"));
    EXPECT_EQ(actions, 0);
    // "save" is accepted: the reply is a plain return and actionRequested fires once.
    action.setArguments({QString("save"), QVariantList(), QVariantMap()});
    QDBusPendingCallWatcher known(client->asyncCall(action));
    ASSERT_TRUE(VQTestSpinUntil([&] { return known.isFinished(); }, 10000));
    EXPECT_EQ(known.reply().type(), QDBusMessage::ReplyMessage) << qPrintable(known.reply().errorMessage());
    EXPECT_EQ(actions, 1);

    // The scripting interface: its methods and signals are those of the published description.
    QFile published(QUILLON_SOURCE_DIR "/app/shell/com.talvenor.Quillon.Scripting.xml");
    ASSERT_TRUE(published.open(QIODevice::ReadOnly));
    const std::optional<QStringList> described = interfaceMembers(published.readAll(), VQScriptingService::kInterface);
    ASSERT_TRUE(described);
    // The published signal entry keeps the trailing comma that interfaceMembers adds after every
    // argument.
    EXPECT_TRUE(described->contains("signal WatermarkFinished(s,s,s,as,a{ss},as,)")) << qPrintable(described->join('|'));
    // Both lists are sorted, so any member found in only one of the two descriptions makes them
    // unequal.
    EXPECT_EQ(interfaceMembers(live, VQScriptingService::kInterface), described);
}

#include "VQScriptingServiceTest.moc"
