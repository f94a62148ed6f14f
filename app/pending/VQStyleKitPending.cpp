// Stand-ins for the parts of the style kit that are not in Quillcore yet: empty icons, the
// application icon from the installed theme, and the kit's palette on the application.
// The build compiles this file only while Quillcore's style kit lacks these functions
// (app/CMakeLists.txt looks), so the real ones take over as soon as they are there.
#include "VQStyleKit.h"

#include <QApplication>

namespace {
const QIcon &emptyIcon()
{
    static const QIcon icon;
    return icon;
}
} // namespace

const QIcon &VQStyleKit::imageOfOpenButton() { return emptyIcon(); }
const QIcon &VQStyleKit::imageOfSaveButton() { return emptyIcon(); }
const QIcon &VQStyleKit::imageOfShareButton() { return emptyIcon(); }
const QIcon &VQStyleKit::imageOfFileinfoTemplateButton() { return emptyIcon(); }

const QIcon &VQStyleKit::applicationIcon()
{
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("com.talvenor.Quillon"));
    return icon;
}

void VQStyleKit::applyToApplication()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, windowBackgroundColor());
    palette.setColor(QPalette::WindowText, presetVCPrimaryTextColor());
    palette.setColor(QPalette::Base, editorViewBackgroundColor());
    palette.setColor(QPalette::AlternateBase, presetVCBackgroundColor());
    palette.setColor(QPalette::Text, presetVCPrimaryTextColor());
    palette.setColor(QPalette::Button, presetVCBackgroundColor());
    palette.setColor(QPalette::ButtonText, presetVCPrimaryTextColor());
    palette.setColor(QPalette::Highlight, presetVCBackgroundHighlightColor());
    palette.setColor(QPalette::HighlightedText, presetVCPrimaryTextColor());
    palette.setColor(QPalette::ToolTipBase, presetVCBackgroundColor());
    palette.setColor(QPalette::ToolTipText, presetVCPrimaryTextColor());
    palette.setColor(QPalette::PlaceholderText, presetVCPrimaryTextColorDark());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, presetVCPrimaryTextColorDark());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, presetVCPrimaryTextColorDark());
    palette.setColor(QPalette::Disabled, QPalette::Text, presetVCPrimaryTextColorDark());
    QApplication::setPalette(palette);
}
