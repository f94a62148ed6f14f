// quillon-ext: hands one image to Quillon and gives it back watermarked. Arrives later.
#include <QCoreApplication>
#include <QTextStream>

#include "VQWatermark.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stderr) << "quillon-ext: not available yet\n";
    return 1;
}
