#include "vcl/stdctrls.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include "vcl/detail.h"
#include "vcl/memo_lines.h"
#include "vcl/menus.h"

namespace {

using vcl::detail::from_qstring;
using vcl::detail::to_qstring;

// CR LF, LF and CR each become CR LF.
UnicodeString crlf_lines(const UnicodeString& text)
{
    const std::u16string_view in = text.view();
    std::u16string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == u'\r') {
            out += u"\r\n";
            if (i + 1 < in.size() && in[i + 1] == u'\n')
                ++i;
        } else if (in[i] == u'\n') {
            out += u"\r\n";
        } else {
            out += in[i];
        }
    }
    return UnicodeString(std::move(out));
}

// The list's scroll bar: the wheel belongs to the window, and every gesture ends with one
// end-of-scroll report: a click or a drag when the button is let go, a key when it is
// released, a choice from the bar's own menu at once.
class ScrollBarWidget : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    std::function<void()> gesture_ended;
    bool in_gesture = false;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QScrollBar::mouseReleaseEvent(event);
        finish();
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        QScrollBar::keyReleaseEvent(event);
        if (!event->isAutoRepeat())
            finish();
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QScrollBar::contextMenuEvent(event);
        finish();
    }
    // The original blinks the thumb of a focused bar; a frame inside it shows the same here.
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        if (!hasFocus())
            return;
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                    QStyle::SC_ScrollBarSlider, this);
        if (thumb.width() < 6 || thumb.height() < 6)
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(thumb.adjusted(2, 2, -2, -2));
    }

private:
    void finish()
    {
        if (in_gesture && gesture_ended) {
            in_gesture = false;
            gesture_ended();
        }
    }
};

