#pragma once

// `quillon watermark PATH... --to DIR`: watermarks files and folders of images with a
// stored preset into a folder, reporting every image that was not written.

#include <QCoreApplication>
#include <QStringList>

class VQWatermarkCommand
{
    Q_DECLARE_TR_FUNCTIONS(VQWatermarkCommand)

public:
    static int run(const QStringList &arguments);
    static QString usage();
};
