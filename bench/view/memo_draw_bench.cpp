// Loads 1 GiB texts into a view and times its draws: texts of short lines at
// their top, middle and end, and texts that are one single line, at their
// start, middle and end; each once in ASCII (shown as it would be in Latin-1)
// and once in UTF-8 with accented letters, CJK characters and emoji. Also
// times keys and edits in the middle of each text, reports the memory the
// process gained beyond the text, and what a million appends cost with a view
// listening. Last, the massaged forms of the ASCII texts, as the destination
// view shows them after a run.
//
// Usage: memo_draw_bench [folder]   (default /tmp/view-bench; the texts are
// generated there once, 4 GiB in all, and left for the next run)
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "massage/files/text_file.h"
#include "massage/passes/copy_run.h"
#include "platform/memo/TMemo.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kTextSize = std::size_t { 1 } << 30;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Resident memory of this process in bytes.
std::size_t residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

/// Writes a file of size bytes made by calling fill(bytes) until it is full, unless it exists already.
template <typename Fill> std::string generate(const std::filesystem::path& path, Fill fill)
{
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) == kTextSize)
        return path.string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string bytes;
    std::size_t written = 0;
    while (written < kTextSize) {
        bytes.clear();
        fill(bytes);
        std::size_t take = std::min(bytes.size(), kTextSize - written);
        if (take < bytes.size()) {
            // The end cut at a character boundary and filled up with blanks,
            // so that a UTF-8 text stays valid.
            while (take > 0 && (static_cast<unsigned char>(bytes[take]) & 0xc0) == 0x80)
                --take;
            bytes.replace(take, std::string::npos, kTextSize - written - take, ' ');
            take = bytes.size();
        }
        out.write(bytes.data(), static_cast<std::streamsize>(take));
        written += take;
    }
    return path.string();
}

/// Lines of about 40 bytes, numbered, with now and then a tab.
void fillLines(std::string& bytes)
{
    static std::size_t number = 0;
    char line[64];
    while (bytes.size() < (1 << 20)) {
        const int length = std::snprintf(
            line, sizeof line, "%010zu line of text%sand more words\r\n", number, number % 7 == 0 ? "\t" : " ");
        bytes.append(line, static_cast<std::size_t>(length));
        ++number;
    }
}

/// One line with no break at all: words, and now and then a tab.
void fillOneLine(std::string& bytes)
{
    static std::size_t number = 0;
    while (bytes.size() < (1 << 20)) {
        bytes += std::to_string(number++);
        bytes += number % 9 == 0 ? "\tword " : " word ";
    }
}

/// UTF-8 lines of about 48 bytes: "Café, Ñandú", "日本語", an emoji, now and then a tab.
void fillUtf8Lines(std::string& bytes)
{
    static std::size_t number = 0;
    char line[96];
    while (bytes.size() < (1 << 20)) {
        const int length = std::snprintf(line, sizeof line,
            "%010zu Caf\u00e9, \u00d1and\u00fa%s\u65e5\u672c\u8a9e \U0001F600 words\r\n", number,
            number % 7 == 0 ? "\t" : " ");
        bytes.append(line, static_cast<std::size_t>(length));
        ++number;
    }
}

/// One UTF-8 line with no break at all: the same words and characters.
void fillUtf8OneLine(std::string& bytes)
{
    static std::size_t number = 0;
    while (bytes.size() < (1 << 20)) {
        bytes += std::to_string(number++);
        bytes += number % 9 == 0 ? "\t\u00d1and\u00fa \u65e5\u672c\u8a9e \U0001F600 " : " caf\u00e9 \u65e5\u672c ";
    }
}

/// Processor time this thread has used, in ms: on a busy machine a draw's
/// wall time includes waiting for a core, its processor time does not.
double threadMilliseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct DrawTime {
    double wall;
    double processor;
};

