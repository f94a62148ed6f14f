#include "VQExtensionWindow.h"
#include "ui_VQExtensionWindow.h"

#include "editor/VQEditorView.h"
#include "controls/VQStyleKit.h"
#include "pipeline/VQPresetChoice.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <utility>

VQExtensionWindow::VQExtensionWindow(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::VQExtensionWindow>())
{
    m_ui->setupUi(this);
    setWindowIcon(VQStyleKit::applicationIcon());
    // The window is a shade darker than the controls, so the pop-up's and the buttons' panels
    // stand out from it; the notice is in the kit's text colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQStyleKit::windowBackgroundColorDark());
    setPalette(palette);
    QPalette noticePalette = m_ui->notice->palette();
    noticePalette.setColor(QPalette::WindowText, VQStyleKit::presetVCPrimaryTextColor());
    m_ui->notice->setPalette(noticePalette);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->watermarkButton, &QPushButton::clicked, this, &VQExtensionWindow::watermarkPressed);
    connect(m_ui->presetPopUp, &QComboBox::currentIndexChanged, this, &VQExtensionWindow::showPreset);
    connect(this, &QDialog::finished, this, &VQExtensionWindow::answer);
}

VQExtensionWindow::~VQExtensionWindow()
{
    // A window closed by its destruction has nobody left to answer.
    m_finish = nullptr;
    m_deliver = nullptr;
}

QComboBox *VQExtensionWindow::presetPopUp() const { return m_ui->presetPopUp; }
QPushButton *VQExtensionWindow::watermarkButton() const { return m_ui->watermarkButton; }
QPushButton *VQExtensionWindow::cancelButton() const { return m_ui->cancelButton; }
VQEditorView *VQExtensionWindow::editorView() const { return m_ui->canvas; }
QLabel *VQExtensionWindow::notice() const { return m_ui->notice; }

QStringList VQExtensionWindow::presetTitles(const QList<VQPresetPtr> &presets)
{
    QHash<QString, int> total, seen;
    for (const VQPresetPtr &preset : presets)
        ++total[preset->name()];
    QStringList titles;
    for (const VQPresetPtr &preset : presets) {
        const QString name = preset->name();
        titles << (total.value(name) > 1 ? QStringLiteral("%1 (%2)").arg(name).arg(++seen[name]) : name);
    }
    return titles;
}

void VQExtensionWindow::choosePreset(const std::shared_ptr<VQImageSource> &source, const QList<VQPresetPtr> &presets,
                                     qsizetype preselected, const QStringList &warnings, const Deliver &deliver,
                                     const Finish &finish)
{
    m_source = source;
    m_presets = presets;
    m_warnings = warnings;
    m_deliver = deliver;
    m_finish = finish;
    m_delivered = false;
    QComboBox *popUp = m_ui->presetPopUp;
    {
        const QSignalBlocker blocker(popUp);
        popUp->clear();
        popUp->addItems(presetTitles(presets));
        popUp->setCurrentIndex(int(std::clamp<qsizetype>(preselected, 0, presets.size() - 1)));
    }
    m_preselected = popUp->currentIndex();
    showPreset(popUp->currentIndex());
    m_ui->watermarkButton->setEnabled(true);
    m_ui->watermarkButton->setFocus();
    // The whole window fits the screen, buttons included, at any scale.
    if (const QScreen *screen = this->screen())
        resize(size().boundedTo(screen->availableGeometry().size() * 0.9));
    open();
}

void VQExtensionWindow::answer(int result)
{
    // Taken first: whatever the answer sets off (the end of the run) may come back here.
    const Finish finish = std::exchange(m_finish, nullptr);
    m_deliver = nullptr;
    if (!finish)
        return;
    if (result == QDialog::Accepted && m_delivered)
        finish(m_ui->presetPopUp->currentIndex());
    else
        finish(std::nullopt);
}

void VQExtensionWindow::watermarkPressed()
{
    if (!m_deliver || m_delivered)
        return;
    const QString error = m_deliver(m_ui->presetPopUp->currentIndex());
    if (error.isEmpty()) {
        m_delivered = true;
        accept();
        return;
    }
    // Nothing was written: say why, and end the run when the person has read it.
    m_ui->watermarkButton->setEnabled(false);
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Nothing was written"), error, QMessageBox::Close, this);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAccessibleName(tr("Nothing was written"));
    connect(box, &QMessageBox::finished, this, &QDialog::reject);
    m_errorBox = box;
    box->open();
}

void VQExtensionWindow::showPreset(int index)
{
    if (index < 0 || index >= m_presets.size())
        return;
    VQEditorView *canvas = m_ui->canvas;
    // The preset first: the canvas's size comes through it.
    canvas->setPreset(m_presets.at(index));
    canvas->setSource(m_source);
    canvas->update();
    // What was said about the preset asked for holds while that choice is shown.
    QStringList lines = index == m_preselected ? m_warnings : QStringList();
    if (const QString empty = VQPresetChoice::emptyPresetWarning(m_presets.at(index)); !empty.isEmpty())
        lines << empty;
    for (QString &line : lines)
        line = line.left(1).toUpper() + line.mid(1) + QLatin1Char('.');
    m_ui->notice->setText(lines.join(QLatin1Char('\n')));
    m_ui->notice->setVisible(!lines.isEmpty());
}
