/*
 * Lays out the save sheet and keeps one piece of state, the chosen folder, which setFolder writes
 * into the label before rechecking the Save button. The button is enabled only while that folder
 * is an existing directory and the accessory's pattern field holds at least one token; setFolder
 * and every token change rerun that check. Save stores the folder as the last one used and emits
 * accepted with it; Cancel and Escape emit rejected.
 */
#include "VQSavePanel.h"

#include "VQDesktop.h"
#include "VQSaveAccessory.h"
#include "VQTokenField.h"
#include "VQSheet.h"
#include "VQUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

VQSavePanel::VQSavePanel(VQSaveAccessory *accessory, QWidget *parent) : QWidget(parent), m_accessory(accessory)
{
    setObjectName(QStringLiteral("VQSavePanel"));
    auto *title = new QLabel(tr("Save the watermarked images"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    m_folderLabel = new QLabel(this);
    m_folderLabel->setTextFormat(Qt::PlainText);
    m_folderLabel->setMinimumWidth(240);
    m_choose = new QPushButton(tr("Choose\u2026"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_save = new QPushButton(tr("Save"), this);
    VQSheet::makeDefaultButton(m_save);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(tr("Folder:"), this));
    folderRow->addWidget(m_folderLabel, 1);
    folderRow->addWidget(m_choose);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addLayout(folderRow);
    // Reparenting makes this panel own the accessory, so it goes with the panel.
    accessory->setParent(this);
    layout->addWidget(accessory);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    connect(m_choose, &QPushButton::clicked, this, &VQSavePanel::chooseFolder);
    connect(m_cancel, &QPushButton::clicked, this, &VQSavePanel::rejected);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_save->isEnabled())
            return;
        // The folder is stored only on Save, so one chosen and then cancelled is not remembered.
        VQUserDefaults::setValue(QString::fromLatin1(kVQLastSaveFolderKey), m_folder);
        emit accepted(m_folder);
    });
    connect(accessory->filenameTokenField(), &VQTokenField::tokensChanged, this, &VQSavePanel::updateSaveButton);

    // The start folder falls back in turn: the last saved folder if it still exists, then
    // Pictures, then the home folder.
    QString start = VQUserDefaults::value(QString::fromLatin1(kVQLastSaveFolderKey)).toString();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    setFolder(start);
}

void VQSavePanel::setFolder(const QString &folder)
{
    m_folder = folder;
    m_folderLabel->setText(QDir::toNativeSeparators(folder));
    m_folderLabel->setToolTip(m_folderLabel->text());
    updateSaveButton();
}

void VQSavePanel::chooseFolder()
{
    const QString chosen = VQDesktop::current().chooseFolder(window(), tr("Choose a Folder"), m_folder);
    if (!chosen.isEmpty())
        setFolder(chosen);
}

void VQSavePanel::updateSaveButton()
{
    // A folder removed after it was chosen is noticed only at the next token change or setFolder.
    m_save->setEnabled(QFileInfo(m_folder).isDir() && !m_accessory->filenameTokenField()->tokenList().isEmpty());
}

void VQSavePanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit rejected();
        return;
    }
    // Return and Enter go through click(), which does nothing while Save is disabled.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_save->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
