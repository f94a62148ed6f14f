// Runs under dbus-run-session: a private session bus for this suite alone.
#include "TestSupport.h"
#include "pipeline/VQPresetManager.h"
#include "VQScriptingService.h"
#include "model/VQTextWatermark.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace {

constexpr char kService[] = "com.talvenor.Quillon";

class ScriptingService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = QDBusConnection::sessionBus();
        ASSERT_TRUE(server.isConnected()) << "no session bus: run the suite under dbus-run-session";
        service = VQScriptingService::registerOn(server, &owner);
        ASSERT_TRUE(service);
        ASSERT_TRUE(server.registerService(kService));
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "client"));
        ASSERT_TRUE(client->isConnected());
    }

    void TearDown() override
    {
        server.unregisterObject(VQScriptingService::kObjectPath);
        server.unregisterService(kService);
        client.reset();
        QDBusConnection::disconnectFromBus("client");
    }

    // Calls a method from a connection of its own, as a script would, while the main loop
    // serves it.
    QDBusMessage call(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, VQScriptingService::kObjectPath,
                                                              VQScriptingService::kInterface, method);
        message.setArguments(arguments);
        QDBusPendingCallWatcher watcher(client->asyncCall(message));
        EXPECT_TRUE(VQTestSpinUntil([&] { return watcher.isFinished(); }, 10000));
        return watcher.reply();
    }

    // Presets with the given names; each but "Plain" carries a black text at the bottom left.
    void storePresets(const QStringList &names)
    {
        QDir(container.path()).removeRecursively();
        QDir().mkpath(container.path());
        VQPresetManager store(false);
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
            store.insertObject(preset, store.count());
        }
        store.savePresets();
        ASSERT_TRUE(store.waitForPendingSaves());
    }

    static QImage whitePicture()
    {
        QImage white(400, 300, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }

    static double darkness(const QImage &image)
    {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += 255 - qGray(image.pixel(x, y));
        return sum;
    }

    QStringList outputs() const { return QDir(output.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    VQTestContainer container;
    QTemporaryDir input, output;
    QObject owner;
    QDBusConnection server{QString()};
    std::unique_ptr<QDBusConnection> client;
    VQScriptingService *service = nullptr;
};

} // namespace

TEST_F(ScriptingService, ListsPresetsInStoreOrder)
{
    storePresets({"A", "B", "C", "D"});
    QDBusMessage reply = call("Presets");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    EXPECT_EQ(reply.arguments().value(0).toStringList(), (QStringList{"A", "B", "C", "D"}));

    storePresets({});
    reply = call("Presets");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().value(0).toStringList(), QStringList{});
}

TEST_F(ScriptingService, WatermarksAFolderWithTheTrimmedOrTheFirstPreset)
{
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
        QDir(output.path()).removeRecursively();
        QDir().mkpath(output.path());
        int finished = 0;
        const auto connection = QObject::connect(service, &VQScriptingService::batchFinished, [&](int written, int failed) {
            EXPECT_EQ(written, 3);
            EXPECT_EQ(failed, 0);
            ++finished;
        });
        const QDBusMessage reply = call("Watermark", {input.path(), c.preset, output.path()});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
        ASSERT_TRUE(VQTestSpinUntil([&] { return finished == 1; }, 30000)) << qPrintable(c.preset);
        QObject::disconnect(connection);
        ASSERT_EQ(outputs(), (QStringList{"a.png", "b.png", "c.png"})) << qPrintable(c.preset);
        double total = 0;
        for (const QString &name : outputs())
            total += darkness(QImage(output.filePath(name)));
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
    for (const Case &c : cases) {
        const QDBusMessage reply = call("Watermark", c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), c.error);
        EXPECT_FALSE(reply.errorMessage().isEmpty());
    }

    storePresets({});
    const QDBusMessage reply = call("Watermark", {input.filePath("a.png"), "A", output.path()});
    EXPECT_EQ(reply.errorName(), "com.talvenor.Quillon.Error.NoPresets");
    EXPECT_TRUE(outputs().isEmpty());
}