// The memo's editor. Shift+Enter gives the line break that Enter gives: the editor's own
// Shift+Enter puts U+2028 into the text, which looks like a break but is saved as an
// invisible character.
//
// The layout of some scripts steps the caret one unit at a time, into surrogate pairs (an
// emoji beside a Myanmar or Thai letter), and Delete takes one unit there: typing or deleting
// would split the character. A caret that lands inside a pair goes on past it the way it
// moved, and Delete takes a pair after the caret whole.
class MemoWidget : public QPlainTextEdit {
public:
    MemoWidget()
    {
        connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { keep_off_pairs(); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter || !event->modifiers().testFlag(Qt::ShiftModifier)) {
            if (event->matches(QKeySequence::Delete))
                select_pair_after_caret();
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
    }

    // Text dragged within the box is taken away and put in as two changes, so each is
    // reported where it was made: as one, the document reports one stretch from the first to
    // the second place, and everything between would be taken as typed anew. One undo step
    // still takes back both.
    void dropEvent(QDropEvent* event) override
    {
        QTextCursor moved = textCursor();
        const QPoint at = event->position().toPoint();
        const int target = cursorForPosition(at).position();
        if (event->source() != viewport() || event->dropAction() != Qt::MoveAction ||
            isReadOnly() || !moved.hasSelection() || !canInsertFromMimeData(event->mimeData()) ||
            (target >= moved.selectionStart() && target <= moved.selectionEnd())) {
            QPlainTextEdit::dropEvent(event);
            return;
        }
        QTextCursor insertion = cursorForPosition(at);
        moved.removeSelectedText();
        insertion.joinPreviousEditBlock();
        setTextCursor(insertion);
        insertFromMimeData(event->mimeData());
        insertion.endEditBlock();
        event->acceptProposedAction();
    }

private:
    bool inside_pair(int position) const
    {
        const QTextDocument& text = *document();
        return position > 0 && text.characterAt(position).isLowSurrogate() &&
               text.characterAt(position - 1).isHighSurrogate();
    }

    void keep_off_pairs()
    {
        QTextCursor cursor = textCursor();
        const int position = cursor.position();
        const int anchor = cursor.anchor();
        if (!inside_pair(position) && !inside_pair(anchor)) {
            last_position_ = position;
            return;
        }
        const int to = !inside_pair(position)      ? position
                       : position > last_position_ ? position + 1
                                                   : position - 1;
        if (anchor == position)
            cursor.setPosition(to);
        else
            cursor.setPosition(inside_pair(anchor) ? anchor - 1 : anchor);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        last_position_ = to;
        setTextCursor(cursor);
    }

    void select_pair_after_caret()
    {
        QTextCursor cursor = textCursor();
        if (isReadOnly() || cursor.hasSelection() || !inside_pair(cursor.position() + 1))
            return;
        cursor.setPosition(cursor.position() + 2, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }

    int last_position_ = 0;
};

} // namespace

TBevelledControl::TBevelledControl(TComponent* owner, QWidget* widget, TBevelCut outer)
    : TWinControl(owner, widget), bevel_outer_(outer)
{
}

void TBevelledControl::SetBevelInner(TBevelCut value)
{
    if (vcl::assign(bevel_inner_, value))
        bevels_changed();
}

void TBevelledControl::SetBevelOuter(TBevelCut value)
{
    if (vcl::assign(bevel_outer_, value))
        bevels_changed();
}

void TBevelledControl::SetBevelKind(TBevelKind value)
{
    if (vcl::assign(bevel_kind_, value))
        bevels_changed();
}

void TBevelledControl::SetBevelEdges(TBevelEdges value)
{
    if (vcl::assign(bevel_edges_, value))
        bevels_changed();
}

void TBevelledControl::bevels_changed()
{
    Invalidate();
}

namespace {

// The document's text as Text gives it after an edit: each block separator as CR LF. Block
// texts keep non-breaking spaces and line separators as they are.
std::u16string lines_of(const QTextDocument& document)
{
    std::u16string out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            out += u"\r\n";
        out += from_qstring(block.text()).view();
    }
    return out;
}

// Text counts CR LF where the document has one block separator.
int text_position(const QTextDocument& document, int position)
{
    return position + document.findBlock(position).blockNumber();
}

// The change that turns `before` into `after` when the document's report cannot be read: the
// stretch between their common start and end.
TMemoChange change_between(std::u16string_view before, std::u16string_view after)
{
    std::size_t common = 0;
    while (common < before.size() && common < after.size() && before[common] == after[common])
        ++common;
    std::size_t tail = 0;
    while (tail < before.size() - common && tail < after.size() - common &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return {int(common), int(before.size() - tail - common),
            UnicodeString(std::u16string(after.substr(common, after.size() - tail - common))), 0,
            false};
}

} // namespace

struct TMemo::Impl {
    // The form decides where wheel turns over the memo go (forms.cpp).
    QPlainTextEdit* edit = nullptr;
    // Text as it was set, where it differs from `lines`; none after an edit.
    std::optional<UnicodeString> set_text;
    // The document's text with each separator as CR LF, kept up to date change by change.
    std::u16string lines;
    // The document's characters, its closing separator not counted, as of the last change.
    int length = 0;
    TMemoChange last_change;
    // The document's undo position after the last change, and whether an edit since then
    // added a step (an undo or redo adds none, but moves the position).
    int undo_step = 0;
    bool step_added = false;
    bool setting = false;
    bool modified = false;
    // The selection as it stood before the change being reported: the document emits its
    // change before it tells the cursor's new place.
    int selection_start = 0;
    int selection_end = 0;

    void selection_moved()
    {
        const QTextCursor cursor = edit->textCursor();
        selection_start = cursor.selectionStart();
        selection_end = cursor.selectionEnd();
    }

    void document_changed(TMemo& memo, int position, int removed, int added)
    {
        QTextDocument& document = *edit->document();
        const int step = document.availableUndoSteps();
        const bool undo_redo = !step_added && step != undo_step;
        undo_step = step;
        step_added = false;
        std::optional<TMemoChange> change = apply_report(document, position, removed, added);
        if (!change) {
            // A report that does not fit: the whole text is compared once.
            std::u16string after = lines_of(document);
            change = change_between(lines, after);
            lines = std::move(after);
        }
        length = document.characterCount() - 1;
        // A break typed over a break changes no character of the text, but it is an edit; the
        // memo's own undo of it too.
        if (change->RemovedLength == 0 && change->Inserted.IsEmpty() && !undo_redo)
            return;
        set_text.reset();
        modified = true;
        last_change = std::move(*change);
        last_change.UndoStep = step;
        last_change.UndoRedo = undo_redo;
        if (memo.OnChange)
            vcl::detail::guarded(&memo, [&memo] { memo.OnChange(&memo); });
    }

