/*
 * Drives the progress sheet through saving, an optional quit question and the outcome. beginSheet
 * builds the controller, hands its relay to the manager as delegate and starts the batch; the
 * manager's calls reach setFileName and setProgress through the relay, and its end callback
 * reaches showOutcomes. Three flags steer the flow: m_finished marks that the outcomes came,
 * m_quitWhenDone that quitting was chosen, m_quitAfterClose that closing the outcome sheet quits.
 * closeSheet ends the sheet and emits closed, which together with the end callback gates the
 * caller's completion.
 */
#include "VQSaveProgressController.h"

#include "VQDesktop.h"
#include "VQSheet.h"
#include "controls/VQStyleKit.h"
#include "ui_VQSaveProgressController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// The save manager's delegate, handed out as a shared pointer while the sheet is a widget.
class ProgressRelay : public VQSaveProgressDelegate
{
public:
    explicit ProgressRelay(VQSaveProgressController *sheet) : m_sheet(sheet) {}
    void saveManagerDidStartFile(const QString &displayName) override
    {
        if (m_sheet)
            m_sheet->setFileName(displayName);
    }
    void saveManagerDidUpdateProgress(qint64 completed, qint64 total) override
    {
        if (m_sheet)
            m_sheet->setProgress(completed, total);
    }

private:
    // QPointer turns null when the controller is destroyed, so progress from a manager still
    // holding the relay is dropped.
    QPointer<VQSaveProgressController> m_sheet;
};

} // namespace

VQSaveProgressController::VQSaveProgressController(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::VQSaveProgressController>())
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQStyleKit::presetVCBackgroundColor());
    palette.setColor(QPalette::WindowText, VQStyleKit::presetVCPrimaryTextColor());
    setPalette(palette);
    setAutoFillBackground(true);

    m_ui->setupUi(this);
    m_fileLabel = m_ui->progressFileLabel;
    m_countLabel = m_ui->progressCountLabel;
    m_bar = m_ui->progressIndicator;
    m_cancel = m_ui->cancelButton;
    m_failures = m_ui->failureList;
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Highlight, VQStyleKit::highlightControlColor());
    m_bar->setPalette(barPalette);

    // Made once and kept, so delegate() hands out the same shared relay every time.
    m_delegate = std::make_shared<ProgressRelay>(this);
    connect(m_ui->showInFolderButton, &QPushButton::clicked, this,
            [this] { VQDesktop::current().showInFolder(m_written); });
    connect(m_ui->keepWorkingButton, &QPushButton::clicked, this, &VQSaveProgressController::endQuestion);
    // The label is set after endQuestion, and setFileName leaves it alone from now on because
    // m_quitWhenDone is set.
    connect(m_ui->finishAndQuitButton, &QPushButton::clicked, this, [this] {
        m_quitWhenDone = true;
        endQuestion();
        m_fileLabel->setText(tr("Quillon quits when the images are saved"));
    });
    // Cancel is disabled so the sheet cannot be closed early; it waits for showOutcomes, where
    // m_quitWhenDone leads to the quit.
    connect(m_ui->stopAndQuitButton, &QPushButton::clicked, this, [this] {
        m_quitWhenDone = true;
        endQuestion();
        m_cancel->setEnabled(false);
        m_fileLabel->setText(tr("Stopping: the images being written are finished first"));
        emit cancelRequested(); // the batch ends once those are written; then the quit
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // After the outcome this button reads Close or Quit; it closes, and quits only when
        // quitting was chosen before the batch ended.
        if (m_finished) {
            closeSheet();
            if (m_quitAfterClose)
                emit quitRequested();
            return;
        }
        // The stop request goes out before the sheet closes, so the manager hears it even though
        // the sheet is going away.
        emit cancelRequested();
        closeSheet();
    });
    // Starts at 0 of 0 with an empty bar; beginSheet then sets the real total.
    setProgress(0, 0);
}

VQSaveProgressController::~VQSaveProgressController() = default;

