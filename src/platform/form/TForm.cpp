#include "platform/form/TForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <algorithm>

#include "platform/application/TScreen.h"
#include "platform/application/qt_text.h"
#include "platform/application/window_membership.h"
#include "platform/controls/TButton.h"
#include "platform/controls/accelerators.h"
#include "platform/form/form_reader.h"

TForm::TForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
}

TForm::~TForm()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

std::string TForm::Caption() const
{
    return fromQt(windowTitle());
}

void TForm::setCaption(const std::string& caption)
{
    setWindowTitle(toQt(caption));
}

QColor TForm::Color() const
{
    return palette().color(QPalette::Window);
}

void TForm::setColor(const QColor& color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, color);
    setPalette(colors);
    setAutoFillBackground(true);
}

void TForm::ReadLayout(const FormLayout& layout, const FieldTable& fields, const HandlerTable& handlers,
    const TOpenDialog::Chooser& chooser)
{
    const TNotifyEvent onCreate = FormReader(*this, fields, handlers, chooser).read(layout);
    chainTabOrder();
    qApp->installEventFilter(this);
    callHandler(onCreate, this);
}

void TForm::chainTabOrder()
{
    std::stable_sort(tabOrder_.begin(), tabOrder_.end(),
        [](const auto& left, const auto& right) { return left.first < right.first; });
    for (std::size_t i = 1; i < tabOrder_.size(); ++i)
        QWidget::setTabOrder(tabOrder_[i - 1].second, tabOrder_[i].second);
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Before the window is mapped: it never shows anywhere else.
    if (!event->spontaneous())
        keepOnScreen();
    if (focusWidget() == nullptr)
        focusFirstControl();
}

void TForm::keepOnScreen()
{
    // A form places itself where it likes (by a formula over the screen's
    // size, say); on a small or scaled screen that can put the title bar out
    // of reach. A position that fits is kept exactly.
    const QRect area = Screen->WorkAreaRect();
    if (area.isEmpty())
        return;
    const QRect frame = frameGeometry();
    const int left = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
    if (left != frame.left() || top != frame.top())
        move(left, top);
}

void TForm::focusFirstControl()
{
    for (const auto& [order, widget] : tabOrder_) {
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    // Alt+letter is taken before Qt's shortcuts see it: Qt is told the key is
    // wanted (ShortcutOverride accepted), and the key press then clicks the
    // first enabled button, in creation order, whose caption marks the letter.
    const bool overrideAsked = event->type() == QEvent::ShortcutOverride;
    if ((overrideAsked || event->type() == QEvent::KeyPress) && belongsToWindow(watched, this)) {
        const auto letter = altLetterOf(*static_cast<QKeyEvent*>(event));
        if (letter && anyMarks(components_, *letter)) {
            event->accept();
            if (!overrideAsked) {
                if (TButton* target = acceleratorTarget(components_, *letter))
                    target->click();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