    // Applies the document's report of a change to `lines`, as small as the edit was: the
    // report may take in the rest of a block whose format changed. An edit by the keys
    // replaces the selection it found, so the report is only narrowed down to that. Nothing
    // when the report does not fit the text.
    std::optional<TMemoChange> apply_report(QTextDocument& document, int position, int removed,
                                            int added)
    {
        // Counts past the last character take in the document's closing separator.
        const int new_length = document.characterCount() - 1;
        const int gone = std::min(removed, length - position);
        const int put = std::min(added, new_length - position);
        if (position < 0 || gone < 0 || put < 0 || length - gone + put != new_length)
            return std::nullopt;
        const auto start = std::size_t(text_position(document, position));
        std::size_t end = start;
        std::u16string removed_text;
        removed_text.reserve(std::size_t(gone));
        for (int i = 0; i < gone; ++i) {
            if (end >= lines.size())
                return std::nullopt;
            if (lines[end] == u'\r' && end + 1 < lines.size() && lines[end + 1] == u'\n') {
                removed_text += vcl::memo::separator;
                end += 2;
            } else {
                removed_text += lines[end++];
            }
        }
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + put, QTextCursor::KeepAnchor);
        const QString added_text = cursor.selectedText();
        const std::u16string_view added_view(reinterpret_cast<const char16_t*>(added_text.utf16()),
                                             std::size_t(added_text.size()));
        const bool selection_inside =
            position <= selection_start && selection_end <= position + gone;
        const std::size_t unbounded = std::size_t(std::max(gone, put));
        const vcl::memo::common_ends ends = vcl::memo::common_ends_of(
            removed_text, added_view,
            selection_inside ? std::size_t(selection_start - position) : unbounded,
            selection_inside ? std::size_t(position + gone - selection_end) : unbounded);
        const std::u16string_view kept_front =
            std::u16string_view(removed_text).substr(0, ends.prefix);
        std::u16string_view taken =
            std::u16string_view(removed_text)
                .substr(ends.prefix, removed_text.size() - ends.prefix - ends.suffix);
        std::u16string_view put_text =
            added_view.substr(ends.prefix, added_view.size() - ends.prefix - ends.suffix);
        // The same text in place of the same text: typed over the selection (a break over a
        // break), or only a format changed, which leaves the selection as it was.
        if (taken == put_text &&
            (selection_start == selection_end || edit->textCursor().hasSelection())) {
            taken = taken.substr(0, 0);
            put_text = put_text.substr(0, 0);
        }
        const std::size_t change_start = start + vcl::memo::crlf_length(kept_front);
        const std::size_t change_removed = vcl::memo::crlf_length(taken);
        std::u16string inserted = vcl::memo::crlf_form(put_text);
        if (lines.size() - change_removed + inserted.size() !=
            std::size_t(new_length + document.blockCount() - 1))
            return std::nullopt;
        lines.replace(change_start, change_removed, inserted);
        return TMemoChange{int(change_start), int(change_removed),
                           UnicodeString(std::move(inserted)), 0, false};
    }
};

