#pragma once

// The settings of a text watermark: the text itself (with a button that appends "©"), the
// font family and style, the size or "Dynamic", the colour, rotation, shadow and opacity.
// Typing changes the watermark at every keystroke and marks it for saving when editing
// ends; every font edit rebuilds the font from the two pop-ups and the current size.
//
// Threads: main thread only.

#include "VQWatermarkSettingsView.h"

#include <memory>

namespace Ui {
class VQTextWatermarkSettingsView;
}

class VQTextWatermarkSettingsView : public VQWatermarkSettingsView
{
    Q_OBJECT

public:
    explicit VQTextWatermarkSettingsView(QWidget *parent = nullptr);
    ~VQTextWatermarkSettingsView() override;

    // The style names of the family selected in the family pop-up, in the font database's
    // order; and the style of one of them that a font is.
    QStringList fontFamilyMembersForSelectFamily() const;
    QString fontStyleForFont(const QFont &font) const;

    void insertCopyrightSymbol();

protected:
    void loadWatermark() override;

private:
    void textDidChange(const QString &text);
    void textFontFamilyDidChange();
    void fontSizeDidChange();
    void saveFont();

    std::unique_ptr<Ui::VQTextWatermarkSettingsView> m_ui;
};
