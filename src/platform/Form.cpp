/*
 * Adapts Qt widgets to forms whose event handlers are assigned as plain functions. It holds
 * placing and window-style helpers, signal bindings, and key and input hooks that attach as child
 * event filters. It also has a tab bar with its own veto and drag protocol, a status bar of
 * painted panels, and dialog and main-window bases that route Qt's show, close and resize events
 * into FormShow, FormCloseQuery, FormClose and FormResize. Each hook is found again by its object
 * name, so later bindings on one widget share one filter and replace that filter's earlier handler
 * of the same kind.
 */
#include "platform/Form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QMenuBar>
#include <QPainter>
#include <QComboBox>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "platform/Input.h"
#include "platform/Paint.h"

// ---- placing and window style ----------------------------------------------

void Place(QWidget& widget, int left, int top, int width, int height) { widget.setGeometry(left, top, width, height); }

void SetFormFont(QWidget& form, std::u16string_view face, int height) { form.setFont(MapFont(face, height)); }

namespace {

// Asks the widget's style where it puts the title label, and takes the label's left offset as the
// margin on each side of the title, clamped at 0.
int GroupTitleInset(const QGroupBox& group) {
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    option.textAlignment = group.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    const QRect label = group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
    return std::max(0, label.left());
}

}  // namespace

// For example, a title 80 pixels wide with an inset of 8 needs 96 pixels.
int GroupTitleRoom(const QGroupBox& group) {
    return QFontMetrics(group.font()).horizontalAdvance(group.title()) + 2 * GroupTitleInset(group);
}

void FitGroupTitle(QGroupBox& group) {
    if (GroupTitleRoom(group) <= group.width()) return;
    // The controls hold the box's present font as their own before the box's changes.
    for (QWidget* child : group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QFont own = child->font();
        own.setResolveMask(QFont::AllPropertiesResolved);
        child->setFont(own);
    }
    QFont title = group.font();
    const bool byPixels = title.pixelSize() > 0;
    // Keeps the font's unit, pixels or points, and shrinks it one step at a time down to 6.
    // Starting at 9, the sizes tried are 8, 7 and 6. A title that still does not fit keeps size 6.
    for (int size = byPixels ? title.pixelSize() : title.pointSize(); size > 6; --size) {
        if (byPixels) title.setPixelSize(size - 1);
        else title.setPointSize(size - 1);
        group.setFont(title);
        if (GroupTitleRoom(group) <= group.width()) return;
    }
}

void SetFixedClientSize(QWidget& form, int width, int height) { form.setFixedSize(width, height); }

void SetClientSize(QWidget& form, int width, int height, const QMenuBar* menu) {
    // The menu bar's hinted height is added, so the area below the menu keeps the requested
    // height.
    form.resize(width, height + (menu ? menu->sizeHint().height() : 0));
}

void SetBorderIcons(QWidget& form, bool systemMenu, bool minimize, bool maximize) {
    // Only the window type is kept from the old flags, which drops all earlier hints.
    // CustomizeWindowHint then shows just the buttons asked for. Stay-on-top is carried over so
    // that it is not lost.
    Qt::WindowFlags flags = (form.windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimize) flags |= Qt::WindowMinimizeButtonHint;
    if (maximize) flags |= Qt::WindowMaximizeButtonHint;
    if (form.windowFlags() & Qt::WindowStaysOnTopHint) flags |= Qt::WindowStaysOnTopHint;
    form.setWindowFlags(flags);
}

void SetStayOnTop(QWidget& form) { form.setWindowFlag(Qt::WindowStaysOnTopHint, true); }

