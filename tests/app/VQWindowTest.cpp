// The frameless main window: its form, its own buttons and their shared highlight.

#include "controls/VQStyleKit.h"
#include "VQActivationToken.h"
#include "VQTitlebarView.h"
#include "VQWindow.h"
#include "VQWindowButton.h"
#include "VQWindowButtonLayout.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QLineEdit>
#include "TestSupport.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WindowTest, IsFramelessWhateverTheCallerAsks)
{
    VQWindow window(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window.isWindow());
}

TEST(WindowTest, ButtonsFollowTheDesktopsLayoutAndLightUpTogether)
{
    VQWindow window;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VQTitlebarView);
    auto *field = new QLineEdit(QStringLiteral("text"));
    layout->addWidget(field);
    window.setContentView(content);
    window.resize(600, 400);
    window.setButtonLayout(VQWindowButtonLayout());
    window.show();

    const auto buttons = window.windowButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->kind(), VQWindowButton::Kind::Miniaturize);
    // Where nothing says otherwise: minimise, maximise, close at the right end, 24-pixel
    // targets centred in the title bar's height.
    for (VQWindowButton *button : buttons) {
        EXPECT_EQ(button->size(), QSize(24, 24));
        EXPECT_EQ(button->geometry().center().y(), (VQTitlebarView::kHeight - 1) / 2);
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_EQ(window.closeButton()->geometry().right(), 600 - 1 - 8);
    EXPECT_LT(window.zoomButton()->geometry().right(), window.closeButton()->x());
    EXPECT_LT(window.miniaturizeButton()->geometry().right(), window.zoomButton()->x());
    EXPECT_EQ(window.buttonMargins().left(), 0);
    EXPECT_EQ(window.buttonMargins().right(), 600 - window.miniaturizeButton()->x());
    // Tab reaches them after the content: the window never opens with one of them focused.
    QWidget *first = window.nextInFocusChain();
    while (first != &window && !(first->focusPolicy() & Qt::TabFocus))
        first = first->nextInFocusChain();
    EXPECT_EQ(first, field);
    EXPECT_EQ(window.previousInFocusChain(), window.closeButton());
    // Above the content, and they follow the edge when the window is resized.
    EXPECT_EQ(window.childAt(window.closeButton()->geometry().center()), window.closeButton());
    window.resize(700, 400);
    EXPECT_EQ(window.closeButton()->geometry().right(), 700 - 1 - 8);

    // The desktop's other layouts: buttons on the left in their order, or only some shown.
    window.setButtonLayout(VQWindowButtonLayout::fromGnome(QStringLiteral("close,minimize,maximize:")));
    EXPECT_EQ(window.closeButton()->x(), 8);
    EXPECT_LT(window.closeButton()->geometry().right(), window.miniaturizeButton()->x());
    EXPECT_LT(window.miniaturizeButton()->geometry().right(), window.zoomButton()->x());
    EXPECT_EQ(window.buttonMargins().right(), 0);
    EXPECT_EQ(window.buttonMargins().left(), window.zoomButton()->geometry().right() + 1);
    window.setButtonLayout(VQWindowButtonLayout::fromGnome(QStringLiteral("appmenu:close")));
    EXPECT_TRUE(window.closeButton()->isVisible());
    EXPECT_FALSE(window.miniaturizeButton()->isVisible());
    EXPECT_FALSE(window.zoomButton()->isVisible());
    EXPECT_EQ(window.buttonMargins(), QMargins(0, 0, 24 + 8, 0));
    window.setButtonLayout(VQWindowButtonLayout());

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(window.miniaturizeButton(), &enter);
    for (VQWindowButton *button : buttons)
        EXPECT_TRUE(button->isHighlighted());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.miniaturizeButton(), &leave);
    for (VQWindowButton *button : buttons)
        EXPECT_FALSE(button->isHighlighted());

    // Fields show the kit's selection colours.
    EXPECT_EQ(field->palette().color(QPalette::Highlight), VQStyleKit::presetVCBackgroundHighlightColor());
    EXPECT_EQ(field->palette().color(QPalette::HighlightedText), VQStyleKit::presetVCPrimaryTextColor());

    // The close button closes the window.
    QTest::mouseClick(window.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

// A maximise moves the buttons from under the pointer without a leave event: they do not
// stay lit. The maximise button turns into "restore", and a double click on the background
// does what the desktop says.
TEST(WindowTest, MaximiseResetsHoverRenamesAndDoubleClickFollowsTheDesktop)
{
    VQWindow window;
    window.setContentView(new QWidget);
    VQWindowButtonLayout layout;
    window.setButtonLayout(layout);
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCursor::setPos(window.mapToGlobal(QPoint(300, 300)));

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(window.zoomButton(), &enter);
    ASSERT_TRUE(window.zoomButton()->isHighlighted());
    EXPECT_EQ(window.zoomButton()->accessibleName(), QStringLiteral("Maximise"));
    QTest::mouseClick(window.zoomButton(), Qt::LeftButton);
    ASSERT_TRUE(VQTestSpinUntil([&] { return window.isMaximized(); }));
    VQTestSpin(20);
    for (VQWindowButton *button : window.windowButtons())
        EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(window.zoomButton()->accessibleName(), QStringLiteral("Restore"));
    window.showNormal();
    ASSERT_TRUE(VQTestSpinUntil([&] { return !window.isMaximized(); }));
    EXPECT_EQ(window.zoomButton()->accessibleName(), QStringLiteral("Maximise"));

    const QPoint background(300, 200);
    layout.doubleClick = VQWindowButtonLayout::DoubleClick::Nothing;
    window.setButtonLayout(layout);
    QTest::mouseDClick(&window, Qt::LeftButton, {}, background);
    VQTestSpin(20);
    EXPECT_FALSE(window.isMaximized());
    layout.doubleClick = VQWindowButtonLayout::DoubleClick::ToggleMaximise;
    window.setButtonLayout(layout);
    QTest::mouseDClick(&window, Qt::LeftButton, {}, background);
    EXPECT_TRUE(VQTestSpinUntil([&] { return window.isMaximized(); }));
    QTest::mouseDClick(&window, Qt::LeftButton, {}, background);
    EXPECT_TRUE(VQTestSpinUntil([&] { return !window.isMaximized(); }));
}

// The desktop's settings as they are written.
TEST(WindowButtonLayoutTest, ReadsTheDesktopsForms)
{
    using B = VQWindowButtonLayout::Button;
    // Compared as vectors: Qt's list comparison hands an empty list's null data to memcmp.
    const auto v = [](const QList<B> &list) { return std::vector<B>(list.cbegin(), list.cend()); };
    struct Case {
        const char *gnome;
        QList<B> left, right;
    };
    const Case gnome[] = {
        {"appmenu:minimize,maximize,close", {}, {B::Minimise, B::Maximise, B::Close}},
        {"close,minimize,maximize:", {B::Close, B::Minimise, B::Maximise}, {}},
        {"close:appmenu", {B::Close}, {}},
        {"appmenu:close", {}, {B::Close}},
        {"close,maximize", {B::Close, B::Maximise}, {}}, // no colon: all on the left
        {"close:close,minimize", {B::Close}, {B::Minimise}}, // named twice: shown once
        {" menu : spacer , minimize ", {}, {B::Minimise}},
        {"", {}, {B::Minimise, B::Maximise, B::Close}},          // unset: the default
        {"<x>;rm -rf", {}, {B::Minimise, B::Maximise, B::Close}}, // not a layout: the default
    };
    for (const Case &c : gnome) {
        SCOPED_TRACE(c.gnome);
        const VQWindowButtonLayout layout = VQWindowButtonLayout::fromGnome(QString::fromLatin1(c.gnome));
        EXPECT_EQ(v(layout.left), v(c.left));
        EXPECT_EQ(v(layout.right), v(c.right));
    }
    struct KCase {
        const char *left, *right;
        QList<B> wantLeft, wantRight;
    };
    const KCase kwin[] = {
        {"MS", "HIAX", {}, {B::Minimise, B::Maximise, B::Close}},
        {"XAI", "", {B::Close, B::Maximise, B::Minimise}, {}},
        {"X", "IAX", {B::Close}, {B::Minimise, B::Maximise}},
        {"", "", {}, {}},
    };
    for (const KCase &c : kwin) {
        SCOPED_TRACE(std::string(c.left) + "|" + c.right);
        const VQWindowButtonLayout layout = VQWindowButtonLayout::fromKWin(QString::fromLatin1(c.left), QString::fromLatin1(c.right));
        EXPECT_EQ(v(layout.left), v(c.wantLeft));
        EXPECT_EQ(v(layout.right), v(c.wantRight));
    }
    using D = VQWindowButtonLayout::DoubleClick;
    EXPECT_EQ(VQWindowButtonLayout::gnomeDoubleClick("toggle-maximize"), D::ToggleMaximise);
    EXPECT_EQ(VQWindowButtonLayout::gnomeDoubleClick("minimize"), D::Minimise);
    EXPECT_EQ(VQWindowButtonLayout::gnomeDoubleClick("none"), D::Nothing);
    EXPECT_EQ(VQWindowButtonLayout::gnomeDoubleClick(""), D::ToggleMaximise);
    EXPECT_EQ(VQWindowButtonLayout::kwinDoubleClick("Maximize"), D::ToggleMaximise);
    EXPECT_EQ(VQWindowButtonLayout::kwinDoubleClick("Minimize"), D::Minimise);
    EXPECT_EQ(VQWindowButtonLayout::kwinDoubleClick("Shade"), D::Nothing);

    // The override reads the same form, ahead of any desktop.
    qputenv("QUILLON_BUTTON_LAYOUT", "close:");
    EXPECT_EQ(v(VQWindowButtonLayout::read().left), v(QList<B>{B::Close}));
    qunsetenv("QUILLON_BUTTON_LAYOUT");
}

TEST(WindowTest, EdgesResizeTheMiddleMoves)
{
    VQWindow window;
    window.resize(400, 300);
    const struct {
        QPoint at;
        Qt::Edges edges;
    } cases[] = {{{200, 150}, {}},
                 {{1, 150}, Qt::LeftEdge},
                 {{399, 150}, Qt::RightEdge},
                 {{200, 299}, Qt::BottomEdge},
                 {{1, 1}, Qt::LeftEdge | Qt::TopEdge},
                 {{399, 299}, Qt::RightEdge | Qt::BottomEdge}};
    for (const auto &c : cases)
        EXPECT_EQ(window.edgesAt(c.at), c.edges) << c.at.x() << "," << c.at.y();
}

// Only the title bar (and the window's bare body) move and zoom the window; the content's
// parts (the canvas, the strip) never do, and a double-click there leaves the window be.
TEST(WindowTest, OnlyTheTitleBarMovesAndZooms)
{
    VQWindow window;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *titlebar = new QWidget(content);
    titlebar->setFixedHeight(40);
    auto *canvas = new QWidget(content);
    layout->addWidget(titlebar);
    layout->addWidget(canvas, 1);
    window.setContentView(content);
    window.setMoveArea(titlebar);
    window.resize(400, 300);
    window.show();
    VQTestSpin(20);
    const QPoint onTitle = titlebar->mapTo(&window, QPoint(200, 20));
    const QPoint onCanvas = canvas->mapTo(&window, QPoint(200, 100));
    const struct {
        QPoint at;
        bool moves;
    } cases[] = {{onTitle, true}, {onCanvas, false}};
    for (const auto &c : cases)
        EXPECT_EQ(window.movesWindowAt(c.at), c.moves) << c.at.x() << "," << c.at.y();

    // A double-click on the canvas (which ignores it) does not zoom the window.
    const QRect before = window.geometry();
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    VQTestSpin(50);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.geometry(), before);
}

} // namespace

namespace {

// A second instance passes its launch's tokens on; the window adopts one only where the
// window system reads it (Wayland), so X11 and offscreen runs are left as they are.
TEST(ActivationTokenTest, PassedOnAndAdoptedOnlyOnWayland)
{
    qputenv("XDG_ACTIVATION_TOKEN", "token-from-launcher");
    qputenv("DESKTOP_STARTUP_ID", "startup-42");
    const QVariantMap data = VQActivationToken::platformData();
    EXPECT_EQ(data.value("activation-token").toString(), QStringLiteral("token-from-launcher"));
    EXPECT_EQ(data.value("desktop-startup-id").toString(), QStringLiteral("startup-42"));
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    EXPECT_TRUE(VQActivationToken::platformData().isEmpty());

    ASSERT_FALSE(QGuiApplication::platformName().startsWith("wayland"));
    EXPECT_FALSE(VQActivationToken::adopt(data));
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN"));
}

} // namespace
