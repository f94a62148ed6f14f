#pragma once

// The part of the save sheet that builds the output file-name pattern: a row of tokens to
// drag from, the pattern field they are dragged into, and an example of the resulting
// name that follows every change at once. Right-clicking "increment" or "date" in the row
// offers "Configure", which opens a small popup for the number of digits or the date style.
//
// A fresh accessory starts from the pattern "filename", 3 digits, date style 0.
//
// Threads: main thread only.

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class VQDatePopoverView;
class VQFilenamePattern;
class VQIncrementPopoverView;
class VQTokenField;

namespace Ui {
class VQSaveAccessory;
}

class VQSaveAccessory : public QWidget
{
    Q_OBJECT

public:
    explicit VQSaveAccessory(QWidget *parent = nullptr);
    ~VQSaveAccessory() override;

    // The pattern being built; its tokens are read from the pattern field each time.
    std::shared_ptr<VQFilenamePattern> pattern() const { return m_pattern; }

    QString exampleFileName() const { return m_exampleFileName; }
    void setExampleFileName(const QString &name);

    VQTokenField *optionsTokenField() const { return m_optionsField; }
    VQTokenField *filenameTokenField() const { return m_filenameField; }
    QLabel *exampleFilenameTextField() const { return m_example; }
    VQIncrementPopoverView *incrementPopoverView() const { return m_incrementView; }
    VQDatePopoverView *datePopoverView() const { return m_dateView; }
    QWidget *incrementPopover() const { return m_incrementPopover; }
    QWidget *datePopover() const { return m_datePopover; }

    // Whether a token of a field has a menu: only "increment" and "date" of the options row.
    bool hasMenuForToken(const VQTokenField *field, const QString &token) const;
    // The menu for a token ("Configure"), or null; the caller owns it.
    QMenu *menuForToken(const VQTokenField *field, const QString &token, const QPoint &globalPosition);

    void configureIncrementToken();
    void configureDateToken();
    void incrementDidChange();
    void dateStyleDidChange();
    void updateExampleFilename();

private:
    QWidget *makePopover(QWidget *content);
    void showPopover(QWidget *popover);

    std::unique_ptr<Ui::VQSaveAccessory> m_ui; // the form: VQSaveAccessory.ui
    std::shared_ptr<VQFilenamePattern> m_pattern;
    QString m_exampleFileName;
    VQTokenField *m_optionsField = nullptr;
    VQTokenField *m_filenameField = nullptr;
    QLabel *m_example = nullptr;
    QPointer<QWidget> m_incrementPopover;
    QPointer<QWidget> m_datePopover;
    VQIncrementPopoverView *m_incrementView = nullptr;
    VQDatePopoverView *m_dateView = nullptr;
    QPoint m_popoverPoint; // where the next popup points, global pixels
};