void CenterOnScreen(QWidget& form) {
    QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = form.frameGeometry().size();
    // Centres the frame, title bar included, within the screen's available area.
    form.move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

// ---- event binding -----------------------------------------------------------

void OnClick(QPushButton* button, std::function<void()> handler) {
    QObject::connect(button, &QPushButton::clicked, button, [h = std::move(handler)] { h(); });
}

void OnClick(QCheckBox* box, std::function<void()> handler) {
    // toggled fires on every change of state, including one made from code.
    QObject::connect(box, &QCheckBox::toggled, box, [h = std::move(handler)] { h(); });
}

void OnClick(QRadioButton* button, std::function<void()> handler) {
    // Only the button turned on runs the handler, so switching a group runs one handler, not two.
    QObject::connect(button, &QRadioButton::toggled, button, [h = std::move(handler)](bool on) {
        if (on) h();
    });
}

namespace {

// Notes the list's current row as a mouse press reaches it, before the list
// acts on the press: a click that leaves that row current is still a click.
class RowAtPress : public QObject {
public:
    // Parented to the list, so it is deleted with it; it filters the viewport because that is
    // where mouse presses land. The initial -2 never equals a current row, which is at least -1,
    // so a click without a noted press does nothing.
    explicit RowAtPress(QListWidget* list) : QObject(list), list_(list) { list->viewport()->installEventFilter(this); }
    int row = -2;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The filter returns false, so this runs before the list itself moves the current row.
        if (event->type() == QEvent::MouseButtonPress) row = list_->currentRow();
        return false;
    }

private:
    QListWidget* list_;
};

}  // namespace

void OnClick(QListWidget* list, std::function<void()> handler) {
    // A changed selection (mouse or keys) raises it, and so does a click on
    // the row that is already selected, as the class library's list box does.
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    auto* press = new RowAtPress(list);
    QObject::connect(list, &QListWidget::currentRowChanged, list, [shared] { (*shared)(); });
    // Clicking current row 3 notes 3 at the press; nothing changes, and 3 == 3 runs the handler
    // here. Clicking row 5 instead runs it through currentRowChanged, and 5 != 3 keeps it from
    // running twice.
    QObject::connect(list, &QListWidget::itemClicked, list, [shared, press, list](QListWidgetItem*) {
        if (list->currentRow() == press->row) (*shared)();
    });
}

void OnDblClick(QListWidget* list, std::function<void()> handler) {
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [h = std::move(handler)] { h(); });
}

void OnChange(QLineEdit* edit, std::function<void()> handler) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [h = std::move(handler)] { h(); });
}

void OnChange(QPlainTextEdit* memo, std::function<void()> handler) {
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [h = std::move(handler)] { h(); });
}

void OnChange(QScrollBar* bar, std::function<void()> handler) {
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [h = std::move(handler)] { h(); });
}

void OnChange(QComboBox* combo, std::function<void()> handler) {
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    // activated comes only from the user's choice; for an editable combo, textEdited adds typing
    // but not text set from code.
    QObject::connect(combo, &QComboBox::activated, combo, [shared] { (*shared)(); });
    if (QLineEdit* edit = combo->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, combo, [shared] { (*shared)(); });
}

void SetItemIndex(QListWidget& list, int index) {
    // Blocking signals keeps a change made from code from raising OnClick. An index below 0 also
    // clears the selection so that no row stays highlighted.
    QSignalBlocker block(&list);
    list.setCurrentRow(index);
    if (index < 0) list.clearSelection();
    list.viewport()->update();
}

// ---- key handlers ------------------------------------------------------------

