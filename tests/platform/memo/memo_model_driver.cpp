#include "memo_model_driver.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "memo_model.h"
#include "platform/memo/TMemo.h"
#include "platform/memo/memo_accessible.h"

namespace memo_model {

namespace {

using Alphabet = std::vector<std::string_view>;

const Alphabet kPlain { "a", "b", "z", "Q", "0", "7", "_", " ", " ", ".", ",", "\t", "\r\n", "\r", "\n" };
// é, €, 日 (wide), 😀 (wide, a surrogate pair for a screen reader)
const Alphabet kMultiByte { "\xc3\xa9", "\xe2\x82\xac", "\xe6\x97\xa5", "\xf0\x9f\x98\x80" };
// é × ÿ Ä: bytes that never follow a lead byte, so each makes the text Latin-1
const Alphabet kLatin1 { "\xe9", "\xd7", "\xff", "\xc4" };
// A byte that starts no valid sequence, or a lead byte that ends too soon
const Alphabet kInvalid { "\xff", "\x80", "\xc3" };
// What an edit from outside may put into a UTF-8 text, each byte of it
// invalid where it stands: stray continuation bytes, bytes that never start
// a sequence, a lead byte cut short, the overlong forms of NUL and U+007F, an
// encoded surrogate. Put next to each other by later edits, or into é or 日,
// they may make valid sequences, but only ones of Latin-1 letters, CJK
// ideographs and Hangul syllables: the lead bytes here and in é and 日 are
// C3, E6 and ED, and the continuation bytes ED can take make Hangul.
// (Those of € and 😀 could make any of thousands of characters the model
// knows nothing of, so strays go into no other character.)
const Alphabet kStray { "\x80", "\xbf", "\xa9", "\xa0", "\xc3", "\xc0", "\xc1", "\xf5", "\xf8", "\xff", "\xc0\x80",
    "\xc1\xbf", "\xed\xa0\x80", "\xed\xbf\xbf", "\xc3\xc3" };

/// Whether a stray may go into the character at offset, after its first byte.
bool mayBeSplit(std::string_view text, std::size_t offset)
{
    const auto lead = static_cast<unsigned char>(text[offset]);
    return lead == 0xc3 || lead == 0xe6;
}

Alphabet joined(std::initializer_list<const Alphabet*> parts)
{
    Alphabet all;
    for (const Alphabet* part : parts)
        all.insert(all.end(), part->begin(), part->end());
    return all;
}

/// Up to 255 pieces of alphabet, chosen by a generator the input seeds (so
/// that a long text takes few bytes of it), the whole repeated up to 9 times.
std::string piecesOf(Input& input, const Alphabet& alphabet)
{
    const std::size_t pieces = input.number(1);
    std::uint32_t state = static_cast<std::uint32_t>(input.number(2)) | 1;
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) {
        state ^= state << 13; // xorshift32
        state ^= state >> 17;
        state ^= state << 5;
        text += alphabet[state % alphabet.size()];
    }
    const std::size_t repeat = input.number(1);
    std::string whole;
    for (std::size_t i = 0; i < (repeat >= 0xf8 ? repeat - 0xf6 : 1); ++i)
        whole += text;
    return whole;
}

QString qtText(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

/// A selection of the model's text offered as the X11 PRIMARY selection:
/// its bytes, or none while they are to be read when first asked for (then
/// none if the text has changed since).
struct Primary {
    std::size_t first;
    std::size_t last;
    std::uint64_t version; // the model's text it stands for
    std::optional<std::string> bytes;
};

/// One user, one view, one model.
class Driver {
public:
    Driver(Input& input, TMemo& view)
        : input_(input)
        , view_(view)
    {
        const QFontMetricsF metrics(view_.font());
        cellWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('0')));
        cellHeight_ = std::ceil(metrics.height());
        // A triple-click ends what a double-click of the last sequence began;
        // the load that comes first puts everything else back as it was.
        const QPointF corner(1, 1);
        for (const QEvent::Type type : { QEvent::MouseButtonDblClick, QEvent::MouseButtonPress })
            mouse(type, corner, Qt::LeftButton, Qt::NoModifier);
        mouse(QEvent::MouseButtonRelease, corner, Qt::NoButton, Qt::NoModifier);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        clipboard_ = "before";
        if (clipboard->supportsSelection())
            clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
        offerDue_ = false; // what those clicks offered is gone
        view_.setReadOnly(false);
    }

