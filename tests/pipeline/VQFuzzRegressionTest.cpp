// Inputs the fuzz targets in fuzz/ found, kept as tests with the input that showed the fault.

#include "VQFilenamePattern.h"
#include "VQImageSource.h"
#include "VQUniqueFilename.h"

#include <QTemporaryDir>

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
