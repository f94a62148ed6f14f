#pragma once

// A colour well: a button that shows a colour (alpha included) and, when clicked (or
// Space pressed), opens the one shared colour dialog of the application, non-modal and
// with the alpha channel shown. While the dialog serves this well, every colour the user
// picks there arrives at once through colorChanged, so the owner follows live; Cancel
// puts back the colour the well had when the dialog opened. A later click on another
// well hands the dialog over to that one.
//
// Painting: clipped to the bounds rounded 2.0, the bounds filled with
// editorViewBackgroundColor, then the bounds inset by 1.0 filled with the colour; under a
// translucent colour a checkerboard of the editor background and a lighter kit grey
// shows through.
//
// Coordinates: widget coordinates, y down. Threads: main thread only.

#include "base/VQExport.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

class QColorDialog;

class QUILLCORE_EXPORT VQColorWell : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    static constexpr double kCornerRadius = 2.0;
    static constexpr double kFrameWidth = 1.0;
    static constexpr int kCheckerSize = 4;

    explicit VQColorWell(QWidget *parent = nullptr);
    ~VQColorWell() override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // Opens the shared dialog for this well (what a click does).
    void activate();
    // The shared dialog, or null when none is open or it was closed for good.
    static QColorDialog *sharedDialog();
    // Whether the shared dialog currently serves this well.
    bool isActive() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void release();

    QColor m_color;
    QColor m_colorWhenOpened;
};