namespace {

// One per component, so that key-down always runs before the typed characters.
class KeyHook : public QObject {
public:
    // Of finds an existing hook by this name among the widget's direct children, so one filter
    // serves both key handlers and keeps their order.
    static constexpr const char* kName = "velmoKeyHook";
    explicit KeyHook(QWidget* owner) : QObject(owner) { setObjectName(kName); }
    static KeyHook* Of(QWidget* widget) {
        if (auto* hook = widget->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
            return static_cast<KeyHook*>(hook);
        auto* hook = new KeyHook(widget);  // owned by the widget
        widget->installEventFilter(hook);
        return hook;
    }
    std::function<void(int&, int)> keyDown;
    std::function<void(char16_t&)> keyPress;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Lets the rewritten event below reach the widget without being handled again.
        if (resending_) return false;
        if (event->type() == QEvent::KeyPress) return OnKey(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
        // Characters committed by an input method arrive as one event, not as key presses. Each
        // goes to keyPress, but a change made to it is not applied, since the event passes on as
        // it came.
        if (event->type() == QEvent::InputMethod && keyPress) {
            for (QChar c : static_cast<QInputMethodEvent*>(event)->commitString()) {
                char16_t ch = c.unicode();
                keyPress(ch);
            }
        }
        return false;
    }

private:
    bool OnKey(QWidget* widget, const QKeyEvent& event) {
        const KeyStroke stroke = ToKeyStroke(event);
        int key = stroke.key;
        // A handler consumes the key by setting it to 0, and drops a character by setting it to 0.
        if (keyDown) keyDown(key, stroke.shift);
        std::u16string typed;
        bool changed = false;
        for (char16_t c : stroke.chars) {
            char16_t ch = c;
            if (keyPress) keyPress(ch);
            changed |= ch != c;
            if (ch != 0) typed.push_back(ch);
        }
        // Enter consumed by its handler leaves no printable text, so nothing is re-sent and the
        // event is swallowed. Typing 'a' that keyPress turns into 'A' keeps the key but changes a
        // character, so the original event is swallowed and "A" is sent instead. Control
        // characters and DEL are never re-sent.
        const bool keyKept = key != 0 || stroke.key == 0;
        if (keyKept && !changed) return false;  // the component handles the event as it came
        // Typed characters that are left reach the component as plain text.
        std::u16string text;
        for (char16_t c : typed)
            if (c >= 0x20 && c != 0x7F) text.push_back(c);
        if (!text.empty()) {
            // Key_unknown with no modifiers makes the widget insert the text without acting on any
            // key.
            QKeyEvent plain(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromStdU16String(text));
            resending_ = true;
            QApplication::sendEvent(widget, &plain);
            resending_ = false;
        }
        return true;
    }
    bool resending_ = false;
};

}  // namespace

void OnKeyDown(QWidget* widget, std::function<void(int& key, int shift)> handler) {
    KeyHook::Of(widget)->keyDown = std::move(handler);
}

void OnKeyPress(QWidget* widget, std::function<void(char16_t& ch)> handler) {
    KeyHook::Of(widget)->keyPress = std::move(handler);
}

namespace {

// Key-up, click and exit of one component, beside its KeyHook.
class InputHook : public QObject {
public:
    static constexpr const char* kName = "velmoInputHook";
    // Has its own object name so that it can sit beside a KeyHook on the same widget; the target
    // may be any object, such as a viewport.
    explicit InputHook(QObject* owner) : QObject(owner) { setObjectName(kName); }
    static InputHook* Of(QObject* target) {
        if (auto* hook = target->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
            return static_cast<InputHook*>(hook);
        auto* hook = new InputHook(target);  // owned by the component
        target->installEventFilter(hook);
        return hook;
    }
    std::function<void(int, int)> keyUp;
    std::function<void()> click;
    std::function<void(Qt::FocusReason)> exit;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyRelease: {
                const auto& key = *static_cast<QKeyEvent*>(event);
                // Auto-repeat releases are skipped, so keyUp fires once for each physical release.
                if (keyUp && !key.isAutoRepeat())
                    keyUp(VirtualKeyOf(key.key(), key.modifiers() & Qt::KeypadModifier), ShiftOf(key.modifiers()));
                break;
            }
            case QEvent::MouseButtonRelease:
                // Only a left-button release counts, with no check of where the press happened.
                if (click && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) click();
                break;
            case QEvent::FocusOut:
                // The reason lets the handler tell a Tab move from a mouse click or a window
                // switch.
                if (exit) exit(static_cast<QFocusEvent*>(event)->reason());
                break;
            default:
                break;
        }
        return false;
    }
};

}  // namespace

void OnKeyUp(QWidget* widget, std::function<void(int key, int shift)> handler) {
    InputHook::Of(widget)->keyUp = std::move(handler);
}

void OnClick(QPlainTextEdit* memo, std::function<void()> handler) {
    // The memo's clicks land on its viewport.
    InputHook::Of(memo->viewport())->click = std::move(handler);
}

void OnExit(QWidget* widget, std::function<void(Qt::FocusReason reason)> handler) {
    InputHook::Of(widget)->exit = std::move(handler);
}

// ---- tab bar ---------------------------------------------------------------

namespace {
// The background fill of both the painted tab bar and the status bar.
constexpr std::uint32_t kButtonFace = 0xF0F0F0;  // clBtnFace
constexpr int kDropLineWidth = 2;
}  // namespace

TabControl::TabControl(QWidget* parent) : QTabBar(parent) {}

TabControl::~TabControl() = default;

void TabControl::SetTabIndex(int index) { setCurrentIndex(index); }

bool TabControl::UserSelect(int index) {
    // Rejects an index out of range, the current tab and a disabled tab. OnChanging may veto by
    // clearing allow, and OnChange runs only after the switch. SetTabIndex switches without either
    // handler.
    if (index < 0 || index >= count() || index == currentIndex() || !isTabEnabled(index)) return false;
    bool allow = true;
    if (OnChanging) OnChanging(allow);
    if (!allow) return false;
    setCurrentIndex(index);
    if (OnChange) OnChange();
    return true;
}

