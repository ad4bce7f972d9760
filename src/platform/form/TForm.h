#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/dialogs/TOpenDialog.h"
#include "platform/form/form_layout.h"
#include "platform/form/published.h"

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
    int ClientHeight() const { return height(); }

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

protected:
    /// Reads layout (see FormReader): the window's settings, then each
    /// component in order (created, placed, scaled, put into its field, its
    /// events bound), then runs OnCreate. Fails with ELayoutError on a name
    /// that the layout or the tables do not know; a failure in OnCreate is
    /// shown, not raised. The form's file dialogs choose files with chooser.
    void ReadLayout(const FormLayout& layout, const FieldTable& fields, const HandlerTable& handlers,
        const TOpenDialog::Chooser& chooser = {});

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills components_ and tabOrder_ while it reads the layout.
    friend class FormReader;

    void chainTabOrder();
    void focusFirstControl();
    /// Moves the window just enough to bring its whole frame into the screen's
    /// work area, the top left corner first where it is larger than that.
    void keepOnScreen();

    std::vector<QObject*> components_;
    std::vector<std::pair<int, QWidget*>> tabOrder_;
};