TMemo::TMemo(TComponent* owner)
    : TBevelledControl(owner, new MemoWidget, bvRaised), impl_(std::make_unique<Impl>())
{
    impl_->edit = static_cast<QPlainTextEdit*>(widget());
    impl_->edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    impl_->edit->setTabChangesFocus(true);
    SetColor(clWindow);
    // Each change is taken where the document reports it: the text before and after cannot
    // tell on which side of a line break an edit was made.
    QTextDocument* const document = impl_->edit->document();
    QObject::connect(document, &QTextDocument::undoCommandAdded, impl_->edit,
                     [this] { impl_->step_added = true; });
    QObject::connect(document, &QTextDocument::contentsChange, impl_->edit,
                     [this](int position, int removed, int added) {
                         if (!impl_->setting)
                             impl_->document_changed(*this, position, removed, added);
                     });
    QObject::connect(impl_->edit, &QPlainTextEdit::cursorPositionChanged, impl_->edit,
                     [this] { impl_->selection_moved(); });
    QObject::connect(impl_->edit, &QPlainTextEdit::selectionChanged, impl_->edit,
                     [this] { impl_->selection_moved(); });
}

TMemo::~TMemo()
{
    // The document goes with the widget, after the record its signals reach.
    QObject::disconnect(impl_->edit->document(), nullptr, impl_->edit, nullptr);
    QObject::disconnect(impl_->edit, nullptr, impl_->edit, nullptr);
}

UnicodeString TMemo::GetText() const
{
    return impl_->set_text ? *impl_->set_text : UnicodeString(impl_->lines);
}

std::u16string_view TMemo::GetLines() const
{
    return impl_->lines;
}

void TMemo::SetText(UnicodeString text)
{
    text = crlf_lines(text);
    std::u16string lines = vcl::memo::lines_of_text(text.view());
    // The same lines shown again are no change: the document and its undo stay as they are.
    if (lines == impl_->lines) {
        if (lines == text.view())
            impl_->set_text.reset();
        else
            impl_->set_text = std::move(text);
        return;
    }
    const int removed = int(impl_->lines.size());
    {
        impl_->setting = true;
        QString shown = to_qstring(text);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        impl_->edit->setPlainText(shown);
        impl_->setting = false;
    }
    QTextDocument& document = *impl_->edit->document();
    impl_->length = document.characterCount() - 1;
    if (lines.size() != std::size_t(impl_->length + document.blockCount() - 1))
        lines = lines_of(document);
    impl_->modified = false;
    impl_->set_text.reset();
    if (lines != text.view())
        impl_->set_text = std::move(text);
    impl_->lines = std::move(lines);
    // A new text starts a new undo history.
    impl_->undo_step = document.availableUndoSteps();
    impl_->step_added = false;
    impl_->last_change = {0, removed, UnicodeString(impl_->lines), impl_->undo_step, false};
    if (OnChange)
        OnChange(this);
}

bool TMemo::GetModified() const
{
    return impl_->modified;
}

void TMemo::SetModified(bool value)
{
    impl_->modified = value;
}

const TMemoChange& TMemo::GetLastChange() const
{
    return impl_->last_change;
}

void TMemo::ClearUndo()
{
    impl_->edit->document()->clearUndoRedoStacks();
    impl_->undo_step = impl_->edit->document()->availableUndoSteps();
    impl_->step_added = false;
}

