// Times what a screen reader costs a view at the end of a large text. It runs
// on the accessibility bus, where Qt's AT-SPI bridge makes accessibility
// active and the view announces every change (QAccessible::setActive alone
// does not make QAccessible::isActive() true on the offscreen platform). The
// destination view holds the massaged form of a 1 GiB UTF-8 source, as after
// a run. After each key pressed at its end, a reader's questions are asked
// as a screen reader asks them: the caret, the line at it and the character
// count. Each key with its questions is timed, wall and processor time, 20
// times. So is the first question at the end: at once after the text is set,
// when it waits for what is left of the count of the text's checkpoints on a
// thread of their own (whose processor time is shown too), and after the
// text is set again and that count has had time to end, as a reader who
// gets to the end a moment later finds it.
//
// Usage: bash tests/e2e/run_on_a11y_bus.sh build/bench/reader_bench [file]
// (default: a 1 GiB UTF-8 text generated in /tmp/reader-bench.txt and
// deleted at the end)
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "massage/files/text_file.h"
#include "massage/passes/copy_run.h"
#include "platform/memo/TMemo.h"
#include "platform/memo/memo_accessible.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kTextSize = std::size_t { 1 } << 30;
constexpr int kRepeats = 20;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Processor time this thread has used, in ms: on a busy machine wall time
/// includes waiting for a core, processor time does not.
double threadMilliseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// Processor time the whole process has used, in ms.
double processMilliseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// Writes 1 GiB of UTF-8 lines of about 50 bytes: "Café, Ñandú", "日本語", an emoji, the letters a and n.
void generate(const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string bytes;
    char line[96];
    std::size_t written = 0;
    for (std::size_t number = 0; written < kTextSize; ++number) {
        const int length = std::snprintf(
            line, sizeof line, "%010zu Caf\u00e9, \u00d1and\u00fa banana \u65e5\u672c\u8a9e \U0001F600\r\n", number);
        // The last line, cut short, is blanks: the text stays valid UTF-8.
        const std::size_t take = std::min(static_cast<std::size_t>(length), kTextSize - written);
        if (take == static_cast<std::size_t>(length))
            bytes.append(line, take);
        else
            bytes.append(take, ' ');
        written += take;
        if (bytes.size() >= (1 << 20) || written == kTextSize) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            bytes.clear();
        }
    }
}

QAccessibleTextInterface* readerOf(TMemo& memo)
{
    return QAccessible::queryAccessibleInterface(&memo)->textInterface();
}

/// What a screen reader asks once told of a change: the caret, the line at it, the character count.
int ask(TMemo& memo)
{
    QAccessibleTextInterface* text = readerOf(memo);
    const int caret = text->cursorPosition();
    int start = 0;
    int end = 0;
    const QString line = text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end);
    return caret + static_cast<int>(line.size()) + text->characterCount();
}

struct Time {
    double wall;
    double processor;
};

Time pressAndAsk(TMemo& memo, Qt::Key key, const QString& typed = {})
{
    const auto start = Clock::now();
    const double startProcessor = threadMilliseconds();
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QApplication::sendEvent(&memo, &event);
    ask(memo);
    return { millisecondsSince(start), threadMilliseconds() - startProcessor };
}

void report(const char* what, std::vector<Time> times)
{
    std::sort(times.begin(), times.end(), [](Time a, Time b) { return a.wall < b.wall; });
    const Time median = times[times.size() / 2];
    const Time worst = times.back();
    std::printf("  %-28s median %7.3f ms (cpu %7.3f)   worst %7.3f ms (cpu %7.3f)\n", what, median.wall,
        median.processor, worst.wall, worst.processor);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication application(argc, argv);
    QAccessible::installFactory(memoAccessibleFactory);
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000)) {
        std::fprintf(stderr, "accessibility is not active: run this on the accessibility bus (run_on_a11y_bus.sh)\n");
        return 1;
    }

    const bool generated = argc < 2;
    const std::string path = generated ? "/tmp/reader-bench.txt" : argv[1];
    if (generated) {
        const auto generateStart = Clock::now();
        generate(path);
        std::printf("generated %s: %.0f ms\n", path.c_str(), millisecondsSince(generateStart));
    }

    TMemo memo;
    memo.setScrollBars(ssBoth);
    memo.resize(800, 600);
    memo.show();
    memo.setFocus();
    QApplication::processEvents();
    // The source's store, its massaged form's too, is read once from the file.
    const auto loadStart = Clock::now();
    massage::LineList source;
    massage::loadFromFile(source, path);
    std::printf("load: %.0f ms\n", millisecondsSince(loadStart));
    const auto setDestination = [&] {
        const auto massageStart = Clock::now();
        std::string lineIn;
        std::string lineOut;
        massage::massageLines(source, memo.Lines(), lineIn, lineOut);
        // The view catches up with its new text: the reader is told of it, and its count starts.
        QApplication::processEvents();
        std::printf("massaged into the view: %.0f ms, %zu bytes, %zu lines, %s\n", millisecondsSince(massageStart),
            memo.Lines().size(), memo.Lines().shownLineCount(), memo.Lines().isUtf8() ? "UTF-8" : "Latin-1");
    };
    const auto firstQuestions = [&](const char* what) {
        QKeyEvent toEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        const auto start = Clock::now();
        const double startProcessor = threadMilliseconds();
        const double startProcess = processMilliseconds();
        QApplication::sendEvent(&memo, &toEnd);
        ask(memo);
        const double wall = millisecondsSince(start);
        const double processor = threadMilliseconds() - startProcessor;
        std::printf("  %-44s %9.3f ms (cpu %7.3f, the count's thread %5.0f): the reader's caret %d of %d\n", what,
            wall, processor, processMilliseconds() - startProcess - processor, readerOf(memo)->cursorPosition(),
            readerOf(memo)->characterCount());
        return wall;
    };

    std::printf("the destination view of %s, at its end, accessibility active:\n", path.c_str());
    setDestination();
    const double counted = firstQuestions("Ctrl+End at once, the first questions");
    QKeyEvent toStart(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
    QApplication::sendEvent(&memo, &toStart);
    setDestination();
    QTest::qWait(static_cast<int>(counted * 2) + 1000);
    firstQuestions("Ctrl+End once counted, the first questions");

    std::vector<Time> left;
    std::vector<Time> right;
    std::vector<Time> typed;
    std::vector<Time> backspace;
    for (int i = 0; i < kRepeats; ++i) {
        left.push_back(pressAndAsk(memo, Qt::Key_Left));
        right.push_back(pressAndAsk(memo, Qt::Key_Right));
        typed.push_back(pressAndAsk(memo, Qt::Key_X, QStringLiteral("x")));
        backspace.push_back(pressAndAsk(memo, Qt::Key_Backspace));
    }
    report("Left", left);
    report("Right", right);
    report("a letter typed", typed);
    report("Backspace", backspace);

    if (generated)
        std::filesystem::remove(path);
    return 0;
}