    std::string run()
    {
        load();
        drain();
        std::string difference = differences();
        while (difference.empty() && !input_.empty()) {
            act();
            settleOffer();
            drain();
            primaryBuilt();
            difference = differences();
        }
        if (difference.empty())
            return {};
        // The difference first, then the actions that led to it, the last of them at most.
        std::ostringstream out;
        out << difference << "model's text "
            << QByteArray::fromStdString(model_.text()).toPercentEncoding().toStdString() << "\nafter:\n";
        const std::size_t shown = std::min<std::size_t>(actions_.size(), 40);
        if (shown < actions_.size())
            out << "(" << actions_.size() - shown << " actions before)\n";
        for (std::size_t i = actions_.size() - shown; i < actions_.size(); ++i)
            out << actions_[i] << "\n";
        return out.str();
    }

private:
    void act()
    {
        const bool shift = input_.number(1) & 1;
        switch (input_.number(1) % 28) {
        case 0:
            type(std::string(kPlain[input_.number(1) % 11]));
            break;
        case 1:
            type(std::string(kMultiByte[input_.number(1) % kMultiByte.size()]));
            break;
        case 2:
            key(Qt::Key_Backspace, Qt::NoModifier, "Backspace");
            model_.deleteSelectionOr(model_.stepLeft(model_.caret()), model_.caret());
            break;
        case 3:
            key(Qt::Key_Delete, Qt::NoModifier, "Delete");
            model_.deleteSelectionOr(model_.caret(), model_.stepRight(model_.caret()));
            break;
        case 4:
            key(Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace");
            model_.deleteSelectionOr(model_.wordLeft(model_.caret()), model_.caret());
            break;
        case 5:
            key(Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Delete");
            model_.deleteSelectionOr(model_.caret(), model_.wordRight(model_.caret()));
            break;
        case 6:
            key(Qt::Key_Return, Qt::NoModifier, "Enter");
            model_.replaceSelection("\r\n", false);
            break;
        case 7: {
            clipboard_ = piecesOf(input_, joined({ &kPlain, &kMultiByte }));
            QGuiApplication::clipboard()->setText(qtText(clipboard_));
            actions_.push_back(
                "clipboard set to " + QByteArray::fromStdString(clipboard_).toPercentEncoding().toStdString());
            paste();
            break;
        }
        case 8:
            paste();
            break;
        case 9:
            key(Qt::Key_C, Qt::ControlModifier, "Ctrl+C");
            copy(false);
            break;
        case 10:
            key(Qt::Key_X, Qt::ControlModifier, "Ctrl+X");
            copy(true);
            break;
        case 11:
            key(Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z");
            model_.undo();
            break;
        case 12:
            if (shift)
                key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z");
            else
                key(Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y");
            model_.redo();
            break;
        case 13:
            stepKey(shift);
            break;
        case 14:
            wordKey(shift);
            break;
        case 15:
            endKey(shift);
            break;
        case 16:
            key(Qt::Key_A, Qt::ControlModifier, "Ctrl+A");
            model_.selectAll();
            break;
        case 17:
            click(shift);
            break;
        case 18:
            drag();
            break;
        case 19:
            doubleClick(shift);
            break;
        case 20:
            load();
            break;
        case 21:
            copyThenType(shift);
            break;
        case 22:
            for (std::size_t letters = 1 + input_.number(1) % 6; letters > 0; --letters)
                type(std::string(kPlain[input_.number(1) % 7]));
            break;
        case 23:
            insertStrays();
            break;
        case 24:
            lineKey(shift);
            break;
        case 25:
            middleClick();
            break;
        case 26:
            menuCommand();
            break;
        case 27:
            model_.setReadOnly(!model_.readOnly());
            view_.setReadOnly(model_.readOnly());
            actions_.emplace_back(model_.readOnly() ? "made read-only" : "made editable");
            break;
        }
    }

    void load()
    {
        static const Alphabet utf8 = joined({ &kPlain, &kMultiByte });
        static const Alphabet latin1 = joined({ &kPlain, &kLatin1 });
        static const Alphabet invalid = joined({ &kPlain, &kMultiByte, &kInvalid });
        static const std::array<std::pair<const char*, const Alphabet*>, 6> kinds { {
            { "empty", nullptr },
            { "plain", &kPlain },
            { "UTF-8", &utf8 },
            { "Latin-1", &latin1 },
            { "invalid UTF-8", &invalid },
            { "UTF-8, then stray bytes", &utf8 },
        } };
        const std::size_t kind = input_.number(1) % kinds.size();
        const auto& [name, alphabet] = kinds[kind];
        std::string bytes = alphabet ? piecesOf(input_, *alphabet) : std::string();
        static const std::array<std::string_view, 4> kLastBreaks { "", "\r\n", "\r", "\n" };
        bytes += kLastBreaks[input_.number(1) % kLastBreaks.size()];
        actions_.push_back(
            std::string("load ") + name + ": " + QByteArray::fromStdString(bytes).toPercentEncoding().toStdString());
        view_.Lines().setText(bytes);
        model_.load(bytes);
        if (kind == kinds.size() - 1) // the text is UTF-8, whatever is put in after
            insertStrays();
    }

    /// A few stray bytes put into the text from outside, through the line
    /// list, where a character starts, or into é or 日 in a UTF-8 text.
    void insertStrays()
    {
        for (std::size_t strays = 1 + input_.number(1) % 3; strays > 0; --strays) {
            const std::string& text = model_.text();
            std::vector<std::size_t> places;
            for (std::size_t at = 0; at < text.size(); at = model_.stepRight(at)) {
                places.push_back(at);
                const std::size_t next = model_.stepRight(at);
                for (std::size_t inside = at + 1; model_.isUtf8() && mayBeSplit(text, at) && inside < next; ++inside)
                    places.push_back(inside);
            }
            places.push_back(text.size());
            const std::size_t offset = places[input_.number(2) % places.size()];
            const std::string_view bytes = kStray[input_.number(1) % kStray.size()];
            actions_.push_back("insert from outside at " + std::to_string(offset) + ": "
                + QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toPercentEncoding().toStdString());
            view_.Lines().insert(offset, bytes);
            model_.insertFromOutside(offset, bytes);
        }
    }

    /// Sends an event once the model has caught up with the one before it.
    void send(QEvent& event, QWidget* to)
    {
        settleOffer();
        QApplication::sendEvent(to, &event);
    }

    void key(Qt::Key which, Qt::KeyboardModifiers modifiers, const char* name, const QString& text = {})
    {
        actions_.emplace_back(name);
        QKeyEvent event(QEvent::KeyPress, which, modifiers, text);
        send(event, &view_);
        offerDue_ = true;
    }

    void type(const std::string& utf8)
    {
        const QString text = qtText(utf8);
        actions_.push_back("type " + QByteArray::fromStdString(utf8).toPercentEncoding().toStdString());
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, text);
        send(event, &view_);
        offerDue_ = true;
        const std::string bytes = model_.bytesOf(text);
        if (!bytes.empty())
            model_.replaceSelection(bytes, true);
    }

    void paste()
    {
        key(Qt::Key_V, Qt::ControlModifier, "Ctrl+V");
        const std::string bytes = model_.bytesOf(qtText(clipboard_));
        if (!bytes.empty())
            model_.replaceSelection(bytes, false);
    }

    /// The copy or cut of the selection as the model sees it: refused past
    /// the largest, a large cut made once its copy is whole.
    void copy(bool cut)
    {
        if (!model_.hasSelection() || (cut && model_.readOnly()))
            return;
        const std::size_t first = model_.selectionFirst();
        const std::size_t last = model_.selectionLast();
        std::string bytes = model_.clipboardBytes(first, last);
        if (bytes.size() > kLimits.largestBytes)
            return;
        clipboard_ = std::move(bytes);
        if (!cut)
            return;
        if (last - first > kLimits.atOnceBytes) {
            model_.moveTo(first, false);
            model_.moveTo(last, true);
        }
        model_.replaceSelection({}, false);
    }

    /// A copy or cut, and a letter typed at once: one made in the background
    /// is refused by the change, the clipboard as it was; a read-only view
    /// refuses the letter instead. A copy of a selection built for PRIMARY
    /// already takes those bytes at once.
    void copyThenType(bool cut)
    {
        const bool background = model_.hasSelection() && !model_.readOnly()
            && model_.selectionLast() - model_.selectionFirst() > kLimits.atOnceBytes
            && (cut || !primaryHoldsSelection());
        if (cut)
            key(Qt::Key_X, Qt::ControlModifier, "Ctrl+X");
        else
            key(Qt::Key_C, Qt::ControlModifier, "Ctrl+C");
        if (!background)
            copy(cut);
        type("k");
    }

    void stepKey(bool shift)
    {
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        const bool left = input_.number(1) & 1;
        key(left ? Qt::Key_Left : Qt::Key_Right, modifiers,
            left ? (shift ? "Shift+Left" : "Left") : (shift ? "Shift+Right" : "Right"));
        if (model_.hasSelection() && !shift)
            model_.moveTo(left ? model_.selectionFirst() : model_.selectionLast(), false);
        else
            model_.moveTo(left ? model_.stepLeft(model_.caret()) : model_.stepRight(model_.caret()), shift);
    }

    void wordKey(bool shift)
    {
        const Qt::KeyboardModifiers modifiers = Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier);
        const bool left = input_.number(1) & 1;
        key(left ? Qt::Key_Left : Qt::Key_Right, modifiers, left ? "Ctrl+Left" : "Ctrl+Right");
        actions_.back() += shift ? " with Shift" : "";
        model_.moveTo(left ? model_.wordLeft(model_.caret()) : model_.wordRight(model_.caret()), shift);
    }

    /// Up, Down, PageUp or PageDown, a page the lines the view's viewport shows whole.
    void lineKey(bool shift)
    {
        static const std::array<std::pair<Qt::Key, const char*>, 4> kKeys { {
            { Qt::Key_Up, "Up" },
            { Qt::Key_Down, "Down" },
            { Qt::Key_PageUp, "PageUp" },
            { Qt::Key_PageDown, "PageDown" },
        } };
        const std::size_t which = input_.number(1) % kKeys.size();
        key(kKeys[which].first, shift ? Qt::ShiftModifier : Qt::NoModifier, kKeys[which].second);
        actions_.back() += shift ? " with Shift" : "";
        const auto page
            = std::max<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(view_.viewport()->height() / cellHeight_));
        const std::ptrdiff_t lines = which < 2 ? 1 : page;
        model_.moveLines(which % 2 == 0 ? -lines : lines, shift);
    }

    void endKey(bool shift)
    {
        const std::size_t which = input_.number(1) % 4;
        const bool control = which >= 2;
        const bool home = which % 2 == 0;
        Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        if (control)
            modifiers |= Qt::ControlModifier;
        key(home ? Qt::Key_Home : Qt::Key_End, modifiers, home ? "Home" : "End");
        actions_.back() += std::string(control ? " with Ctrl" : "") + (shift ? " with Shift" : "");
        const std::size_t caret = model_.caret();
        if (control)
            model_.moveTo(home ? 0 : model_.text().size(), shift);
        else
            model_.moveTo(home ? model_.lineStart(caret) : model_.lineEnd(caret), shift);
    }

    /// A place of the text to point at, as the input chooses it: the start of
    /// a character of a line, its end, or a few cells past the end.
    struct Target {
        std::size_t line;
        std::size_t column;
        std::size_t offset; // the caret place there
    };

    Target target()
    {
        const std::size_t lines = model_.lineOf(model_.text().size()) + 1;
        const std::size_t line = input_.number(1) % lines;
        const std::size_t start = model_.startOfLine(line);
        const std::size_t end = model_.lineEnd(start);
        std::size_t characters = 0;
        for (std::size_t at = start; at < end; at = model_.stepRight(at))
            ++characters;
        std::size_t wanted = input_.number(1) % (characters + 3);
        std::size_t offset = start;
        for (; wanted > 0 && offset < end; --wanted)
            offset = model_.stepRight(offset);
        return { line, model_.columnOf(offset) + wanted, offset };
    }

    /// A point just right of the left edge of the target's cell, in the
    /// viewport, wherever the view has scrolled to now.
    QPointF pointAt(const Target& at) const
    {
        const qreal column = static_cast<qreal>(at.column) - view_.horizontalScrollBar()->value();
        const qreal line = static_cast<qreal>(at.line) - view_.verticalScrollBar()->value();
        return { column * cellWidth_ + 1, line * cellHeight_ + cellHeight_ / 2 };
    }

    void mouse(QEvent::Type type, QPointF point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
        Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* viewport = view_.viewport();
        QMouseEvent event(type, point, viewport->mapToGlobal(point), button, buttons, modifiers);
        send(event, viewport);
        if (button == Qt::LeftButton && (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick))
            offerDue_ = true;
    }

    /// A left press at target, as the model sees it: near a double-click,
    /// the third click of a triple-click selects the line.
    void press(const Target& at, bool shift)
    {
        const QPointF point = pointAt(at);
        mouse(QEvent::MouseButtonPress, point, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier);
        const bool third = !shift && doubleClickPlace_
            && (point - *doubleClickPlace_).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
        if (third) {
            offerDue_ = true;
            doubleClickPlace_.reset();
            model_.selectLine(at.offset);
        } else {
            model_.moveTo(at.offset, shift);
        }
    }

    void describe(const char* what, const Target& at)
    {
        actions_.push_back(
            std::string(what) + " at line " + std::to_string(at.line) + " column " + std::to_string(at.column));
    }

    void click(bool shift)
    {
        const Target at = target();
        describe(shift ? "Shift+click" : "click", at);
        press(at, shift);
        mouse(QEvent::MouseButtonRelease, pointAt(at), Qt::NoButton, Qt::NoModifier);
    }

    void drag()
    {
        const Target from = target();
        const Target to = target();
        describe("drag from", from);
        describe("to", to);
        press(from, false);
        mouse(QEvent::MouseMove, pointAt(to), Qt::LeftButton, Qt::NoModifier);
        mouse(QEvent::MouseButtonRelease, pointAt(to), Qt::NoButton, Qt::NoModifier);
        model_.moveTo(to.offset, true);
    }

    void doubleClick(bool third)
    {
        const Target at = target();
        describe(third ? "triple-click" : "double-click", at);
        press(at, false);
        mouse(QEvent::MouseButtonRelease, pointAt(at), Qt::NoButton, Qt::NoModifier);
        const QPointF point = pointAt(at);
        mouse(QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::NoModifier);
        model_.selectWordAt(at.offset);
        mouse(QEvent::MouseButtonRelease, point, Qt::NoButton, Qt::NoModifier);
        doubleClickPlace_ = point;
        if (third) {
            press(at, false);
            mouse(QEvent::MouseButtonRelease, pointAt(at), Qt::NoButton, Qt::NoModifier);
        }
    }

    /// The middle button pressed and let go at a target: where the platform
    /// has a PRIMARY selection (X11), it goes in there unless the view is
    /// read-only; elsewhere nothing happens.
    void middleClick()
    {
        const Target at = target();
        describe("middle-click", at);
        mouse(QEvent::MouseButtonPress, pointAt(at), Qt::MiddleButton, Qt::NoModifier, Qt::MiddleButton);
        mouse(QEvent::MouseButtonRelease, pointAt(at), Qt::NoButton, Qt::NoModifier, Qt::MiddleButton);
        if (!QGuiApplication::clipboard()->supportsSelection() || model_.readOnly())
            return;
        model_.moveTo(at.offset, false);
        const std::string bytes = model_.bytesOf(qtText(readPrimary()));
        if (!bytes.empty())
            model_.replaceSelection(bytes, false);
    }

    /// A command of the view's context menu, chosen as a user would: only
    /// where it is not greyed. Which are greyed is compared with the model.
    void menuCommand()
    {
        static const std::array<const char*, 7> kCommands { "Undo", "Redo", "Cut", "Copy", "Paste", "Delete",
            "Select All" };
        const std::size_t which = input_.number(1) % kCommands.size();
        const QString name = QString::fromLatin1(kCommands[which]);
        const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
        const bool editable = !model_.readOnly();
        const bool offeredAsEnabled[] = { editable && model_.canUndo(), editable && model_.canRedo(),
            editable && model_.hasSelection(), model_.hasSelection(), editable && offered && offered->hasText(),
            editable && model_.hasSelection(), !model_.text().empty() };
        const bool enabled = offeredAsEnabled[which];
        actions_.push_back(std::string("context menu: ") + kCommands[which] + (enabled ? "" : " (greyed)"));
        const std::unique_ptr<QMenu> menu(view_.createStandardContextMenu());
        QAction* command = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().remove(QLatin1Char('&')) == name)
                command = action;
        if (command == nullptr || command->isEnabled() != enabled) {
            menuDifference_ = std::string("context menu: ") + kCommands[which]
                + (command == nullptr          ? " missing"
                        : command->isEnabled() ? " offered"
                                               : " greyed")
                + ", model " + (enabled ? "offered" : "greyed") + "\n";
            return;
        }
        if (!enabled)
            return;
        command->trigger();
        offerDue_ = true;
        switch (which) {
        case 0:
            model_.undo();
            break;
        case 1:
            model_.redo();
            break;
        case 2:
        case 3:
            copy(which == 2);
            break;
        case 4: {
            const std::string bytes = model_.bytesOf(qtText(clipboard_));
            if (!bytes.empty())
                model_.replaceSelection(bytes, false);
            break;
        }
        case 5:
            model_.replaceSelection({}, false);
            break;
        default:
            model_.selectAll();
        }
    }

