#pragma once

#include <QLabel>
#include <string>

/// A line of static text that sizes itself to its caption on one line. With
/// ShowAccelChar on (the default) a "&" marks the accelerator: it is not drawn
/// and the letter after it is underlined; off, the caption is drawn exactly.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    /// The caption as local 8-bit bytes; text() gives it as it reads on screen.
    std::string Caption() const;
    void setCaption(const std::string& caption);

    bool ShowAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showCaption();

    QString caption_;
    bool showAccelChar_ = true;
};
