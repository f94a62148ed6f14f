#pragma once

// The title strip label of a watermark settings view: a QLabel that paints itself in the
// kit's look. Highlighted (while its watermark is being edited) it draws a rounded
// presetVCBackgroundHighlightColor plate behind the title; plain it draws no background.
// The title is plain text, left-aligned, in presetVCPrimaryTextColor (the disabled text
// colour when disabled). Everything else (buddy, accessibility, size) is QLabel's.
//
// Coordinates: widget coordinates, y down. Threads: main thread only.

#include "base/VQExport.h"

#include <QLabel>

class QUILLCORE_EXPORT VQTextLabelCell : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool highlighted READ isHighlighted WRITE setHighlighted NOTIFY highlightedChanged)

public:
    static constexpr double kCornerRadius = 2.0;
    static constexpr double kTextInset = 2.0;

    explicit VQTextLabelCell(QWidget *parent = nullptr);
    explicit VQTextLabelCell(const QString &text, QWidget *parent = nullptr);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void highlightedChanged(bool highlighted);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlighted = false;
};