    /// What the view offers as PRIMARY at the end of a key, a left button let
    /// go, a double- or triple-click or a command of the context menu, once
    /// the model has made the same move: a small selection to be read when
    /// asked for, a large one once built, the same one again left as it is.
    void settleOffer()
    {
        if (!offerDue_)
            return;
        offerDue_ = false;
        if (!QGuiApplication::clipboard()->supportsSelection() || !model_.hasSelection())
            return;
        const Primary offered { model_.selectionFirst(), model_.selectionLast(), model_.version(), std::nullopt };
        const auto same = [&](const Primary& other) {
            return other.first == offered.first && other.last == offered.last && other.version == offered.version;
        };
        if (offered.last - offered.first <= kLimits.atOnceBytes) {
            primary_ = offered;
            return;
        }
        if ((primary_.bytes && same(primary_)) || (primaryBuilding_ && same(*primaryBuilding_)))
            return;
        primaryBuilding_ = offered;
    }

    /// A large selection offered becomes PRIMARY if the text stayed as it was
    /// while it was built, and it is no larger than the largest copy.
    void primaryBuilt()
    {
        if (!primaryBuilding_)
            return;
        const Primary built = *std::exchange(primaryBuilding_, std::nullopt);
        if (built.version != model_.version())
            return;
        std::string bytes = model_.clipboardBytes(built.first, built.last);
        if (bytes.size() <= kLimits.largestBytes)
            primary_ = { built.first, built.last, built.version, std::move(bytes) };
    }

