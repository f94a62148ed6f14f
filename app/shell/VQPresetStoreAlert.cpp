/*
 * Builds the panel shown when the presets file cannot be read, either at start or after another
 * program rewrote it. The panel puts together a title, a message naming the file, a plain reason
 * drawn from the raw error text, and what each choice will do. The two buttons only emit
 * keepWorkingChosen or quitChosen; acting on them is left to the receiver. If moving the file
 * aside then fails, showFailure adds the error to the panel. A collapsible details box shows the
 * raw reason.
 */
#include "VQPresetStoreAlert.h"

#include "pipeline/VQPresetManager.h"
#include "ui_VQPresetStoreAlert.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>

VQPresetStoreAlert::VQPresetStoreAlert(Kind kind, const QString &path, const QString &reason, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::VQPresetStoreAlert>()), m_kind(kind)
{
    m_ui->setupUi(this);
    QFont title = m_ui->titleLabel->font();
    title.setBold(true);
    // Bold, and 15% larger than the form's font.
    title.setPointSizeF(title.pointSizeF() * 1.15);
    m_ui->titleLabel->setFont(title);

    // Shown with the platform's separators, as the user sees paths in the file manager.
    const QString shown = QDir::toNativeSeparators(path);
    // The aside name comes from VQPresetManager::asidePath for today's date. Only its file name is
    // shown, since the text says it stays in the same folder.
    const QString aside = QFileInfo(VQPresetManager::asidePath(path, QDate::currentDate())).fileName();
    // The two kinds share a layout and differ only in wording. At start there are no in-memory
    // presets to keep, so Keep Working starts fresh. After an outside change it saves this
    // window's presets instead.
    if (kind == Kind::UnreadableAtStart) {
        m_ui->titleLabel->setText(tr("Quillon cannot read your presets"));
        m_ui->messageLabel->setText(tr("The file that keeps your presets cannot be read:\n%1\n\n%2 "
                                       "Nothing has been changed or deleted.")
                                        .arg(shown, explanation(reason)));
        m_ui->nextLabel->setText(tr("Keep Working moves the file aside as \u201C%1\u201D, in the same folder, "
                                    "and starts with a new Default preset. The pictures of its watermarks stay "
                                    "where they are. Quit leaves everything as it is.")
                                     .arg(aside));
        m_ui->keepWorkingButton->setText(tr("Keep Working with New Presets"));
    } else {
        m_ui->titleLabel->setText(tr("Your presets file was changed and cannot be read"));
        m_ui->messageLabel->setText(tr("Another program wrote the file that keeps your presets, and Quillon "
                                       "cannot read it now:\n%1\n\n%2 The presets in this window are as they "
                                       "were, and nothing has been saved over the file.")
                                        .arg(shown, explanation(reason)));
        m_ui->nextLabel->setText(tr("Keep Working moves that file aside as \u201C%1\u201D, in the same folder, "
                                    "and saves the presets of this window. Quit leaves the file as it is; "
                                    "changes made in this window since it was last saved are then lost.")
                                     .arg(aside));
        m_ui->keepWorkingButton->setText(tr("Keep Working"));
    }
    // The raw reason goes unchanged into the details; an empty reason gets a stock sentence in its
    // place.
    m_ui->detailsText->setPlainText(reason.isEmpty() ? tr("No further reason was given.") : reason);
    QPalette error = m_ui->errorLabel->palette();
    // The error line takes the alert's own BrightText colour so it stands out from the other
    // labels.
    error.setColor(QPalette::WindowText, palette().color(QPalette::BrightText));
    m_ui->errorLabel->setPalette(error);

    // Toggling flips the arrow, shows or hides the raw text, and resizes the panel to fit.
    connect(m_ui->detailsButton, &QToolButton::toggled, this, [this](bool open) {
        m_ui->detailsButton->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_ui->detailsText->setVisible(open);
        adjustSize();
    });
    connect(m_ui->keepWorkingButton, &QPushButton::clicked, this, &VQPresetStoreAlert::keepWorkingChosen);
    connect(m_ui->quitButton, &QPushButton::clicked, this, &VQPresetStoreAlert::quitChosen);
    // Focusing the panel lands on Keep Working, so a bare Enter chooses it.
    setFocusProxy(m_ui->keepWorkingButton);
}

