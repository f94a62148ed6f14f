#include "VQExtensionWindow.h"

#include "editor/VQEditorView.h"
#include "controls/VQPopUpButtonCell.h"
#include "controls/VQStyleKit.h"
#include "pipeline/VQPresetChoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

VQExtensionWindow::VQExtensionWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Watermark with Quillon"));
    setWindowIcon(VQStyleKit::applicationIcon());
    resize(720, 560);
    auto *layout = new QVBoxLayout(this);
    m_canvas = new VQEditorView(this);
    m_canvas->setMinimumSize(320, 240);
    layout->addWidget(m_canvas, 1);
    // What the person should know about the preset shown: the name asked for was not found,
    // or the preset draws nothing.
    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    m_notice->setAccessibleName(tr("Notice"));
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette palette = m_notice->palette();
    palette.setColor(QPalette::WindowText, VQStyleKit::presetVCPrimaryTextColor());
    m_notice->setPalette(palette);
    m_notice->hide();
    layout->addWidget(m_notice);
    auto *row = new QHBoxLayout;
    m_popUp = new QComboBox(this);
    m_popUp->setAccessibleName(tr("Preset"));
    m_popUp->setToolTip(tr("The preset to watermark the image with"));
    m_popUp->setMinimumWidth(200);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_watermark = new QPushButton(tr("Watermark"), this);
    m_watermark->setDefault(true);
    m_watermark->setAutoDefault(true);
    row->addWidget(m_popUp);
    row->addStretch(1);
    row->addWidget(m_cancel);
    row->addWidget(m_watermark);
    layout->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_watermark, &QPushButton::clicked, this, &VQExtensionWindow::watermarkPressed);
    connect(m_popUp, &QComboBox::currentIndexChanged, this, &VQExtensionWindow::showPreset);
}

VQExtensionWindow::~VQExtensionWindow() = default;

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

std::optional<qsizetype> VQExtensionWindow::choosePreset(const std::shared_ptr<VQImageSource> &source,
                                                         const QList<VQPresetPtr> &presets, qsizetype preselected,
                                                         const QStringList &warnings, const Deliver &deliver)
{
    m_source = source;
    m_presets = presets;
    m_warnings = warnings;
    m_deliver = deliver;
    m_delivered = false;
    {
        const QSignalBlocker blocker(m_popUp);
        m_popUp->clear();
        m_popUp->addItems(presetTitles(presets));
        m_popUp->setCurrentIndex(int(std::clamp<qsizetype>(preselected, 0, presets.size() - 1)));
    }
    m_preselected = m_popUp->currentIndex();
    showPreset(m_popUp->currentIndex());
    m_watermark->setEnabled(true);
    m_watermark->setFocus();
    // The whole window fits the screen, buttons included, at any scale.
    if (const QScreen *screen = this->screen())
        resize(size().boundedTo(screen->availableGeometry().size() * 0.9));
    // The program's one window: its answer ends the run.
    const int answer = exec();
    m_deliver = nullptr;
    if (answer != QDialog::Accepted || !m_delivered)
        return std::nullopt;
    return m_popUp->currentIndex();
}

void VQExtensionWindow::watermarkPressed()
{
    if (!m_deliver || m_delivered)
        return;
    const QString error = m_deliver(m_popUp->currentIndex());
    if (error.isEmpty()) {
        m_delivered = true;
        accept();
        return;
    }
    // Nothing was written: say why, and end the run when the person has read it.
    m_watermark->setEnabled(false);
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
    // The preset first: the canvas's size comes through it.
    m_canvas->setPreset(m_presets.at(index));
    m_canvas->setSource(m_source);
    m_canvas->update();
    // What was said about the preset asked for holds while that choice is shown.
    QStringList lines = index == m_preselected ? m_warnings : QStringList();
    if (const QString empty = VQPresetChoice::emptyPresetWarning(m_presets.at(index)); !empty.isEmpty())
        lines << empty;
    for (QString &line : lines)
        line = line.left(1).toUpper() + line.mid(1) + QLatin1Char('.');
    m_notice->setText(lines.join(QLatin1Char('\n')));
    m_notice->setVisible(!lines.isEmpty());
}

void VQExtensionWindow::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), VQStyleKit::windowBackgroundColorDark());
}
