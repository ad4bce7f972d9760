#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/form_layout.h"
#include "platform/published.h"

/// A window built from its stored layout. A form class calls ReadLayout from
/// its constructor with its layout and its two tables; the form owns the
/// components it creates and frees them with itself.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    /// The frame's top and left edges on the screen, in pixels.
    int Top() const { return pos().y(); }
    void setTop(int top) { move(pos().x(), top); }
    int Left() const { return pos().x(); }
    void setLeft(int left) { move(left, pos().y()); }

    /// Size of the client area, the window without its frame.
    int ClientWidth() const { return width(); }
    void setClientWidth(int width) { resize(width, height()); }
    int ClientHeight() const { return height(); }
    void setClientHeight(int height) { resize(width(), height); }

    /// The window's caption, as local 8-bit bytes.
    std::string Caption() const;
    void setCaption(const std::string& caption);

    /// The colour of the client area.
    QColor Color() const;
    void setColor(const QColor& color);

    /// The window's font, which its controls take too.
    QFont Font() const { return font(); }
    void setFont(const QFont& font) { QWidget::setFont(font); }

    /// The components in the order they were created.
    const std::vector<QObject*>& Components() const { return components_; }

    /// Lets a test choose the text height the display is taken to render the
    /// form's font at (which decides the layout's scale); nothing measures it again.
    static void setTextHeightOverride(std::optional<int> height);

protected:
    /// Reads layout: the window's settings, then each component in order
    /// (created, placed, scaled, put into its field, its events bound), then
    /// runs OnCreate. Fails with ELayoutError on a name that the layout or the
    /// tables do not know; a failure in OnCreate is shown, not raised.
    void ReadLayout(const FormLayout& layout, const FieldTable& fields, const HandlerTable& handlers);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Scale {
        int multiplier = 1;
        int divisor = 1;
        int operator()(int value) const;
    };

    Scale readWindowSettings(const FormLayout& layout);
    QObject* readComponent(const ComponentLayout& component, const Scale& scale, const HandlerTable& handlers);
    void publish(const ComponentLayout& component, QObject* created, const FieldTable& fields);
    void checkEveryFieldFilled(const FieldTable& fields) const;
    void chainTabOrder();
    TNotifyEvent formEvent(const FormLayout& layout, const std::string& event, const HandlerTable& handlers) const;
    bool belongsHere(QObject* watched) const;
    void focusFirstControl();
    /// Moves the window just enough to bring its whole frame into the screen's
    /// work area, the top left corner first where it is larger than that.
    void keepOnScreen();

    std::vector<QObject*> components_;
    std::vector<std::pair<int, QWidget*>> tabOrder_;
    std::vector<std::string> filledFields_;
};