DrawTime timedDraw(TMemo& memo, QImage& image)
{
    const auto start = Clock::now();
    const double startProcessor = threadMilliseconds();
    memo.render(&image);
    return { millisecondsSince(start), threadMilliseconds() - startProcessor };
}

double draw(TMemo& memo, QImage& image)
{
    return timedDraw(memo, image).wall;
}

void press(TMemo& memo, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&memo, &event);
}

/// Scrolls as the user would with the bars: each to this share of its range (0 the start, 1 the end).
void scrollToShare(TMemo& memo, double lineShare, double columnShare)
{
    for (const auto& [bar, share] :
        { std::pair { memo.verticalScrollBar(), lineShare }, std::pair { memo.horizontalScrollBar(), columnShare } })
        bar->setValue(static_cast<int>(std::lround(share * bar->maximum())));
}

void drawAt(const char* what, TMemo& memo, QImage& image, double lineShare, double columnShare)
{
    scrollToShare(memo, lineShare, columnShare);
    std::vector<DrawTime> times;
    for (int i = 0; i < 10; ++i)
        times.push_back(timedDraw(memo, image));
    const DrawTime first = times.front();
    std::sort(times.begin(), times.end(), [](DrawTime a, DrawTime b) { return a.wall < b.wall; });
    const DrawTime worst = times.back();
    std::printf("  %-40s first %6.2f ms (cpu %5.2f)   median %5.2f ms   worst %6.2f ms (cpu %5.2f)\n", what, first.wall,
        first.processor, times[times.size() / 2].wall, worst.wall, worst.processor);
}