// dragState_ is 0 when idle, 1 when armed and waiting for movement, and 2 while dragging. The
// start is the cursor position now; a press handler that arms the drag has it replaced by the
// press point.
void TabControl::BeginDrag(int threshold) {
    dragState_ = 1;
    dragThreshold_ = threshold;
    dragStart_ = mapFromGlobal(QCursor::pos());
    dragAccepted_ = false;
}

void TabControl::SetDropLine(int x) {
    if (dropLine_ == x) return;
    dropLine_ = x;
    update();
}

// OnEndDrag runs only for a drag that really started moving.
void TabControl::EndDrag() {
    const bool started = dragState_ == 2;
    dragState_ = 0;
    dragAccepted_ = false;
    if (started && OnEndDrag) OnEndDrag();
}

// A left press on another tab goes through UserSelect, so the veto applies. A handled press never
// reaches QTabBar, so its own switching does not run as well.
void TabControl::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    bool handled = false;
    if (event->button() == Qt::LeftButton) {
        const int index = tabAt(p);
        if (index >= 0 && index != currentIndex()) {
            UserSelect(index);
            handled = true;
        }
    }
    if (OnMouseDown) {
        dragStart_ = p;
        OnMouseDown(event->button(), MouseShift(*event), p.x(), p.y());
        if (dragState_ == 1) dragStart_ = p;  // armed by the handler: measured from the press
        handled = true;
    }
    if (handled) {
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void TabControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // A threshold of 5 with a press at (10,10) starts the drag at (14,16), because the y distance
    // of 6 reaches it; each axis is checked on its own.
    if (dragState_ == 1 && (event->buttons() & Qt::LeftButton)) {
        if (std::abs(p.x() - dragStart_.x()) >= dragThreshold_ || std::abs(p.y() - dragStart_.y()) >= dragThreshold_)
            dragState_ = 2;
    }
    if (dragState_ == 2) {
        dragAccepted_ = false;
        // Acceptance is asked afresh on each move, and only inside the bar; outside it the cursor
        // shows that no drop is allowed.
        if (rect().contains(p) && OnDragOver) OnDragOver(p.x(), p.y(), dragAccepted_);
        setCursor(dragAccepted_ ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        event->accept();
        return;
    }
    QTabBar::mouseMoveEvent(event);
}

void TabControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Drops only when the last move was accepted and the release lands inside the bar.
    if (dragState_ == 2) {
        unsetCursor();
        if (dragAccepted_ && rect().contains(p) && OnDragDrop) OnDragDrop(p.x(), p.y());
        EndDrag();
        event->accept();
        return;
    }
    // A drag that was armed but never moved ends here silently, without OnEndDrag.
    dragState_ = 0;
    QTabBar::mouseReleaseEvent(event);
}

void TabControl::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) step = -1;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) step = 1;
    if (step == 0) {
        QTabBar::keyPressEvent(event);
        return;
    }
    // Moves to the nearest enabled tab in the arrow's direction without wrapping. At either end
    // the key is still consumed and nothing changes.
    for (int i = currentIndex() + step; i >= 0 && i < count(); i += step) {
        if (isTabEnabled(i)) {
            UserSelect(i);
            break;
        }
    }
    event->accept();
}

void TabControl::wheelEvent(QWheelEvent* event) { event->ignore(); }  // the wheel does not switch tabs

