// quillon: the desktop application. The window and the command words arrive in later steps.
#include <QApplication>
#include <QLabel>

#include "VQWatermark.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QLabel label(QStringLiteral("Quillon is coming soon."));
    label.setMinimumSize(320, 120);
    label.setAlignment(Qt::AlignCenter);
    label.show();
    return app.exec();
}