    /// Whether PRIMARY holds the bytes of the selection as it is now.
    bool primaryHoldsSelection() const
    {
        return QGuiApplication::clipboard()->supportsSelection() && model_.hasSelection() && primary_.bytes
            && primary_.first == model_.selectionFirst() && primary_.last == model_.selectionLast()
            && primary_.version == model_.version();
    }

    /// What a program asking for PRIMARY gets now: a small selection's bytes
    /// are read at the first asking, none if the text changed since its offer.
    std::string readPrimary()
    {
        if (!primary_.bytes)
            primary_.bytes = primary_.version == model_.version() ? model_.clipboardBytes(primary_.first, primary_.last)
                                                                  : std::string();
        return *primary_.bytes;
    }

    /// Lets the view do what waits in the event loop: catching up with its
    /// text, the copies it makes in the background.
    static void drain()
    {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        for (int round = 0; round < 100000 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) { }
    }

    /// Reader offsets (UTF-16 units) of a byte offset of the text; one inside a
    /// character counts all of it.
    int readerOffset(std::size_t byte) const { return static_cast<int>(model_.readerText(0, byte).size()); }

    std::string differences()
    {
        std::ostringstream out;
        out << menuDifference_;
        const std::string text = view_.Lines().text();
        if (text != model_.text())
            out << "text " << QByteArray::fromStdString(text).toPercentEncoding().toStdString() << ", model "
                << QByteArray::fromStdString(model_.text()).toPercentEncoding().toStdString() << "\n";
        const std::size_t anchor
            = view_.CaretPos() == view_.SelStart() ? view_.SelStart() + view_.SelLength() : view_.SelStart();
        if (view_.CaretPos() != model_.caret() || anchor != model_.anchor())
            out << "caret " << view_.CaretPos() << " anchor " << anchor << ", model " << model_.caret() << " "
                << model_.anchor() << "\n";
        if (view_.Lines().count() != model_.lineCount())
            out << "lines " << view_.Lines().count() << ", model " << model_.lineCount() << "\n";
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        const QByteArray clipboard = data ? data->data(QStringLiteral("text/plain")) : QByteArray();
        if (clipboard.toStdString() != clipboard_)
            out << "clipboard " << clipboard.toPercentEncoding().toStdString() << ", model "
                << QByteArray::fromStdString(clipboard_).toPercentEncoding().toStdString() << "\n";
        // PRIMARY's bytes once read or built: asking for those of a small
        // selection would read them, which the test leaves to a middle-click.
        if (QGuiApplication::clipboard()->supportsSelection() && primary_.bytes) {
            const QMimeData* offered = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
            const QByteArray primary = offered ? offered->data(QStringLiteral("text/plain")) : QByteArray();
            if (primary.toStdString() != *primary_.bytes)
                out << "PRIMARY " << primary.toPercentEncoding().toStdString() << ", model "
                    << QByteArray::fromStdString(*primary_.bytes).toPercentEncoding().toStdString() << "\n";
        }
        if (!out.str().empty())
            return out.str(); // the reader's text follows from these
        readerDifferences(out);
        return out.str();
    }