void TMemo::SetBorderStyle(TBorderStyle style)
{
    border_style_ = style;
    impl_->edit->setFrameShape(style == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TMemo::SetScrollBars(TScrollStyle style)
{
    scroll_bars_ = style;
    const bool vertical = style == ssVertical || style == ssBoth;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    impl_->edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
    impl_->edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                         : Qt::ScrollBarAlwaysOff);
}

bool TMemo::GetReadOnly() const
{
    return impl_->edit->isReadOnly();
}

void TMemo::SetReadOnly(bool value)
{
    impl_->edit->setReadOnly(value);
}

void TMemo::SetWordWrap(bool value)
{
    word_wrap_ = value;
    impl_->edit->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

namespace {

// The document's position for a position of Text; one inside a CR LF or a surrogate pair
// goes to the start of it, so that typing there never splits a character.
int document_position(const QTextDocument& document, int text_position)
{
    // The block where Text reaches `text_position`: Text counts one more for each block before.
    int low = 0;
    int high = document.blockCount() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (document.findBlockByNumber(middle).position() + middle <= text_position)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextBlock block = document.findBlockByNumber(low);
    const int length = block.length() - 1; // without its separator
    const int position =
        block.position() + std::clamp(text_position - block.position() - low, 0, length);
    if (position > block.position() && document.characterAt(position).isLowSurrogate() &&
        document.characterAt(position - 1).isHighSurrogate())
        return position - 1;
    return position;
}

} // namespace

int TMemo::GetSelStart() const
{
    const QTextCursor cursor = impl_->edit->textCursor();
    return text_position(*impl_->edit->document(), cursor.selectionStart());
}

void TMemo::SetSelStart(int value)
{
    QTextCursor cursor = impl_->edit->textCursor();
    cursor.setPosition(document_position(*impl_->edit->document(), std::max(value, 0)));
    impl_->edit->setTextCursor(cursor);
}

int TMemo::GetSelLength() const
{
    const QTextCursor cursor = impl_->edit->textCursor();
    const QTextDocument& document = *impl_->edit->document();
    return text_position(document, cursor.selectionEnd()) -
           text_position(document, cursor.selectionStart());
}

void TMemo::SetSelLength(int value)
{
    const QTextDocument& document = *impl_->edit->document();
    QTextCursor cursor = impl_->edit->textCursor();
    const int start = cursor.selectionStart();
    const int end = text_position(document, start) + std::max(value, 0);
    cursor.setPosition(start);
    cursor.setPosition(document_position(document, end), QTextCursor::KeepAnchor);
    impl_->edit->setTextCursor(cursor);
}

void TMemo::apply_color()
{
    QPalette palette = impl_->edit->palette();
    palette.setColor(QPalette::Base, vcl::to_qcolor(GetColor()));
    impl_->edit->setPalette(palette);
}

TEdit::TEdit(TComponent* owner) : TBevelledControl(owner, new QLineEdit, bvRaised)
{
    SetColor(clWindow);
    auto* const edit = static_cast<QLineEdit*>(widget());
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& text) {
        text_ = from_qstring(text);
        if (OnChange)
            vcl::detail::guarded(this, [this] { OnChange(this); });
    });
}

void TEdit::SetText(UnicodeString text)
{
    if (text == text_)
        return;
    text_ = std::move(text);
    {
        auto* const edit = static_cast<QLineEdit*>(widget());
        const QSignalBlocker blocker(edit);
        edit->setText(to_qstring(text_));
    }
    if (OnChange)
        OnChange(this);
}

void TEdit::apply_color()
{
    QPalette palette = widget()->palette();
    palette.setColor(QPalette::Base, vcl::to_qcolor(GetColor()));
    widget()->setPalette(palette);
}

TButton::TButton(TComponent* owner) : TWinControl(owner, new QToolButton)
{
    auto* const button = static_cast<QToolButton*>(widget());
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(button, &QToolButton::clicked, button,
                     [this] { vcl::detail::guarded(this, [this] { Click(); }); });
}

void TButton::SetCaption(UnicodeString caption)
{
    caption_ = std::move(caption);
    static_cast<QToolButton*>(widget())->setText(to_qstring(caption_));
}

void TButton::SetStyle(TButtonStyle style)
{
    style_ = style;
    apply_menu();
}

void TButton::SetDropDownMenu(TPopupMenu* menu)
{
    drop_down_ = menu;
    apply_menu();
}

