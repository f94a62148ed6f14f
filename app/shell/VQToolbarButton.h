#pragma once

// A button of the title bar's toolbar: the kit's glyph (drawn dark, for a light plate) on a
// rounded, lightly graded plate, 43 × 22 pixels. Without a glyph it shows its caption.
//
// Threads: main thread only.

#include <QToolButton>

class VQToolbarButton : public QToolButton
{
    Q_OBJECT

public:
    explicit VQToolbarButton(const QIcon &glyph, const QString &caption, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