void TabControl::paintEvent(QPaintEvent* event) {
    if (!OnDrawTab) {
        QTabBar::paintEvent(event);
        return;
    }
    // Drawn into an image first and copied in one step. Save and Restore around each tab keep one
    // tab's canvas settings from reaching the next.
    QImage image(size(), QImage::Format_RGB32);
    {
        Canvas dc(image);
        dc.FillRect(0, 0, width(), height(), kButtonFace);
        for (int i = 0; i < count(); ++i) {
            dc.Save();
            OnDrawTab(dc, i, tabRect(i), i == currentIndex());
            dc.Restore();
        }
        // A negative dropLine_ hides the line; it is drawn at tab 0's top and height.
        if (dropLine_ >= 0 && count() > 0) {
            const QRect r = tabRect(0);
            dc.FillRect(dropLine_, r.top(), kDropLineWidth, r.height(), 0x000000);
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

// ---- status bar --------------------------------------------------------------

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) { setFixedHeight(kHeight); }

void StatusBar::SetPanels(std::initializer_list<int> widths) {
    panels_.clear();
    for (int w : widths) panels_.push_back(Panel{w, {}});
    update();
}

void StatusBar::SetPanelText(int index, std::u16string_view text) {
    if (index < 0 || index >= PanelCount()) return;
    auto& panel = panels_[static_cast<std::size_t>(index)];
    if (panel.text == text) return;
    panel.text.assign(text);
    update();
}

std::u16string StatusBar::PanelText(int index) const {
    if (index < 0 || index >= PanelCount()) return {};
    return panels_[static_cast<std::size_t>(index)].text;
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromRef(kButtonFace));
    painter.setFont(font());
    int x = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        // The last panel takes the rest of the width but never less than its own. With widths 100
        // and 200 in a 500-pixel bar, the second panel is max(400, 200) = 400. Each rectangle is 2
        // pixels narrower than its step, which leaves a gap between panels.
        const int w = i + 1 == panels_.size() ? std::max(width() - x, panels_[i].width) : panels_[i].width;
        const QRect r(x, 2, w - 2, height() - 2);
        painter.setPen(ColorFromRef(0xA0A0A0));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        const auto& t = panels_[i].text;
        painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size())));
        x += w;
    }
}

// ---- dialogs ---------------------------------------------------------------

VelmoDialog::VelmoDialog(QWidget* parent) : QDialog(parent) {}

int VelmoDialog::ShowModal() {
    // A result set through SetModalResult or closeEvent wins over exec's return value.
    modalResult_ = mrNone;
    const int r = exec();
    return modalResult_ != mrNone ? modalResult_ : r;
}

void VelmoDialog::SetModalResult(int result) {
    modalResult_ = result;
    // Closes through close(), so FormCloseQuery can still veto.
    if (result != mrNone && isVisible()) close();
}

void VelmoDialog::SetButtonResult(QAbstractButton* button, int result) {
    QObject::connect(button, &QAbstractButton::clicked, this, [this, result] { SetModalResult(result); });
}

void VelmoDialog::SetDefaultButton(QPushButton* button) { button->setDefault(true); }

void VelmoDialog::accept() { SetModalResult(mrOk); }

// Escape's default path and the title-bar close both go through closeEvent, which turns a close
// with no result into mrCancel.
void VelmoDialog::reject() { close(); }

void VelmoDialog::showEvent(QShowEvent* event) {
    // Only a show made from code centres the dialog and runs FormShow, after Qt's own handling; a
    // show from the window system skips both.
    if (!event->spontaneous()) {
        if (screenCenter_) CenterOnScreen(*this);
        QDialog::showEvent(event);
        FormShow();
        return;
    }
    QDialog::showEvent(event);
}

void VelmoDialog::closeEvent(QCloseEvent* event) {
    // While done() runs below, a further close event is accepted at once, without asking the form
    // again.
    if (closing_) {
        event->accept();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        // A veto clears the result, so a later close cannot reuse a stale one.
        modalResult_ = mrNone;
        event->ignore();
        return;
    }
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    FormClose();
    event->accept();
    closing_ = true;
    QDialog::done(modalResult_);
    closing_ = false;
}

void VelmoDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape clicks the cancel button only when it is enabled and visible. Otherwise the key
        // is swallowed, so Escape never closes the dialog by itself.
        if (cancelButton_ && cancelButton_->isEnabled() && cancelButton_->isVisible()) cancelButton_->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- main window -------------------------------------------------------------

VelmoMainWindow::VelmoMainWindow(QWidget* parent) : QMainWindow(parent) {}

void VelmoMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // With showEachTime_, FormShow runs on every show made from code, but only the first show
    // centres the window. Otherwise FormShow runs once, through a zero-delay timer, so it comes
    // after the show event has been handled.
    if (showEachTime_ && !event->spontaneous()) {
        if (!shown_ && screenCenter_) CenterOnScreen(*this);
        shown_ = true;
        FormShow();
        return;
    }
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    if (screenCenter_) CenterOnScreen(*this);
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void VelmoMainWindow::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// FormResize runs after Qt has applied the new size.
void VelmoMainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}