void VQSaveProgressController::setFileName(const QString &displayName)
{
    if (m_quitWhenDone)
        return; // the label says the window quits when done
    m_fileLabel->setText(tr("Saving %1").arg(displayName));
}

QPushButton *VQSaveProgressController::showInFolderButton() const { return m_ui->showInFolderButton; }
QPushButton *VQSaveProgressController::finishAndQuitButton() const { return m_ui->finishAndQuitButton; }
QPushButton *VQSaveProgressController::stopAndQuitButton() const { return m_ui->stopAndQuitButton; }
QPushButton *VQSaveProgressController::keepWorkingButton() const { return m_ui->keepWorkingButton; }
bool VQSaveProgressController::isAskingToQuit() const { return !m_ui->quitQuestion->isHidden(); }

void VQSaveProgressController::askToQuit()
{
    // Asks at most once, only while saving, and not after quitting has been chosen.
    if (m_finished || m_quitWhenDone || isAskingToQuit())
        return;
    m_ui->quitLabel->setText(tr("The save is not finished: %1 of %2 images are written. Quit anyway?")
                                 .arg(m_completed)
                                 .arg(m_total));
    m_ui->quitQuestion->show();
    m_cancel->hide();
    // While the question shows, Finish and Quit is the default and Keep Working takes Escape;
    // endQuestion hands Escape back to Cancel.
    VQSheet::makeDefaultButton(m_ui->finishAndQuitButton);
    if (m_sheet)
        m_sheet->setEscapeButton(m_ui->keepWorkingButton);
    m_ui->finishAndQuitButton->setFocus(Qt::OtherFocusReason);
}

void VQSaveProgressController::endQuestion()
{
    m_ui->quitQuestion->hide();
    m_cancel->show();
    if (m_sheet)
        m_sheet->setEscapeButton(m_cancel);
    // Cancel is disabled after stop and quit, so focus is then left where it is.
    if (m_cancel->isEnabled())
        m_cancel->setFocus(Qt::OtherFocusReason);
}

void VQSaveProgressController::setProgress(qint64 completed, qint64 total)
{
    m_completed = completed;
    m_total = total;
    // A total of 0 gives fraction 0, so nothing is divided by zero.
    const double fraction = total > 0 ? double(completed) / double(total) : 0.0;
    // The count shown is total times fraction, rounded: 3 of 10 gives 0.3 and shows 3 of 10.
    m_countLabel->setText(tr("%1 of %2").arg(QString::number(double(total) * fraction, 'f', 0)).arg(total));
    // The bar counts in thousandths, rounded to nearest: 3 of 10 gives 300.
    m_bar->setValue(int(fraction * 1000 + 0.5));
}

