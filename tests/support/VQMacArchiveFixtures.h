#pragma once

// Colour and font objects in the shapes the Mac's frameworks archive them, each as a small
// keyed archive whose root is the object. Keys, classes, colour-space forms, flags and
// values mirror public archives (README-mac-fixtures.md beside this names them); the ICC
// profiles are made here with QColorSpace.

#include <QByteArray>
#include <QColor>
#include <QString>

#include <vector>

struct VQMacFixture
{
    const char *name;
    QByteArray archive;  // root: the NSColor or NSFont object
    QColor expected;     // a colour: the sRGB colour the Mac shows
    const char *reason;  // where the expected value comes from
};

std::vector<VQMacFixture> VQMacColorFixtures();
std::vector<VQMacFixture> VQMacFontFixtures();

// Compares the root objects of two archives and everything they reference, object by
// object (classes by name, values by type and value); empty when they are the same, else
// the first difference.
QString VQCompareArchivedObjects(const QByteArray &a, const QByteArray &b);

// The archive with the value under key of its root object replaced by the root object of
// objectArchive (copied in with everything it references).
QByteArray VQReplaceArchivedObject(const QByteArray &archive, const char *key, const QByteArray &objectArchive);

// The object under key of the root object of an archive, as its own archive; empty for nil.
QByteArray VQArchivedObjectUnder(const QByteArray &archive, const char *key);
