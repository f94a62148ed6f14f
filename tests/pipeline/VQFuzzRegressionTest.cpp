// Inputs the fuzz targets in fuzz/ found, kept as tests with the input that showed the fault.

#include "VQFilenamePattern.h"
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
