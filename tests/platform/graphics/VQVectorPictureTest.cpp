/*
 * Checks that VQVectorPicture::fromData refuses drawings that expand entities, reach outside
 * documents, files or addresses, claim no size or an oversized drawing area, or are malformed, and
 * that each refusal names its reason. It also checks that self-contained drawings load and
 * rasterize at any requested size. A refused picture is null and also rasterizes to a null image,
 * so callers need no separate check before drawing.
 */
#include "graphics/VQVectorPicture.h"

#include <gtest/gtest.h>

namespace {

// A 200 × 100 view box with a rectangle inset by 10 units on every side, filled by a gradient and
// repeated through a use element; both references point inside the document, so they must be
// accepted.
const QByteArray kLogo = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 200 100">
  <defs><linearGradient id="g"><stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#444"/></linearGradient></defs>
  <rect id="r" x="10" y="10" width="180" height="80" fill="url(#g)"/>
  <use xlink:href="#r"/>
</svg>)svg";

// Nine entities, each defined as ten references to the one before, so a single reference to lol9
// would expand to 10^9 copies of the three-letter text if a parser followed them.
QByteArray billionLaughs()
{
    QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n <!ENTITY lol \"lol\">\n";
    // For i = 1 the body is ten copies of "&lol;", for i = 2 ten copies of "&lol1;", and so on up
    // to lol9.
    for (int i = 1; i <= 9; ++i)
        doc += QByteArray(" <!ENTITY lol") + QByteArray::number(i) + " \"" +
               QByteArray("&lol") .append(i > 1 ? QByteArray::number(i - 1) : QByteArray()).append(";").repeated(10) + "\">\n";
    // The drawing itself is tiny and well formed; only the entity expansion inside the text
    // element makes it hostile.
    doc += "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><text>&lol9;</text></svg>";
    return doc;
}

} // namespace

// Each case must give a null picture, an error containing the expected fragment, and a null image
// when rasterized anyway.
TEST(VectorPicture, HostileOrBrokenDrawingsAreRefusedWithAReason)
{
    const struct {
        const char *name;
        QByteArray data;
        const char *reason; // a fragment of the message
    } cases[] = {
        {"billion laughs", billionLaughs(), "entities"},
        {"external entity",
         R"svg(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/passwd">]><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><text>&x;</text></svg>)svg",
         "entities"},
        {"outside document type",
         R"svg(<?xml version="1.0"?><!DOCTYPE svg SYSTEM "http://example.com/evil.dtd"><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"/>)svg",
         "outside document type"},
        {"image from a file",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 10 10"><image xlink:href="/etc/hostname" width="10" height="10"/></svg>)svg",
         "outside file or address (/etc/hostname)"},
        {"image from the network",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><image href="https://example.com/a.png" width="10" height="10"/></svg>)svg",
         "outside file or address (https://example.com/a.png)"},
        {"use of another file",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 10 10"><use xlink:href="other.svg#logo"/></svg>)svg",
         "outside file or address (other.svg#logo)"},
        {"style url to a file",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="5" height="5" style="fill:url(file:///tmp/x.svg#p)"/></svg>)svg",
         "outside file or address"},
        {"style sheet import",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><style>@import url(http://example.com/a.css);</style></svg>)svg",
         "outside file or address"},
        {"outside style sheet",
         R"svg(<?xml version="1.0"?><?xml-stylesheet href="http://example.com/a.css"?><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"/>)svg",
         "outside style sheet"},
        {"huge view box",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100000 100000"><rect width="10" height="10"/></svg>)svg",
         "drawing area (100000 × 100000)"},
        {"huge width", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1e9" height="10"/>)svg", "drawing area"},
        {"zero view box", R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 10"/>)svg", "no drawing size"},
        {"no size", R"svg(<svg xmlns="http://www.w3.org/2000/svg"><rect width="10" height="10"/></svg>)svg", "no drawing size"},
        {"not svg", R"svg(<html><body/></html>)svg", "not an SVG drawing"},
        {"truncated", R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect)svg", "not well-formed"},
        {"empty", "", "empty"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11), "not"},
        {"deep nesting",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\">" + QByteArray("<g>").repeated(300)
             + QByteArray("</g>").repeated(300) + "</svg>",
         "nest"},
        {"too many elements",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\">" + QByteArray("<g/>").repeated(100001) + "</svg>",
         "elements"},
        {"too large", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"><!--" + QByteArray(9 << 20, 'x') + "--></svg>",
         "larger than"},
    };
    // SCOPED_TRACE names the failing case, since all cases share the same three expectations.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const VQVectorPicture picture = VQVectorPicture::fromData(c.data, &error);
        EXPECT_TRUE(picture.isNull());
        // The full message is printed on failure so a changed wording is easy to match against the
        // fragment.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << qPrintable(error);
        EXPECT_TRUE(picture.rasterize(QSize(10, 10)).isNull());
    }
}

TEST(VectorPicture, SelfContainedDrawingsAreTakenAndDrawnAtAnySize)
{
    QString error;
    const VQVectorPicture logo = VQVectorPicture::fromData(kLogo, &error);
    ASSERT_FALSE(logo.isNull()) << qPrintable(error);
    EXPECT_EQ(logo.defaultSize(), QSizeF(200, 100));

    // The longer side becomes 100 and the other keeps the 2:1 ratio, giving 100 × 50.
    const QImage small = logo.rasterizeWithLongerSide(100);
    EXPECT_EQ(small.size(), QSize(100, 50));
    const QImage large = logo.rasterize(QSize(3000, 1500));
    ASSERT_EQ(large.size(), QSize(3000, 1500));
    // At 3000 × 1500 the scale is 15, so pixel (1500, 750) maps to (100, 50), inside the rectangle
    // that spans 10 to 190 by 10 to 90.
    EXPECT_EQ(qAlpha(large.pixel(1500, 750)), 255); // inside the rectangle
    // Pixel (50, 50) maps to about (3.3, 3.3), left of and above the rectangle's 10-unit inset, so
    // nothing is painted there.
    EXPECT_EQ(qAlpha(large.pixel(50, 50)), 0);      // the margin stays clear
    // A zero dimension and an oversized target are both refused with a null image rather than a
    // partial one.
    EXPECT_TRUE(logo.rasterize(QSize(0, 10)).isNull());
    EXPECT_TRUE(logo.rasterize(QSize(100000, 100000)).isNull());

    // Sizes in units, an embedded picture, the standard document type.
    const QByteArray variants[] = {
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="2in" height="1in"><circle cx="96" cy="48" r="40"/></svg>)svg",
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0,0,8,8"><image width="8" height="8" xlink:href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="/></svg>)svg",
        R"svg(<?xml version="1.0" standalone="no"?><!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd"><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4"/></svg>)svg",
    };
    // The same error string is reused; on failure it holds the reason for the variant printed
    // beside it.
    for (const QByteArray &variant : variants) {
        const VQVectorPicture picture = VQVectorPicture::fromData(variant, &error);
        EXPECT_FALSE(picture.isNull()) << variant.constData() << ": " << qPrintable(error);
    }
    // A width of 2in and a height of 1in come out as 192 × 96, that is 96 units per inch.
    EXPECT_EQ(VQVectorPicture::fromData(variants[0]).defaultSize(), QSizeF(192, 96));
    EXPECT_TRUE(VQVectorPicture::looksLikeSvg(kLogo));
    // Bytes that do not start like an SVG document are rejected by the quick check without
    // parsing.
    EXPECT_FALSE(VQVectorPicture::looksLikeSvg(QByteArray("\x89PNG\r\n", 6)));
}
