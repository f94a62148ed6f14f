#include "graphics/VQBezierPath.h"
#include "graphics/VQPath.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtWarningMsg)
        g_warnings << msg;
}

// Collects the warnings logged while it lives.
struct WarningCollector
{
    WarningCollector() { g_warnings.clear(); previous = qInstallMessageHandler(collectWarnings); }
    ~WarningCollector() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(VQBezierPathTest, CopyQuartzPathRejectsEmptyAndNonFiniteMoves)
{
    WarningCollector warnings;
    EXPECT_EQ(VQBezierPath().copyQuartzPath(), nullptr);
    EXPECT_TRUE(g_warnings.isEmpty());

    for (QPointF bad : {QPointF(kNaN, 1), QPointF(1, kInf), QPointF(-kInf, kNaN)}) {
        g_warnings.clear();
        VQBezierPath path;
        path.moveToPoint(QPointF(0, 0));
        path.lineToPoint(QPointF(10, 0));
        path.moveToPoint(bad); // a later move is checked too
        path.lineToPoint(QPointF(5, 5));
        EXPECT_EQ(path.copyQuartzPath(), nullptr);
        EXPECT_EQ(g_warnings, QStringList{"copyQuartzPath ERROR: NaN in path coordinates."});
    }
}

TEST(VQBezierPathTest, CopyQuartzPathClosesTheLastOpenSubpath)
{
    VQBezierPath triangle;
    triangle.moveToPoint(QPointF(0, 0));
    triangle.lineToPoint(QPointF(30, 0));
    triangle.lineToPoint(QPointF(0, 30));
    std::unique_ptr<VQPath> path = triangle.copyQuartzPath();
    ASSERT_NE(path, nullptr);
    const QPainterPath &pp = path->painterPath();
    // Closed: the last element returns to the start.
    ASSERT_EQ(pp.elementCount(), 4);
    EXPECT_EQ(QPointF(pp.elementAt(3)), QPointF(0, 0));
    EXPECT_TRUE(path->containsPoint(QPointF(10, 10))); // centroid
    EXPECT_FALSE(path->containsPoint(QPointF(20, 20)));

    // Stroked as drawn, the closing edge is there: a point on the hypotenuse's far side
    // is inside the stroke of the closed path.
    VQPath stroke = path->strokedPath(4, Qt::FlatCap, Qt::MiterJoin);
    EXPECT_TRUE(stroke.containsPoint(QPointF(15.5, 15.5)));
    EXPECT_FALSE(stroke.containsPoint(QPointF(10, 10)));

    // An explicit close followed by an open subpath: only the last subpath gets closed.
    VQBezierPath two;
    two.moveToPoint(QPointF(0, 0));
    two.lineToPoint(QPointF(10, 0));
    two.lineToPoint(QPointF(10, 10));
    two.closePath();
    two.moveToPoint(QPointF(20, 0));
    two.curveToPoint(QPointF(40, 0), QPointF(20, 20), QPointF(40, 20));
    std::unique_ptr<VQPath> p2 = two.copyQuartzPath();
    ASSERT_NE(p2, nullptr);
    const QPainterPath &q = p2->painterPath();
    EXPECT_EQ(QPointF(q.elementAt(q.elementCount() - 1)), QPointF(20, 0));
    // A path ending in a close stays as it is.
    VQBezierPath closed;
    closed.moveToPoint(QPointF(0, 0));
    closed.lineToPoint(QPointF(5, 0));
    closed.lineToPoint(QPointF(5, 5));
    closed.closePath();
    EXPECT_EQ(closed.copyQuartzPath()->painterPath().elementCount(), 4);
}

TEST(VQBezierPathTest, ElementsReadBackWithCurvePointsInQuartzOrder)
{
    VQBezierPath path;
    path.moveToPoint(QPointF(1, 2));
    path.curveToPoint(QPointF(9, 9), QPointF(3, 4), QPointF(5, 6)); // end, c1, c2
    path.lineToPoint(QPointF(-1, 20));
    path.closePath();
    ASSERT_EQ(path.elementCount(), 4);

    QPointF pts[3];
    EXPECT_EQ(path.elementAtIndex(0, pts), VQBezierPath::MoveTo);
    EXPECT_EQ(pts[0], QPointF(1, 2));
    EXPECT_EQ(path.elementAtIndex(1, pts), VQBezierPath::CurveTo);
    EXPECT_EQ(pts[0], QPointF(3, 4));
    EXPECT_EQ(pts[1], QPointF(5, 6));
    EXPECT_EQ(pts[2], QPointF(9, 9));
    EXPECT_EQ(path.elementAtIndex(2), VQBezierPath::LineTo);
    EXPECT_EQ(path.elementAtIndex(3, pts), VQBezierPath::ClosePath);
    EXPECT_EQ(path.bounds(), QRectF(-1, 2, 10, 18));

    // Out of range reads are refused without touching the output.
    WarningCollector warnings;
    pts[0] = QPointF(42, 42);
    EXPECT_EQ(path.elementAtIndex(4, pts), VQBezierPath::ClosePath);
    EXPECT_EQ(path.elementAtIndex(-1, pts), VQBezierPath::ClosePath);
    EXPECT_EQ(pts[0], QPointF(42, 42));
    EXPECT_EQ(g_warnings.size(), 2);

    path.removeAllPoints();
    EXPECT_EQ(path.elementCount(), 0);
    EXPECT_EQ(path.bounds(), QRectF());
}

TEST(VQPathTest, FillRulesBoundsAndStroke)
{
    // Two nested rectangles in the same direction: the hole is filled under non-zero only.
    VQPath path;
    path.addRect(QRectF(0, 0, 100, 100));
    path.addRect(QRectF(25, 25, 50, 50));
    EXPECT_TRUE(path.containsPoint(QPointF(50, 50)));
    EXPECT_FALSE(path.containsPoint(QPointF(50, 50), true));
    EXPECT_TRUE(path.containsPoint(QPointF(10, 10), true));
    EXPECT_EQ(path.boundingBox(), QRectF(0, 0, 100, 100));

    // Curve bounds exclude control points.
    VQPath curve;
    curve.moveToPoint(QPointF(0, 0));
    curve.addCurveToPoint(QPointF(0, 40), QPointF(40, 40), QPointF(40, 0));
    EXPECT_NEAR(curve.boundingBox().height(), 30, 1e-9);

    // Line widths, caps and the miter limit reach the stroke.
    VQPath line;
    line.moveToPoint(QPointF(0, 0));
    line.addLineToPoint(QPointF(100, 0));
    EXPECT_TRUE(line.strokedPath(10, Qt::FlatCap, Qt::MiterJoin).containsPoint(QPointF(50, 4.5)));
    EXPECT_FALSE(line.strokedPath(10, Qt::FlatCap, Qt::MiterJoin).containsPoint(QPointF(50, 5.5)));
    EXPECT_FALSE(line.strokedPath(10, Qt::FlatCap, Qt::MiterJoin).containsPoint(QPointF(-2, 0)));
    EXPECT_TRUE(line.strokedPath(10, Qt::SquareCap, Qt::MiterJoin).containsPoint(QPointF(-2, 0)));

    VQPath sharp; // a spike of about 11 degrees: the miter is about 10 widths long
    sharp.moveToPoint(QPointF(0, 0));
    sharp.addLineToPoint(QPointF(100, 10));
    sharp.addLineToPoint(QPointF(0, 20));
    const QPointF nearTip(104, 10);
    EXPECT_TRUE(sharp.strokedPath(2, Qt::FlatCap, Qt::MiterJoin, 20).containsPoint(nearTip));
    EXPECT_FALSE(sharp.strokedPath(2, Qt::FlatCap, Qt::MiterJoin, 2).containsPoint(nearTip));
    EXPECT_FALSE(sharp.strokedPath(2, Qt::FlatCap, Qt::BevelJoin, 20).containsPoint(nearTip));

    // A line with no current point is ignored instead of starting at the origin.
    VQPath orphan;
    orphan.addLineToPoint(QPointF(5, 5));
    EXPECT_TRUE(orphan.isEmpty());
}