VQPresetStoreAlert::~VQPresetStoreAlert() = default;

// Width is fixed at the minimum width. Height comes from the layout's height-for-width so wrapped
// labels get all their lines, falling back to the default hint.
QSize VQPresetStoreAlert::sizeHint() const
{
    const int w = minimumWidth();
    return QSize(w, layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w)
                                                             : QWidget::sizeHint().height());
}

// Matches lowercase keywords in order, and the first match wins. For example, "Permission denied"
// gives the not-allowed sentence, and "offset out of range" gives the cut-short one. A reason
// naming both "magic" and "class" gets the not-a-presets-file sentence, because that check comes
// first. An empty or unmatched reason gets "damaged".
QString VQPresetStoreAlert::explanation(const QString &reason)
{
    const QString r = reason.toLower();
    if (r.contains(QLatin1String("permission")))
        return tr("Quillon is not allowed to read it.");
    if (r.contains(QLatin1String("short")) || r.contains(QLatin1String("trailer"))
        || r.contains(QLatin1String("truncat")) || r.contains(QLatin1String("past the end"))
        || r.contains(QLatin1String("out of range")) || r.contains(QLatin1String("offset")))
        return tr("It looks cut short, as a crash or a full disk can leave a file while it is written.");
    if (r.contains(QLatin1String("not a binary property list")) || r.contains(QLatin1String("magic"))
        || r.contains(QLatin1String("cannot be parsed")) || r.contains(QLatin1String("not a keyed archive"))
        || r.contains(QLatin1String("$archiver")))
        return tr("It is not a presets file: another program may have written over it.");
    if (r.contains(QLatin1String("other than a list")) || r.contains(QLatin1String("holds nothing")))
        return tr("It holds something other than a list of presets.");
    if (r.contains(QLatin1String("class")))
        return tr("It holds kinds of content this version of Quillon does not know, perhaps from a newer "
                  "version.");
    return tr("Its content is damaged.");
}

void VQPresetStoreAlert::keyPressEvent(QKeyEvent *event)
{
    // Enter presses whichever push button inside the panel has focus, else Keep Working. The event
    // is accepted so it goes no further up.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && isAncestorOf(button))
            button->click();
        else
            m_ui->keepWorkingButton->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VQPresetStoreAlert::showFailure(const QString &error)
{
    // Reports the failed move under the message and grows the panel to show it; the choice buttons
    // stay as they were.
    m_ui->errorLabel->setText(tr("The file could not be moved aside (%1). Nothing was changed.").arg(error));
    m_ui->errorLabel->show();
    adjustSize();
}

// Accessors for the form's widgets, for tests and callers that check the text shown.
QLabel *VQPresetStoreAlert::titleLabel() const { return m_ui->titleLabel; }
QLabel *VQPresetStoreAlert::messageLabel() const { return m_ui->messageLabel; }
QLabel *VQPresetStoreAlert::nextLabel() const { return m_ui->nextLabel; }
QLabel *VQPresetStoreAlert::errorLabel() const { return m_ui->errorLabel; }
QToolButton *VQPresetStoreAlert::detailsButton() const { return m_ui->detailsButton; }
QPlainTextEdit *VQPresetStoreAlert::detailsText() const { return m_ui->detailsText; }
QPushButton *VQPresetStoreAlert::keepWorkingButton() const { return m_ui->keepWorkingButton; }
QPushButton *VQPresetStoreAlert::quitButton() const { return m_ui->quitButton; }
