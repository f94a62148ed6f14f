#pragma once

// One row of the watermark list: the settings of one watermark. A title strip (disclosure,
// title, visibility) is always shown; below it the controls of the watermark's kind show
// while the row is expanded, that is while the watermark is the one being edited.
//
// The kinds' forms name their controls; the shared ones (alphaSlider, rotationSlider,
// shadowSlider, colorWell) are looked up by name, and a kind without one simply lacks it.
// Every edit goes straight into the watermark and posts "watermark-configuration-changed";
// most also mark the watermark for saving. Sliders announce the start and end of a drag
// (editBegan/editEnded), so that one drag is one undoable step.
//
// Threads: main thread only.

#include "model/VQWatermark.h"

#include <QWidget>

#include <functional>

class QAbstractSlider;
class QToolButton;
class VQColorWell;
class VQTextLabelCell;

class VQWatermarkSettingsView : public QWidget
{
    Q_OBJECT

public:
    ~VQWatermarkSettingsView() override;

    VQWatermarkPtr watermark() const { return m_watermark; }
    // Loads the controls from a watermark; the same watermark again (by uuid) changes nothing.
    void setWatermark(const VQWatermarkPtr &watermark);

    // Height of the row: its kind's expanded height while the watermark is being edited,
    // else the title strip's.
    static int rowHeightForWatermark(const VQWatermark *watermark);
    static constexpr int kCollapsedHeight = 38;

    // Shows the expanded or collapsed state of the watermark (title highlight, disclosure
    // and whether the kind's controls show).
    void updateExpansion();

    QToolButton *disclosureButton() const { return m_disclosure; }
    QToolButton *visibilityButton() const { return m_visibility; }
    VQTextLabelCell *titleLabel() const { return m_title; }
    QWidget *header() const { return m_header; }
    QWidget *body() const { return m_body; }

signals:
    void editBegan();
    void editEnded();

protected:
    explicit VQWatermarkSettingsView(QWidget *parent = nullptr);
    // The kind's form goes into the body; the shared controls are then looked up in it.
    void setBody(QWidget *body);
    // The kind loads its own controls from the watermark.
    virtual void loadWatermark() {}

    // Posts "watermark-configuration-changed", and marks the watermark for saving if asked.
    void changed(bool save = true);
    // Wires a slider: its value (divided by scale) goes through write() while it moves; a
    // drag is one edit.
    void connectSlider(QAbstractSlider *slider, double scale, std::function<void(double)> write);
    // Sets a slider from a model value without writing back.
    static void loadSlider(QAbstractSlider *slider, double value, double scale);

    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void disclosureButtonPressed();

    VQWatermarkPtr m_watermark;
    QWidget *m_header = nullptr;
    QToolButton *m_disclosure = nullptr;
    VQTextLabelCell *m_title = nullptr;
    QToolButton *m_visibility = nullptr;
    QWidget *m_body = nullptr;
    QAbstractSlider *m_alphaSlider = nullptr;
    QAbstractSlider *m_rotationSlider = nullptr;
    QAbstractSlider *m_shadowSlider = nullptr;
    VQColorWell *m_colorWell = nullptr;
};