void VQSaveProgressController::showOutcomes(const QList<VQSaveOutcome> &outcomes)
{
    m_finished = true;
    if (isAskingToQuit()) {
        // The batch ended before an answer: finishing first is done, so the quit goes on.
        m_quitWhenDone = true;
        endQuestion();
    }
    QStringList lines;
    for (const VQSaveOutcome &outcome : outcomes) {
        // Written and cancelled images are left out, so only failures are listed.
        if (outcome.written() || outcome.status == VQSaveOutcome::Cancelled)
            continue;
        // The name falls back from the outcome's source to the path recorded at begin for its
        // index, then to a 1-based label: index 4 gives Image 5.
        const QString name = !outcome.source.isEmpty()
            ? outcome.source
            : m_sourcePaths.value(outcome.index, tr("Image %1").arg(outcome.index + 1));
        lines << tr("%1: %2").arg(QDir::toNativeSeparators(name),
                                  outcome.reason.isEmpty() ? tr("not written") : outcome.reason);
    }
    m_written.clear();
    for (const VQSaveOutcome &outcome : outcomes)
        if (outcome.written())
            m_written << outcome.destination;
    const qsizetype written = m_written.size();
    const QString summary = tr("%1 of %2 saved").arg(written).arg(outcomes.size());
    // Notifies only when the window is not active; the body is the folder of the first written
    // file when nothing failed, else a count of failures.
    if (QWidget *window = this->window(); window && !window->isActiveWindow()) {
        const QString folder = m_written.isEmpty() ? QString() : QFileInfo(m_written.first()).absolutePath();
        VQDesktop::current().notify(summary, lines.isEmpty()
                                                 ? QDir::toNativeSeparators(folder)
                                                 : (lines.size() == 1 ? tr("1 image could not be saved")
                                                                     : tr("%1 images could not be saved").arg(lines.size())));
    }
    // Asked to quit and all went well: nothing is left to read.
    if (!m_sheet || m_sheet->isEnding() || (m_quitWhenDone && lines.isEmpty())) {
        // Also closes when the sheet is gone or already ending, since nothing is left to show the
        // outcome on.
        closeSheet();
        if (m_quitWhenDone)
            emit quitRequested();
        return;
    }
    // The sheet stays with the outcome; closing it quits when asked to.
    m_quitAfterClose = m_quitWhenDone;
    // Re-enabled because stop and quit may have disabled it.
    m_cancel->setEnabled(true);
    m_fileLabel->setText(lines.isEmpty() ? summary : tr("%1; these were not:").arg(summary));
    if (!lines.isEmpty()) {
        m_failures->setPlainText(lines.join(QLatin1Char('\n')));
        m_failures->show();
    }
    m_ui->showInFolderButton->setVisible(written > 0);
    m_cancel->setText(m_quitAfterClose ? tr("Quit") : tr("Close"));
    VQSheet::makeDefaultButton(m_cancel);
    m_cancel->setFocus();
}

void VQSaveProgressController::closeSheet()
{
    if (m_sheet && !m_sheet->isEnding())
        m_sheet->end();
    emit closed();
}

VQSaveProgressController *VQSaveProgressController::beginSheet(const std::shared_ptr<VQSaveManager> &manager,
                                                               const QList<qsizetype> &indexes, QWidget *host,
                                                               std::function<void()> completion,
                                                               const QStringList &sourcePaths)
{
    auto *controller = new VQSaveProgressController;
    // Paths pair with indexes by position; extra entries in either list are ignored.
    for (qsizetype i = 0; i < indexes.size() && i < sourcePaths.size(); ++i)
        controller->m_sourcePaths.insert(indexes[i], sourcePaths[i]);
    controller->setProgress(0, indexes.size());
    manager->setDelegate(controller->delegate());
    controller->m_sheet = VQSheet::beginSheet(controller, host);
    controller->m_sheet->setEscapeButton(controller->m_cancel); // Cancel while saving, Close after
    connect(controller, &VQSaveProgressController::cancelRequested, controller,
            [weak = std::weak_ptr<VQSaveManager>(manager)] {
                if (const auto batch = weak.lock())
                    batch->cancelProgress(); // heard even before the batch's worker has begun
            });

    // The completion runs once: when the batch has ended and the sheet is gone.
    struct State {
        bool batchEnded = false;
        bool sheetClosed = false;
        bool called = false;
        std::function<void()> completion;
    };
    // Shared by both callbacks: completion needs both batchEnded and sheetClosed, and called keeps
    // it to one run even if closed comes again.
    auto state = std::make_shared<State>();
    state->completion = std::move(completion);
    auto finish = [state] {
        if (state->batchEnded && state->sheetClosed && !state->called) {
            state->called = true;
            if (state->completion)
                state->completion();
        }
    };
    connect(controller, &VQSaveProgressController::closed, controller, [state, finish] {
        state->sheetClosed = true;
        finish();
    });
    QPointer<VQSaveProgressController> guard(controller);
    // showOutcomes may close the sheet itself, setting sheetClosed through closed before finish
    // runs; with the controller gone, no sheet is left, so it counts as closed.
    manager->beginSaving(indexes, [guard, state, finish](const QList<VQSaveOutcome> &outcomes) {
        state->batchEnded = true;
        if (guard)
            guard->showOutcomes(outcomes);
        else
            state->sheetClosed = true;
        finish();
    });
    return controller;
}
