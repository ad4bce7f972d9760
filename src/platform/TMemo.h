#pragma once

#include <QAbstractScrollArea>

#include "massage/line_list.h"

/// Which scroll bars a view shows; a bar named here is shown always.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

/// A multi-line text view that draws straight from its line list: the text is
/// held once, in Lines(), however large.
class TMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    /// The text, as the list of its lines. Changing it updates the view.
    massage::LineList& Lines() { return lines_; }
    const massage::LineList& Lines() const { return lines_; }

    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool on) { wordWrap_ = on; }
    bool WantReturns() const { return wantReturns_; }
    void setWantReturns(bool on) { wantReturns_ = on; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void setScrollBars(TScrollStyle style);
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    bool TabStop() const;
    void setTabStop(bool on);
    /// Longest text the user may type in; 0 sets no limit of the view's own.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }

private:
    massage::LineList lines_;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    TScrollStyle scrollBars_ = ssNone;
    bool readOnly_ = false;
    int maxLength_ = 0;
};