    void readerDifferences(std::ostringstream& out)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view_);
        QAccessibleTextInterface* reader = accessible ? accessible->textInterface() : nullptr;
        if (reader == nullptr) {
            out << "no accessible text\n";
            return;
        }
        const QString whole = model_.readerText(0, model_.text().size());
        const auto count = static_cast<int>(whole.size());
        if (reader->characterCount() != count || reader->text(0, count) != whole)
            out << "reader's text " << reader->text(0, reader->characterCount()).toStdString() << " ("
                << reader->characterCount() << "), model " << whole.toStdString() << " (" << count << ")\n";
        if (reader->cursorPosition() != readerOffset(model_.caret()))
            out << "reader's caret " << reader->cursorPosition() << ", model " << readerOffset(model_.caret()) << "\n";
        int start = 0;
        int end = 0;
        reader->selection(0, &start, &end);
        const int first = model_.hasSelection() ? readerOffset(model_.selectionFirst()) : 0;
        const int last = model_.hasSelection() ? readerOffset(model_.selectionLast()) : 0;
        if (reader->selectionCount() != (model_.hasSelection() ? 1 : 0) || start != first || end != last)
            out << "reader's selection " << reader->selectionCount() << " " << start << "-" << end << ", model "
                << first << "-" << last << "\n";
        // A character and a line, at the caret and at a place of the input's choosing.
        for (const std::size_t byte : { model_.caret(), placeOfInput() }) {
            const int offset = readerOffset(byte);
            // A caret inside a character (see ViewModel::characterStartFrom) is read as at its end.
            const std::size_t characterStart = model_.characterStartFrom(byte);
            const std::size_t characterEnd
                = characterStart < model_.text().size() ? model_.stepRight(characterStart) : characterStart;
            expectAt(out, *reader, offset, QAccessible::CharBoundary, characterStart, characterEnd);
            const std::size_t lineEnd = model_.lineEnd(byte);
            expectAt(out, *reader, offset, QAccessible::LineBoundary, model_.lineStart(byte),
                lineEnd < model_.text().size() ? lineEnd + 2 : lineEnd);
        }
    }

    /// A character start of the text, the end included.
    std::size_t placeOfInput()
    {
        std::size_t steps = input_.number(1);
        std::size_t at = 0;
        while (steps-- > 0 && at < model_.text().size())
            at = model_.stepRight(at);
        return at;
    }

    void expectAt(std::ostringstream& out, QAccessibleTextInterface& reader, int offset,
        QAccessible::TextBoundaryType boundary, std::size_t first, std::size_t last)
    {
        int start = 0;
        int end = 0;
        const QString got = reader.textAtOffset(offset, boundary, &start, &end);
        const QString wanted = model_.readerText(first, last);
        if (got != wanted || start != readerOffset(first) || end != readerOffset(last))
            out << "reader's text at " << offset
                << (boundary == QAccessible::CharBoundary ? " (character) " : " (line) ") << got.toStdString() << " "
                << start << "-" << end << ", model " << wanted.toStdString() << " " << readerOffset(first) << "-"
                << readerOffset(last) << "\n";
    }

    Input& input_;
    TMemo& view_;
    ViewModel model_;
    std::string clipboard_; // the bytes the clipboard should hold
    Primary primary_ { 0, 0, 0, "before" }; // what PRIMARY should hold, where the platform has it
    std::optional<Primary> primaryBuilding_; // a large selection offered, PRIMARY once built
    bool offerDue_ = false; // the view offered its selection at the end of the last event
    qreal cellWidth_ = 1;
    qreal cellHeight_ = 1;
    std::optional<QPointF> doubleClickPlace_; // until a triple-click
    std::string menuDifference_; // a command greyed where the model offers it, or offered where not
    std::vector<std::string> actions_;
};

} // namespace

std::string runUserSequence(const std::uint8_t* data, std::size_t size)
{
    static const bool prepared = [] {
        QAccessible::installFactory(memoAccessibleFactory);
        // No blinking caret to wake the event loop; a double-click is followed
        // by a triple-click at any time later, so that whether a press makes
        // one depends on places alone, never on how fast the test runs.
        QApplication::setCursorFlashTime(0);
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(24 * 3600 * 1000);
        return true;
    }();
    (void)prepared;
    // One view for every sequence, made once: making one costs more than most sequences.
    static TMemo* const view = [] {
        auto* made = new TMemo(nullptr, kLimits);
        // Never shown: drawing costs most of a run and is not compared, and
        // keys, the mouse and a screen reader reach a hidden view alike.
        const QFontMetricsF metrics(made->font());
        made->resize(static_cast<int>(40 * metrics.horizontalAdvance(QLatin1Char('0'))) + 2 * made->frameWidth(),
            static_cast<int>(8 * std::ceil(metrics.height())) + 2 * made->frameWidth());
        return made;
    }();
    Input input(data, size);
    Driver driver(input, *view);
    return driver.run();
}

} // namespace memo_model
