/*
 * Shows a single band with one action button whose meaning depends on the message shown last.
 * showNotSaved and showMissingPictures each set m_kind, the texts and the button's label, then
 * show the band. A click emits tryAgainClicked or dismissed according to m_kind. The band paints
 * its own background and edges.
 */
#include "VQPresetStoreBanner.h"

#include "controls/VQStyleKit.h"
#include "ui_VQPresetStoreBanner.h"

#include <QDir>
#include <QPainter>

VQPresetStoreBanner::VQPresetStoreBanner(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::VQPresetStoreBanner>())
{
    m_ui->setupUi(this);
    QFont title = m_ui->titleLabel->font();
    title.setBold(true);
    m_ui->titleLabel->setFont(title);
    QPalette text = palette();
    text.setColor(QPalette::WindowText, VQStyleKit::presetVCPrimaryTextColor());
    m_ui->titleLabel->setPalette(text);
    m_ui->messageLabel->setPalette(text);
    // m_kind is read at click time, so the signal follows whichever show call came last.
    connect(m_ui->actionButton, &QPushButton::clicked, this, [this] {
        if (m_kind == Kind::NotSaved)
            emit tryAgainClicked();
        else
            emit dismissed();
    });
}

VQPresetStoreBanner::~VQPresetStoreBanner() = default;

void VQPresetStoreBanner::showNotSaved(const QString &path, const QString &reason)
{
    m_kind = Kind::NotSaved;
    setAccessibleName(tr("Presets not saved"));
    m_ui->titleLabel->setText(tr("Changes to your presets cannot be saved now"));
    // The system's own words, without the path the sentence names already.
    const qsizetype colon = reason.lastIndexOf(QLatin1String(": "));
    const QString why = colon >= 0 ? reason.mid(colon + 2) : reason;
    m_ui->messageLabel->setText(tr("Quillon cannot write %1: %2. Your changes stay in this window and in Undo, "
                                   "and are saved as soon as the file can be written.")
                                    .arg(QDir::toNativeSeparators(path), why));
    m_ui->messageLabel->setToolTip(reason);
    m_ui->actionButton->setText(tr("Try Again"));
    m_ui->actionButton->setAccessibleName(tr("Try again"));
    show();
}

void VQPresetStoreBanner::showMissingPictures(const QString &folder, int count)
{
    m_kind = Kind::MissingPictures;
    setAccessibleName(tr("Pictures missing"));
    // One gets its own sentence; other counts go through %n so translations can pick plural forms,
    // e.g. 3 gives "The pictures of 3 watermarks are missing".
    m_ui->titleLabel->setText(count == 1 ? tr("The picture of one watermark is missing")
                                         : tr("The pictures of %n watermarks are missing", nullptr, count));
    m_ui->messageLabel->setText(tr("Missing from %1. A watermark without its picture shows nothing until a "
                                   "picture is chosen for it again; the presets themselves are intact.")
                                    .arg(QDir::toNativeSeparators(folder)));
    m_ui->actionButton->setText(tr("Dismiss"));
    m_ui->actionButton->setAccessibleName(tr("Dismiss"));
    show();
}

QLabel *VQPresetStoreBanner::titleLabel() const { return m_ui->titleLabel; }
QLabel *VQPresetStoreBanner::messageLabel() const { return m_ui->messageLabel; }
QPushButton *VQPresetStoreBanner::actionButton() const { return m_ui->actionButton; }

void VQPresetStoreBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Three layers in this order: the whole band, a 4-pixel accent bar down the left edge, then a
    // 1-pixel line of the plain background colour along the bottom.
    painter.fillRect(rect(), VQStyleKit::presetVCBackgroundHighlightColor());
    painter.fillRect(QRect(0, 0, 4, height()), VQStyleKit::highlightControlColor());
    painter.fillRect(QRect(0, height() - 1, width(), 1), VQStyleKit::presetVCBackgroundColor());
}
