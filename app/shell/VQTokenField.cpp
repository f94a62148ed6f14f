/*
 * Edits a filename pattern as a row of tokens, each either literal text or a pattern word drawn as
 * a rounded chip. m_tokens holds the row and m_caret a gap index from 0 to the token count. Edits
 * go through insertToken, moveToken, removeTokenAt or a Backspace trim, and end in changed, which
 * clamps the caret, updates the layout and emits tokensChanged. layoutTokens works out the rects
 * from the font on each call and serves hit testing, painting and size hints alike. Chips are
 * dragged as custom mime data carrying text, literal flag, index and the source field's address: a
 * drop back on the same field with an index moves the chip, and any other drop inserts a copy.
 */
#include "VQTokenField.h"

#include "pipeline/VQFilenamePattern.h"
#include "controls/VQStyleKit.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadding = 6;      // inside the field, left and right
constexpr int kChipPadding = 7;  // inside a chip, left and right
constexpr int kSpacing = 3;      // between tokens
constexpr int kHeight = 26;

// The field's address is written as a number, so dropEvent can recognise a drag from itself; the
// order of the values must match the read in dropEvent.
QByteArray encodeToken(const QString &text, bool literal, int sourceIndex, quintptr field)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << text << literal << qint32(sourceIndex) << quint64(field);
    return bytes;
}
} // namespace

VQTokenField::VQTokenField(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
}

void VQTokenField::setEditable(bool editable)
{
    m_editable = editable;
    setAcceptDrops(editable);
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(editable ? Qt::IBeamCursor : Qt::ArrowCursor);
    update();
}

bool VQTokenField::isPatternWord(const QString &text)
{
    // Text counts as a pattern word only if it is exactly one of availablePatternOptions; anything
    // else is literal.
    return VQFilenamePattern::availablePatternOptions().contains(text);
}

void VQTokenField::setTokenList(const QList<Token> &tokens)
{
    m_tokens = tokens;
    // After the list is replaced, the caret goes to the end.
    m_caret = int(m_tokens.size());
    changed();
}

void VQTokenField::setTokens(const QStringList &tokens)
{
    QList<Token> list;
    // Empty strings are skipped and consecutive literals are joined: "a", "b" and then a pattern
    // word give one literal "ab" followed by a chip.
    for (const QString &text : tokens) {
        if (text.isEmpty())
            continue;
        const bool literal = !isPatternWord(text);
        if (literal && !list.isEmpty() && list.last().literal)
            list.last().text += text;
        else
            list.append({text, literal});
    }
    setTokenList(list);
}

QStringList VQTokenField::patternTokens() const
{
    QStringList result;
    for (const Token &token : m_tokens) {
        // A literal whose text equals a pattern word is split into one-character strings (four
        // characters give four strings), so it is not read back as that word.
        if (token.literal && isPatternWord(token.text)) {
            for (const QChar c : token.text)
                result << QString(c);
        } else {
            result << token.text;
        }
    }
    return result;
}

void VQTokenField::setCaretIndex(int index)
{
    m_caret = qBound(0, index, int(m_tokens.size()));
    update();
}

void VQTokenField::changed()
{
    // Clamped because the edit may have shrunk the list below the caret.
    m_caret = qBound(0, m_caret, int(m_tokens.size()));
    updateGeometry();
    update();
    emit tokensChanged();
}

void VQTokenField::insertToken(int gap, const Token &token)
{
    gap = qBound(0, gap, int(m_tokens.size()));
    // Literal text joins literal text on either side.
    if (token.literal && gap > 0 && m_tokens[gap - 1].literal) {
        m_tokens[gap - 1].text += token.text;
        m_caret = gap;
    } else {
        m_tokens.insert(gap, token);
        m_caret = gap + 1;
    }
    changed();
}

void VQTokenField::moveToken(int from, int to)
{
    if (from < 0 || from >= m_tokens.size())
        return;
    to = qBound(0, to, int(m_tokens.size()));
    // to is a gap: the gaps from and from+1 lie on either side of the token, so the row would not
    // change. After takeAt, every later gap shifts left one; with 4 tokens, moving 0 to gap 3
    // inserts at index 2, and the caret ends at 3.
    if (to == from || to == from + 1)
        return;
    const Token token = m_tokens.takeAt(from);
    if (to > from)
        --to;
    m_tokens.insert(to, token);
    m_caret = to + 1;
    changed();
}

void VQTokenField::removeTokenAt(int index)
{
    if (index < 0 || index >= m_tokens.size())
        return;
    m_tokens.removeAt(index);
    // A caret after the removed token moves left with it. Removing the chip from [literal "a",
    // chip, literal "b"] with the caret at 3 gives "ab" with the caret at 1.
    if (m_caret > index)
        --m_caret;
    // Two literals that now touch become one.
    if (index > 0 && index < m_tokens.size() && m_tokens[index - 1].literal && m_tokens[index].literal) {
        m_tokens[index - 1].text += m_tokens[index].text;
        m_tokens.removeAt(index);
        if (m_caret > index)
            --m_caret;
    }
    changed();
}

