// The frameless main window: its form, its own buttons and their shared highlight.

#include "controls/VQStyleKit.h"
#include "VQTitlebarView.h"
#include "VQWindow.h"
#include "VQWindowButton.h"

#include <QLineEdit>
#include "TestSupport.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(WindowTest, IsFramelessWhateverTheCallerAsks)
{
    VQWindow window(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window.isWindow());
}

TEST(WindowTest, ButtonsSitInTheCornerAndLightUpTogether)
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
    window.show();

    const auto buttons = window.windowButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->kind(), VQWindowButton::Kind::Miniaturize);
    EXPECT_EQ(window.closeButton()->pos(), QPoint(13, 15));
    EXPECT_EQ(window.miniaturizeButton()->x(), window.closeButton()->geometry().right() + 1 + 7);
    EXPECT_EQ(window.zoomButton()->x(), window.miniaturizeButton()->geometry().right() + 1 + 7);
    EXPECT_EQ(window.zoomButton()->y(), 15);
    // Above the content.
    EXPECT_EQ(window.childAt(window.closeButton()->geometry().center()), window.closeButton());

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
