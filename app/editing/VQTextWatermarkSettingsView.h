#pragma once

// The settings of a text watermark: the text itself (with a button that appends "©" and a
// menu of the values a text can take from each photo, {filename} and the like, which turns
// tokens on for the text), the font family and style, the size or "Dynamic", the colour,
// rotation, shadow and opacity, and repeating across the photo.
// Typing changes the watermark at every keystroke and marks it for saving when editing
// ends; every font edit rebuilds the font from the two pop-ups and the current size.
//
// Threads: main thread only.

#include "VQWatermarkSettingsView.h"

#include <memory>

class QMenu;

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
    // Inserts "{name}" at the cursor and turns tokens on for the text.
    void insertToken(const QString &name);

protected:
    void loadWatermark() override;

private:
    void textDidChange(const QString &text);
    void textFontFamilyDidChange();
    void fontSizeDidChange();
    void saveFont();

    void showTokenMenu();

    std::unique_ptr<Ui::VQTextWatermarkSettingsView> m_ui;
    QMenu *m_tokenMenu = nullptr;
};
