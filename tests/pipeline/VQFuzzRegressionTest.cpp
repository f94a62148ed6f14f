// Inputs the fuzz targets in fuzz/ found, kept as tests with the input that showed the fault.

#include "pipeline/VQFilenamePattern.h"
#include "imageio/VQImageSource.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "pipeline/VQUniqueFilename.h"

#include <QTemporaryDir>

#include <plist/plist.h>

#include <gtest/gtest.h>

#include <limits>

TEST(FuzzRegression, RunningNumberAtTheEndsOfItsRange)
{
    // fuzz_filename_pattern, empty input: the data provider's smallest qint64 came out as
    // "--9223372036854775808" (the magnitude overflowed).
    VQFilenamePattern pattern;
    EXPECT_EQ(pattern.formattedIncrement(std::numeric_limits<qint64>::min()), "-9223372036854775808");
    EXPECT_EQ(pattern.formattedIncrement(std::numeric_limits<qint64>::max()), "9223372036854775807");
    EXPECT_EQ(pattern.formattedIncrement(-7), "-007");
}

TEST(FuzzRegression, NamesStartingWithAColonStayInTheirFolder)
{
    // fuzz_filename_pattern: a source name starting with ":" came back as the bare name
    // (Qt reads ":..." as a resource path), so the image would have been written into the
    // working folder instead of the destination.
    QTemporaryDir folder;
    EXPECT_EQ(VQUniqueFilename::URLWithValidFilename(folder.path(), ":photo.jpg"), folder.path() + "/:photo.jpg");
    EXPECT_EQ(VQUniqueFilename::URLWithValidFilename(folder.path(), ":photo.jpg", [](const QString &) {
                  static int calls = 0;
                  return calls++ == 0;
              }),
              folder.path() + "/:photo_Watermarked_1.jpg");
}

TEST(FuzzRegression, MetadataIsReadOnlyAsTheFormatWeOpened)
{
    // fuzz_image_source, 14 s per input: bytes that begin like a vector image but carry a
    // video's "ftyp" box were handed to exiv2, which took them for a video and walked its
    // crafted boxes for seconds. exiv2 now reads only files of the type we opened.
    const QByteArray input = QByteArray::fromBase64(
        "PHN2Z2Z0eXAMChAODQ4SERMYKBoDAQEBAQEBAQH//wEAAAECAwQFAicICQoL/8QAtREAEQACAQIEBAMEICAgaGVpY/r6+vr6+vr/"
        "////////EgEAAAAAAAAA+vr6evr6+vr6+vr6+vr6+g4MChAODQ4SERMYKBoDAQEBAQEBAQEBAIgHAAECAwQFBgcICQoL/8QAtREA"
        "EQACAQIEBAMEICD/2P/gABBKRklGAAEBAQBgAGAAAP/iAdtJQ0NfUFJNRklMRQABAQAAAcsAAAAAAkAAAG1udHUtaW50cmEtZGVw"
        "dGgAAAAAAAAAAAJAAABtbnRyUkdCIFhZWiAAAAAAAAAAAAAAAABhY3NwAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAQAA9tYA"
        "AQAAAADTLVF0BgQAAAAAAAAAAAAAACBkZXNjAAABbAAAAF9YWVogAAAAAAAAb58AADj0AAADkVhZWiAAAAAAAABilgAAt4cAABjc"
        "WFlaIAAAAAAAACShAAAPhQAAttNYWUEAcGFyYQAAAAAAAwAAAAJmZgAA8qcAAA1ZAAAT0AAACltkZXNjAAAAAAAAAAVzUkdCAAAA"
        "AAAAAAAAAAAAACAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgIFlSZXNvbHV0aSAgICAgICAgICAgICAgICAg"
        "ICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAg"
        "ICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgIHIAAAAAAAAAICAgICAgICAgICAgICAAAAAAAAAAAAAA"
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAP/tADVQaG90b3Nob3AgMy4wADhCSU0EBAAAByAAAAAWHAJaAAZCZXJsaW4cAngAAAAAAAAA"
        "AAAAAAAAAAAAAAAAAAAAAAUAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABAABAncAAQIDEQQFITEGEkFRB2FxEyIygQgUQpGh"
        "scEJIzNS8BVictEKFiQ04SXxFxgZGiYnKCkqNTY3ODmVlZWVzGisfaiumgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAACsfaiuSWL1Po6WO93c//9k=");
    const auto source = VQImageSource::createWithData(input);
    if (source) {
        EXPECT_TRUE(source->properties().metadataKeys().isEmpty());
    }
}

TEST(FuzzRegression, ArchivesWithZeroCharactersInKeysAndStringsAreReadAndCopied)
{
    // fuzz_unarchiver: libplist stops the program (a failed assertion) when a dictionary key
    // or string holding a zero character is read back, and writes past the end of a copy of
    // one. An archive whose object has such a key and such a string is read, and its graph
    // copied into another archive, as kept Mac data is.
    plist_t object = plist_new_dict();
    plist_dict_set_item(object, "\xC3\xA9_\xC3\xA9", plist_new_string("\xC3\xA9-\xC3\xA9")); // written as UTF-16
    plist_dict_set_item(object, "$class", plist_new_uid(2));
    plist_t classDict = plist_new_dict();
    plist_dict_set_item(classDict, "$classname", plist_new_string("NSObject"));
    plist_t classes = plist_new_array();
    plist_array_append_item(classes, plist_new_string("NSObject"));
    plist_dict_set_item(classDict, "$classes", classes);
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_array_append_item(objects, object);
    plist_array_append_item(objects, classDict);
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root, "$version", plist_new_uint(100000));
    plist_dict_set_item(root, "$top", top);
    plist_dict_set_item(root, "$objects", objects);
    char *binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    plist_free(root);
    QByteArray bytes(binary, qsizetype(length));
    free(binary);
    // "é_é" and "é-é" in UTF-16: the middle characters become zeros.
    for (const char middle : {'_', '-'}) {
        const qsizetype at = bytes.indexOf(QByteArray("\x00\xE9\x00", 3) + middle + QByteArray("\x00\xE9", 2));
        ASSERT_GE(at, 0);
        bytes[at + 3] = '\0';
    }

    QString error;
    (void)VQKeyedUnarchiver::unarchivedObject(bytes, {QStringLiteral("NSObject")}, &error);
    void *copy = plist_new_array();
    plist_array_append_item(static_cast<plist_t>(copy), plist_new_string("$null"));
    EXPECT_GT(VQKeyedArchiver::appendObjectGraph(copy, bytes), 0u);
    EXPECT_FALSE(VQKeyedArchiver::archivedDataWithObjects(copy, 1).isEmpty());
}