void TButton::apply_menu()
{
    auto* const button = static_cast<QToolButton*>(widget());
    const bool split = style_ == bsSplitButton && drop_down_ != nullptr;
    button->setMenu(split ? drop_down_->qmenu() : nullptr);
    button->setPopupMode(split ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, new QCheckBox)
{
    auto* const box = static_cast<QCheckBox*>(widget());
    QObject::connect(box, &QCheckBox::clicked, box, [this](bool checked) {
        if (checked == checked_)
            return;
        checked_ = checked;
        vcl::detail::guarded(this, [this] { Click(); });
    });
}

void TCheckBox::SetCaption(UnicodeString caption)
{
    caption_ = std::move(caption);
    static_cast<QCheckBox*>(widget())->setText(to_qstring(caption_));
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    {
        auto* const box = static_cast<QCheckBox*>(widget());
        const QSignalBlocker blocker(box);
        box->setChecked(checked);
    }
    Click();
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner, new QLabel)
{
    auto* const label = static_cast<QLabel*>(widget());
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(UnicodeString caption)
{
    caption_ = std::move(caption);
    static_cast<QLabel*>(widget())->setText(to_qstring(caption_));
    adjust_size();
}

void TLabel::SetAutoSize(bool value)
{
    auto_size_ = value;
    adjust_size();
}

void TLabel::apply_font()
{
    TGraphicControl::apply_font();
    adjust_size();
}

void TLabel::adjust_size()
{
    // The description's bounds stand as given; the text sizes the label from then on.
    if (!auto_size_ || InDescription())
        return;
    const QSize size = static_cast<QLabel*>(widget())->sizeHint();
    SetBounds(GetLeft(), GetTop(), size.width(), size.height());
}

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner, new ScrollBarWidget(Qt::Horizontal))
{
    auto* const bar = static_cast<ScrollBarWidget*>(widget());
    // A tab stop that the keys move; a click leaves the focus where it is.
    bar->setFocusPolicy(Qt::TabFocus);
    bar->gesture_ended = [this] {
        vcl::detail::guarded(this, [this] { Scroll(scEndScroll, position_); });
    };
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar](int action) {
        TScrollCode code = scTrack;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = scLineDown;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = scLineUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = scPageDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = scPageUp;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = scTop;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = scBottom;
            break;
        case QAbstractSlider::SliderMove:
            code = scTrack;
            break;
        default:
            return;
        }
        bar->in_gesture = true;
        const int proposed = bar->sliderPosition();
        vcl::detail::guarded(this, [&] { Scroll(code, proposed); });
    });
    // A move that is no action ("Scroll here" of the bar's menu) takes the thumb there.
    QObject::connect(bar, &QAbstractSlider::valueChanged, bar, [this, bar](int value) {
        if (value == position_)
            return;
        bar->in_gesture = true;
        vcl::detail::guarded(this, [&] { Scroll(scPosition, value); });
    });
    QObject::connect(bar, &QAbstractSlider::sliderPressed, bar, [bar] { bar->in_gesture = true; });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this] {
        vcl::detail::guarded(this, [this] { Scroll(scPosition, position_); });
    });
    apply_range();
}

void TScrollBar::SetKind(TScrollBarKind kind)
{
    kind_ = kind;
    static_cast<QScrollBar*>(widget())->setOrientation(kind == sbVertical ? Qt::Vertical
                                                                          : Qt::Horizontal);
}

void TScrollBar::SetParams(int position, int min, int max)
{
    if (max < min)
        throw Exception(u"Eigenschaft der Bildlaufleiste außerhalb des gültigen Bereichs.");
    min_ = min;
    max_ = max;
    position = std::clamp(position, min_, max_);
    const bool moved = position != position_;
    position_ = position;
    apply_range();
    if (moved && OnChange)
        OnChange(this);
}

void TScrollBar::SetPageSize(int value)
{
    page_size_ = std::max(value, 0);
    apply_range();
}

void TScrollBar::SetSmallChange(int value)
{
    small_change_ = std::max(value, 1);
    apply_range();
}

void TScrollBar::SetLargeChange(int value)
{
    large_change_ = std::max(value, 1);
    apply_range();
}

void TScrollBar::apply_range()
{
    auto* const bar = static_cast<QScrollBar*>(widget());
    const QSignalBlocker blocker(bar);
    bar->setRange(min_, max_);
    bar->setSingleStep(small_change_);
    bar->setPageStep(std::max(large_change_, page_size_));
    bar->setSliderPosition(position_);
    bar->setValue(position_);
}

void TScrollBar::Scroll(TScrollCode code, int position)
{
    if (OnScroll)
        OnScroll(this, code, position);
    SetPosition(position);
}