QList<QRect> VQTokenField::layoutTokens() const
{
    QList<QRect> rects;
    const QFontMetrics metrics(font());
    int x = kPadding;
    // The chip is the font's height plus 4, centred vertically; before the widget has a height,
    // kHeight stands in for it.
    const int chipHeight = metrics.height() + 4;
    const int top = (height() > 0 ? height() : kHeight) / 2 - chipHeight / 2;
    for (const Token &token : m_tokens) {
        // A literal gets 1 px beyond its text, a chip kChipPadding on each side, and kSpacing
        // separates neighbours.
        const int w = metrics.horizontalAdvance(token.text) + (token.literal ? 1 : 2 * kChipPadding);
        rects << QRect(x, top, w, chipHeight);
        x += w + kSpacing;
    }
    return rects;
}

QRect VQTokenField::tokenRect(int index) const
{
    const QList<QRect> rects = layoutTokens();
    return index >= 0 && index < rects.size() ? rects[index] : QRect();
}

int VQTokenField::tokenAt(const QPoint &point) const
{
    const QList<QRect> rects = layoutTokens();
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].adjusted(0, -3, 0, 3).contains(point))
            return i;
    return -1;
}

int VQTokenField::gapAt(const QPoint &point) const
{
    const QList<QRect> rects = layoutTokens();
    // The gap before the first token whose centre lies right of the point: left of token 0's
    // centre gives 0, and past every centre gives the token count.
    for (int i = 0; i < rects.size(); ++i)
        if (point.x() < rects[i].center().x())
            return i;
    return int(rects.size());
}

QSize VQTokenField::sizeHint() const
{
    const QList<QRect> rects = layoutTokens();
    // The width is the row's right edge plus padding, and never less than 240.
    const int w = rects.isEmpty() ? 2 * kPadding : rects.last().right() + kPadding;
    return {qMax(w, 240), kHeight};
}

QSize VQTokenField::minimumSizeHint() const { return {120, kHeight}; }

void VQTokenField::paintChip(QPainter &painter, const QRect &rect, const Token &token) const
{
    if (token.literal) {
        painter.setPen(VQStyleKit::presetVCPrimaryTextColor());
        painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, token.text);
        return;
    }
    QPainterPath chip;
    // A corner radius of half the height makes the chip's ends fully round.
    chip.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2.0, rect.height() / 2.0);
    painter.fillPath(chip, VQStyleKit::shadowWithLevel(VQStyleKit::highlightControlColor(), 0.15));
    painter.setPen(VQStyleKit::highlightWithLevel(VQStyleKit::highlightControlColor(), 0.3));
    painter.drawPath(chip);
    painter.setPen(VQStyleKit::highlightWithLevel(VQStyleKit::presetVCPrimaryTextColor(), 0.8));
    painter.drawText(rect, Qt::AlignCenter, token.text);
}

QPixmap VQTokenField::chipPixmap(const Token &token) const
{
    // Same size as a chip in layoutTokens; the pixmap is made in device pixels with the ratio set,
    // so it stays sharp on high-density screens.
    const QRect rect(QPoint(0, 0), QSize(QFontMetrics(font()).horizontalAdvance(token.text) + 2 * kChipPadding,
                                        QFontMetrics(font()).height() + 4));
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(rect.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    paintChip(painter, rect, token);
    return pixmap;
}

void VQTokenField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_editable) {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.fillPath(frame, VQStyleKit::editorViewBackgroundColor());
        painter.setPen(hasFocus() ? VQStyleKit::highlightControlColor() : VQStyleKit::windowBackgroundColor());
        painter.drawPath(frame);
    }
    const QList<QRect> rects = layoutTokens();
    for (int i = 0; i < rects.size(); ++i)
        paintChip(painter, rects[i], m_tokens[i]);

    auto gapX = [&rects](int gap) {
        if (rects.isEmpty())
            return kPadding;
        // The line sits in the middle of the spacing before the gap's token, after the last token
        // for the end gap, and at kPadding when the row is empty.
        return gap < rects.size() ? rects[gap].left() - kSpacing / 2 - 1 : rects.last().right() + kSpacing / 2 + 1;
    };
    const int top = height() / 2 - QFontMetrics(font()).height() / 2;
    const int bottom = top + QFontMetrics(font()).height();
    // While a drag hovers, the drop marker takes the caret's place.
    if (m_dropGap >= 0) {
        painter.setPen(QPen(VQStyleKit::highlightControlColor(), 2));
        painter.drawLine(gapX(m_dropGap), top - 2, gapX(m_dropGap), bottom + 2);
    } else if (m_editable && hasFocus()) {
        painter.setPen(QPen(VQStyleKit::presetVCPrimaryTextColor(), 1));
        painter.drawLine(gapX(m_caret), top, gapX(m_caret), bottom);
    }
}