/// Times a view of the file's text, or (massaged) of its massaged form, as
/// the destination view shows it after a run: made from the source's store
/// whenever it is drawn.
void benchText(const char* title, const std::string& path, bool oneLine, bool massaged = false)
{
    std::printf("%s (%s)\n", title, path.c_str());
    TMemo memo;
    memo.setScrollBars(ssBoth);
    memo.setWordWrap(false);
    memo.resize(800, 600);
    memo.show();
    QApplication::processEvents();
    QImage image(memo.size(), QImage::Format_ARGB32_Premultiplied);
    draw(memo, image);

    const std::size_t before = residentBytes();
    auto start = Clock::now();
    if (massaged) {
        // The source list goes at the end of this block; the massaged form keeps its store.
        massage::LineList source;
        massage::loadFromFile(source, path);
        std::string lineIn;
        std::string lineOut;
        massage::massageLines(source, memo.Lines(), lineIn, lineOut);
    } else {
        memo.Lines().loadFromFile(path);
    }
    std::printf("  %s: %.0f ms, %zu bytes, %zu lines, longest %zu bytes, %s\n", massaged ? "load and massage" : "load",
        millisecondsSince(start), memo.Lines().size(), memo.Lines().shownLineCount(), memo.Lines().longestLineLength(),
        memo.Lines().isUtf8() ? "UTF-8" : "Latin-1");

    const std::size_t loaded = residentBytes();
    // Down the lines of a text of many, along the one line of the other.
    const double lineShare = oneLine ? 0 : 1;
    const double columnShare = oneLine ? 1 : 0;
    drawAt("draw at the top (the first after the load)", memo, image, 0, 0);
    drawAt(oneLine ? "draw scrolled to the middle column" : "draw at the middle line", memo, image, lineShare / 2,
        columnShare / 2);
    drawAt(oneLine ? "draw scrolled to the last column" : "draw at the last line", memo, image, lineShare, columnShare);

    start = Clock::now();
    press(memo, Qt::Key_Home, Qt::ControlModifier);
    press(memo, Qt::Key_End, Qt::ControlModifier);
    const double keys = millisecondsSince(start);
    const double afterKeys = draw(memo, image);
    std::printf("  Ctrl+Home, Ctrl+End: %.2f ms, then draw %.2f ms\n", keys, afterKeys);
    press(memo, Qt::Key_A, Qt::ControlModifier);
    std::printf("  Ctrl+A, then draw: %.2f ms\n", draw(memo, image));

    // A click in the middle of the text, one letter typed there, Backspace,
    // undo and redo, word steps and a word deleted.
    scrollToShare(memo, lineShare / 2, columnShare / 2);
    const QPointF inside(20, 5);
    QMouseEvent click(QEvent::MouseButtonPress, inside, memo.viewport()->mapToGlobal(inside), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &click);
    for (const auto& [name, key, modifiers] : { std::tuple { "typing a letter", Qt::Key_X, Qt::NoModifier },
             std::tuple { "Backspace", Qt::Key_Backspace, Qt::NoModifier },
             std::tuple { "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier },
             std::tuple { "Ctrl+Y", Qt::Key_Y, Qt::ControlModifier },
             std::tuple { "Ctrl+Right", Qt::Key_Right, Qt::ControlModifier },
             std::tuple { "Ctrl+Left", Qt::Key_Left, Qt::ControlModifier },
             std::tuple { "Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier },
             std::tuple { "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier } }) {
        start = Clock::now();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, key == Qt::Key_X ? QStringLiteral("x") : QString());
        QApplication::sendEvent(&memo, &event);
        const double edit = millisecondsSince(start);
        const DrawTime after = timedDraw(memo, image);
        std::printf(
            "  %s in the middle: %.1f ms, then draw %.2f ms (cpu %.2f)\n", name, edit, after.wall, after.processor);
    }

    const std::size_t after = residentBytes();
    const std::size_t gained = after > before ? after - before : 0;
    const std::size_t beyond = gained > memo.Lines().size() ? gained - memo.Lines().size() : 0;
    std::printf("  memory: process gained %.1f MiB for a text of %.1f MiB: %.3f%% beyond the text, of which "
                "%.2f MiB came with the draws and keys after the load\n\n",
        static_cast<double>(gained) / (1 << 20), static_cast<double>(memo.Lines().size()) / (1 << 20),
        100.0 * static_cast<double>(beyond) / static_cast<double>(memo.Lines().size()),
        static_cast<double>(after > loaded ? after - loaded : 0) / (1 << 20));
}

void benchAppends()
{
    constexpr int kLines = 1000000;
    const std::string line = "0123456789 a line of about forty bytes";
    massage::LineList bare;
    auto start = Clock::now();
    for (int i = 0; i < kLines; ++i)
        bare.append(line);
    const double bareTime = millisecondsSince(start);

    TMemo memo;
    memo.resize(800, 600);
    memo.show();
    QApplication::processEvents();
    start = Clock::now();
    for (int i = 0; i < kLines; ++i)
        memo.Lines().append(line);
    const double viewTime = millisecondsSince(start);
    start = Clock::now();
    QApplication::processEvents();
    const double catchUp = millisecondsSince(start);
    std::printf("A million appends: %.0f ms into a bare line list, %.0f ms into a shown view, then %.2f ms for "
                "the view to catch up and repaint once\n",
        bareTime, viewTime, catchUp);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp/view-bench";
    std::filesystem::create_directories(folder);
    const std::string lines = generate(folder / "lines.txt", fillLines);
    const std::string oneLine = generate(folder / "one_line.txt", fillOneLine);
    const std::string utf8Lines = generate(folder / "utf8_lines.txt", fillUtf8Lines);
    const std::string utf8OneLine = generate(folder / "utf8_one_line.txt", fillUtf8OneLine);

    benchAppends();
    std::printf("\n");
    benchText("1 GiB of ~40-byte lines", lines, false);
    benchText("1 GiB single line", oneLine, true);
    benchText("1 GiB of ~48-byte UTF-8 lines", utf8Lines, false);
    benchText("1 GiB single UTF-8 line", utf8OneLine, true);
    benchText("the massaged form of 1 GiB of ~40-byte lines", lines, false, true);
    benchText("the massaged form of a 1 GiB single line", oneLine, true, true);
    return 0;
}
