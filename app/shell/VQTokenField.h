#pragma once

// A one-line field of tokens for building file-name patterns. Pattern words ("filename",
// "date", "increment", "-") show as chips; text typed in between stays literal text, even
// when it spells a pattern word.
//
// Two uses: the options row (read-only; its chips are dragged out as copies) and the
// pattern field (editable: chips dropped in at the caret's gap, chips dragged to reorder,
// Backspace removes the token before the caret or the last character of literal text).
// Chips travel in a private MIME type.
//
// Coordinates: widget pixels. Threads: main thread only.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QMimeData;

inline constexpr char kVQTokenMimeType[] = "application/x-quillon-pattern-token";

class VQTokenField : public QWidget
{
    Q_OBJECT

public:
    struct Token {
        QString text;
        bool literal = false;
        bool operator==(const Token &other) const = default;
    };

    explicit VQTokenField(QWidget *parent = nullptr);

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // Words shown as chips; everything else is literal.
    static bool isPatternWord(const QString &text);

    // The field's tokens as chips and literals.
    QList<Token> tokenList() const { return m_tokens; }
    void setTokenList(const QList<Token> &tokens);
    // Pattern words become chips, anything else literal text.
    void setTokens(const QStringList &tokens);
    // The tokens a file-name pattern reads. Literal text that spells a pattern word is
    // handed over a character at a time, so that it stays text.
    QStringList patternTokens() const;

    // The place between tokens where typing and drops go (0 … count).
    int caretIndex() const { return m_caret; }
    void setCaretIndex(int index);

    // Geometry of each token (for painting, hit tests and tests).
    QRect tokenRect(int index) const;
    int tokenAt(const QPoint &point) const;
    int gapAt(const QPoint &point) const;

    // Inserts a token at a gap.
    void insertToken(int gap, const Token &token);
    // Moves the token at from to the gap to (in the indexes before the move).
    void moveToken(int from, int to);
    void removeTokenAt(int index);

    // What a chip carries when dragged; index is its place in source when it is moved
    // within the pattern field (-1 for a copy from the options row).
    static QMimeData *createMimeData(const Token &token, const VQTokenField *source, int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tokensChanged();
    // A right click on a chip (global position).
    void tokenMenuRequested(const QString &token, const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void changed();
    QList<QRect> layoutTokens() const;
    QPixmap chipPixmap(const Token &token) const;
    void paintChip(QPainter &painter, const QRect &rect, const Token &token) const;

    QList<Token> m_tokens;
    int m_caret = 0;
    bool m_editable = true;
    int m_pressedToken = -1;
    QPoint m_pressPoint;
    int m_dropGap = -1;
};