void VQTokenField::keyPressEvent(QKeyEvent *event)
{
    if (!m_editable) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (m_caret > 0) {
            Token &before = m_tokens[m_caret - 1];
            // Backspace trims a longer literal by one character; a one-character literal or a chip
            // is removed through removeTokenAt, which may join the literals on either side.
            if (before.literal && before.text.size() > 1) {
                before.text.chop(1);
                changed();
            } else {
                removeTokenAt(m_caret - 1);
            }
        }
        return;
    case Qt::Key_Delete:
        if (m_caret < m_tokens.size())
            removeTokenAt(m_caret);
        return;
    case Qt::Key_Left:
        setCaretIndex(m_caret - 1);
        return;
    case Qt::Key_Right:
        setCaretIndex(m_caret + 1);
        return;
    case Qt::Key_Home:
        setCaretIndex(0);
        return;
    case Qt::Key_End:
        setCaretIndex(int(m_tokens.size()));
        return;
    default:
        break;
    }
    QString text = event->text();
    // Slashes are removed from typed text, so "/" inserts nothing; keys with Ctrl or Alt go to the
    // base class.
    text.remove(QLatin1Char('/'));
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        insertToken(m_caret, {text, true});
        return;
    }
    QWidget::keyPressEvent(event);
}

void VQTokenField::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    m_pressedToken = event->button() == Qt::LeftButton ? tokenAt(at) : -1;
    m_pressPoint = at;
    // In a read-only field literals cannot be dragged, though chips still can; the caret only
    // follows presses when the field is editable.
    if (m_pressedToken >= 0 && m_tokens[m_pressedToken].literal && !m_editable)
        m_pressedToken = -1;
    if (m_editable)
        setCaretIndex(gapAt(at));
    event->accept();
}

void VQTokenField::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedToken < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    // The drag starts past the system's start distance; clearing m_pressedToken makes one press
    // give at most one drag.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    const int index = m_pressedToken;
    m_pressedToken = -1;
    const Token token = m_tokens.value(index);
    if (token.literal)
        return;
    // A read-only field sends index -1, so a drop never treats its chip as a move.
    QMimeData *data = createMimeData(token, this, m_editable ? index : -1);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(chipPixmap(token));
    drag->setHotSpot(m_pressPoint - tokenRect(index).topLeft());
    // exec blocks until the drop ends: an editable field offers a move, a read-only one a copy.
    drag->exec(m_editable ? Qt::MoveAction : Qt::CopyAction, m_editable ? Qt::MoveAction : Qt::CopyAction);
}

QMimeData *VQTokenField::createMimeData(const Token &token, const VQTokenField *source, int index)
{
    auto *data = new QMimeData;
    // The source's address is only compared in dropEvent, never used as a pointer.
    data->setData(QLatin1String(kVQTokenMimeType), encodeToken(token.text, token.literal, index, quintptr(source)));
    data->setText(token.text);
    return data;
}

void VQTokenField::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedToken = -1;
    event->accept();
}

void VQTokenField::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = tokenAt(event->pos());
    // Only chips get a menu; presses on literals are accepted and nothing else happens.
    if (index >= 0 && !m_tokens[index].literal)
        emit tokenMenuRequested(m_tokens[index].text, event->globalPos());
    event->accept();
}

void VQTokenField::dragEnterEvent(QDragEnterEvent *event)
{
    // A rejected enter means Qt delivers no move or drop for this drag, so those handlers do not
    // check again.
    if (m_editable && event->mimeData()->hasFormat(QLatin1String(kVQTokenMimeType))) {
        m_dropGap = gapAt(event->position().toPoint());
        event->acceptProposedAction();
        update();
    } else {
        event->ignore();
    }
}

void VQTokenField::dragMoveEvent(QDragMoveEvent *event)
{
    m_dropGap = gapAt(event->position().toPoint());
    event->acceptProposedAction();
    update();
}

void VQTokenField::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropGap = -1;
    update();
}

void VQTokenField::dropEvent(QDropEvent *event)
{
    const int gap = gapAt(event->position().toPoint());
    m_dropGap = -1;
    QDataStream stream(event->mimeData()->data(QLatin1String(kVQTokenMimeType)));
    QString text;
    bool literal = false;
    qint32 sourceIndex = -1;
    quint64 field = 0;
    stream >> text >> literal >> sourceIndex >> field;
    // A malformed or empty payload is refused and the row stays as it was.
    if (stream.status() != QDataStream::Ok || text.isEmpty()) {
        event->ignore();
        return;
    }
    // Only a drag from this same field with an index moves its chip. Anything else is inserted,
    // and text that is not a pattern word here becomes literal.
    if (field == quintptr(this) && sourceIndex >= 0) {
        moveToken(sourceIndex, gap);
        event->setDropAction(Qt::MoveAction);
    } else {
        insertToken(gap, {text, literal || !isPatternWord(text)});
        event->setDropAction(Qt::CopyAction);
    }
    event->accept();
    // Takes the focus, so the caret shows at the inserted token.
    setFocus(Qt::MouseFocusReason);
}

void VQTokenField::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The frame's colour and the caret depend on hasFocus, so each change of focus repaints.
    update();
}

void VQTokenField::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
