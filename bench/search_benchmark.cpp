// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the range search is in the real window, measured side by side in
// one run: the few-hits search against the bare one-core sieve it is built
// on, the listing of all primes against Qt's floor, a plain text edit given
// the same lines at once (time, memory, how long the window ever went
// unanswered, how soon a posted STOP click and mouse move take effect), and
// PARI/GP doing the same work where gp is installed. Prints figures and
// ratios; it passes or fails nothing. The search uses the cores it may run
// on; taskset shows it on fewer:
//
//   build/bench/bench/search_benchmark              (offscreen by default)
//   taskset -c 0,1 build/bench/bench/search_benchmark

#include "arithmetic/divisor_sum.hpp"
#include "arithmetic/divisor_sum_sieve.hpp"
#include "arithmetic/number_text.hpp"
#include "arithmetic/sieve_ahead.hpp"
#include "commands/commands.hpp"
#include "window/application.hpp"
#include "window/form1.hpp"
#include "window/output_area.hpp"

#include "commands/controls.hpp"
#include "tests/support/known_output.hpp"
#include "tests/support/output_lines.hpp"
#include "tests/support/window_input.hpp"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#ifdef __linux__
#include <sys/resource.h> // the one Linux-only call: peak resident memory
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using quandrelle::Control;
using quandrelle::Form1;
using namespace quandrelle::testing;

namespace {

constexpr std::uint32_t kLimit = 10'000'000;
constexpr std::size_t kPrimes = 664'579; // π(10^7)
constexpr int kListingRuns = 3;

// Peak resident memory in MB, or -1 where it is not measured.
long peakResidentMegabytes() {
#ifdef __linux__
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
#else
    return -1;
#endif
}

// The CPU time of the whole process, all its threads, in seconds.
double processorSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double secondsSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// A fresh window with the limit at 10^7 and, for the primes, k1 = 0, k2 = 1,
// painted as a person sees it before clicking: the measurements are of the
// search, not of a new window's first paint.
void prepare(Form1& window, bool primes) {
    window.show();
    const auto& ui = window.controls();
    if (primes) {
        setUpPrimeListing(ui, quandrelle::kLargestLimitExponent);
    } else {
        raiseLimitToTheTop(ui.VScroll1);
    }
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::printf("the window was never shown\n");
    }
    QCoreApplication::processEvents();
}

// Posts a click or a mouse move from another thread after `delay`, the way
// input arrives from the display at any moment, and remembers when. Where it
// lands is worked out here, on the window's thread; the other thread only
// waits and posts.
class PostedInput {
public:
    PostedInput(QWidget* target, std::chrono::milliseconds delay, bool click, QElapsedTimer& clock)
        : at_(target->width() / 2.0, target->height() / 2.0), global_(target->mapToGlobal(at_)),
          thread_([this, target, delay, click, &clock] {
              std::this_thread::sleep_for(delay);
              postedNs_ = clock.nsecsElapsed();
              if (click) {
                  QCoreApplication::postEvent(
                      target, new QMouseEvent(QEvent::MouseButtonPress, at_, global_,
                                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                  QCoreApplication::postEvent(
                      target, new QMouseEvent(QEvent::MouseButtonRelease, at_, global_,
                                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
              } else {
                  QCoreApplication::postEvent(
                      target, new QMouseEvent(QEvent::MouseMove, at_, global_, Qt::NoButton,
                                              Qt::NoButton, Qt::NoModifier));
              }
          }) {}
    PostedInput(const PostedInput&) = delete;
    PostedInput& operator=(const PostedInput&) = delete;
    PostedInput(PostedInput&&) = delete;
    PostedInput& operator=(PostedInput&&) = delete;
    ~PostedInput() { thread_.join(); }
    [[nodiscard]] qint64 postedNs() const { return postedNs_; }

private:
    const QPointF at_;
    const QPointF global_;
    std::atomic<qint64> postedNs_{-1};
    std::thread thread_;
};

struct SearchRun {
    double seconds = 0;
    double longestGapMs = 0; // the longest the window went without handling events
};

// Clicks the search button and times it to "Suche beendet" with all the text
// shown (the output area shows the last of it at its next display frame); a
// 1 ms timer running meanwhile shows how long the window ever went
// unanswered.
SearchRun runSearch(Form1& window, QElapsedTimer& clock) {
    std::vector<qint64> ticks;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &window,
                     [&] { ticks.push_back(clock.nsecsElapsed()); });
    ticker.start();
    clock.start();
    QTest::mouseClick(window.controls().Command3, Qt::LeftButton);
    while (!window.controls().txtAusgabe->isUpToDate()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const qint64 end = clock.nsecsElapsed();
    ticker.stop();
    ticks.push_back(end);
    qint64 longest = ticks.front();
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        longest = std::max(longest, ticks[i] - ticks[i - 1]);
    }
    return {static_cast<double>(end) / 1e9, static_cast<double>(longest) / 1e6};
}

// σ for every n by the sieve alone, each value read once: what the search
// costs without a window, a condition or an output.
double bareSieveSeconds() {
    QElapsedTimer clock;
    clock.start();
    quandrelle::DivisorSumSieve sieve(kLimit);
    std::uint64_t sum = 0;
    for (std::uint64_t start = 2; start <= kLimit; start = sieve.blockEnd()) {
        sieve.sieveBlock(start);
        for (std::uint64_t n = start; n < sieve.blockEnd(); ++n) {
            sum += sieve.sigma(n);
        }
    }
    const double seconds = secondsSince(clock);
    if (sum == 0) { // keeps the sum, and so the reads, alive
        std::printf("?");
    }
    return seconds;
}

// Qt's floor for the listing: a plain text edit given the same lines with one
// setPlainText, 32 lines to a paragraph as the output area keeps them, and
// its end shown.
double qtFloorSeconds(const std::string& output) {
    QString text = QString::fromStdString(output);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    qsizetype lines = 0;
    std::replace_if(
        text.begin(), text.end(),
        [&lines](QChar c) { return c == QLatin1Char('\n') && ++lines % 32 != 0; },
        QChar(QChar::LineSeparator));
    QPlainTextEdit edit;
    edit.resize(600, 400);
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit)) {
        std::printf("the text edit was never shown\n");
    }
    QElapsedTimer clock;
    clock.start();
    edit.setPlainText(text);
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
    edit.viewport()->repaint();
    return secondsSince(clock);
}

// σ(n) by trial division for every n, the plain search; the hit lines it
// would write.
std::string plainSearchLines() {
    std::string lines;
    quandrelle::Factorization fields;
    for (std::int32_t n = 2; n <= static_cast<std::int32_t>(kLimit); ++n) {
        std::int32_t scratch = n;
        fields.FactorizeAndSum(scratch);
        if (static_cast<double>(fields.DivisorSum - n) == 1.0 * n - 1.0) {
            lines += quandrelle::FormatSigned(n) + "  Primfaktoren:" + fields.FactorText + "\r\n";
        }
    }
    return lines;
}

// PARI/GP over the same range; gp reports its own time in ms. The few-hits
// search counts the powers of two, the listing prints every prime's line.
double pariSeconds(bool printPrimes) {
    if (QStandardPaths::findExecutable("gp").isEmpty()) {
        return -1;
    }
    const char* const program =
        printPrimes ? "t=getabstime(); forfactored(f=2,10^7, if(sigma(f)-f[1]==1, "
                      "print(\" \",f[1],\"  Primfaktoren: \",f[1],\" ' 1 , \\r\"))); "
                      "write(\"/dev/stderr\", getabstime()-t); quit\n"
                    : "c=0; t=getabstime(); forfactored(f=2,10^7, if(sigma(f)-f[1]==f[1]-1, c++)); "
                      "write(\"/dev/stderr\", getabstime()-t); quit\n";
    QProcess gp;
    gp.setStandardOutputFile(QProcess::nullDevice());
    gp.start("gp", {"-q", "-f", "--default", "parisize=200000000"});
    gp.waitForStarted();
    gp.write(program);
    gp.closeWriteChannel();
    gp.waitForFinished(600000);
    const QStringList lines =
        QString::fromUtf8(gp.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? -1 : lines.back().toDouble() / 1000.0;
}

void printRatio(const char* what, double theirs, double ours) {
    if (theirs < 0) {
        std::printf("   %s: gp not installed (apt-get install pari-gp), comparison skipped\n",
                    what);
    } else {
        std::printf("   %s: %.3f s  -> %.1fx the time of the program\n", what, theirs,
                    theirs / ours);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    quandrelle::prepareApplication();
    const unsigned helpers = quandrelle::SieveAhead::helpersForThisMachine();
    std::printf("Range search to %u in the real window (%s), %s %u\n\n", kLimit,
                qPrintable(QGuiApplication::platformName()),
                "helper threads sieving ahead of the window's (0: it sieves itself):", helpers);

    // 1. The primes listing, three times, each in a fresh window; the first
    // comes first of all, so that the peak memory is its own. A mouse move is
    // posted 150 ms into each run.
    std::vector<double> listing;
    std::vector<double> floor;
    double longestGapMs = 0;
    double slowestHelpMs = 0;
    for (int run = 0; run < kListingRuns; ++run) {
        Form1 window;
        prepare(window, true);
        const long before = peakResidentMegabytes();
        QElapsedTimer clock;
        qint64 helpShownNs = -1;
        QObject::connect(window.controls().txtHilfe, &QLineEdit::textChanged, &window,
                         [&] { helpShownNs = clock.nsecsElapsed(); });
        SearchRun attempt;
        qint64 movedNs = 0;
        {
            const PostedInput move(window.controls().Command1, std::chrono::milliseconds(150),
                                   false, clock);
            attempt = runSearch(window, clock);
            movedNs = move.postedNs();
        }
        listing.push_back(attempt.seconds);
        longestGapMs = std::max(longestGapMs, attempt.longestGapMs);
        slowestHelpMs = std::max(slowestHelpMs, static_cast<double>(helpShownNs - movedNs) / 1e6);
        if (run == 0) {
            std::printf("1. primes (k1 = 0, k2 = 1)\n   peak resident memory before anything "
                        "reads the text back: %ld MB (%ld MB before the search)\n",
                        peakResidentMegabytes(), before);
        }
        const std::string text = window.Text(Control::txtAusgabe);
        floor.push_back(qtFloorSeconds(text));
        if (run + 1 < kListingRuns) {
            continue;
        }
        // The last run's text, read back and copied once the timing is done.
        std::printf("   %zu lines (%zu expected), %.1f MB of text\n",
                    countOf(text, "Primfaktoren:"), kPrimes,
                    static_cast<double>(text.size()) / 1e6);
        QElapsedTimer copyClock;
        copyClock.start();
        window.controls().txtAusgabe->selectAll();
        window.controls().txtAusgabe->copy();
        std::printf("   select all and copy: %.3f s\n", secondsSince(copyClock));
    }
    std::sort(listing.begin(), listing.end());
    std::sort(floor.begin(), floor.end());
    std::printf("   click to 'Suche beendet' with all the text shown: %.3f s (best of %d, median "
                "%.3f s)\n",
                listing.front(), kListingRuns, listing[listing.size() / 2]);
    std::printf("   Qt's floor, the same lines into a plain text edit at once and its end shown: "
                "%.3f s (best of %d)  -> the listing takes %.2fx Qt's floor\n",
                floor.front(), kListingRuns, listing.front() / floor.front());
    std::printf("   window unanswered at most %.1f ms; a mouse move posted during the listing "
                "changed the help line at most %.2f ms later\n",
                longestGapMs, slowestHelpMs);
    printRatio("PARI/GP forfactored printing the same lines to /dev/null", pariSeconds(true),
               listing.front());

    // 2. STOP clicks posted at different moments of the listing.
    double slowestStopMs = 0;
    bool allAborted = true;
    for (const int at : {100, 200, 300}) {
        Form1 window;
        prepare(window, true);
        QElapsedTimer clock;
        qint64 clickedNs = 0;
        {
            const PostedInput stop(window.controls().Command6, std::chrono::milliseconds(at), true,
                                   clock);
            runSearch(window, clock);
            clickedNs = stop.postedNs();
        }
        slowestStopMs =
            std::max(slowestStopMs, static_cast<double>(clock.nsecsElapsed() - clickedNs) / 1e6);
        const QString shown = window.controls().txtAusgabe->toPlainText();
        allAborted =
            allAborted && shown.contains(QString::fromUtf8(quandrelle::kSearchAborted.data()));
    }
    std::printf("\n2. STOP posted 100, 200 and 300 ms into the listing: the abort line %s at "
                "most %.2f ms later\n",
                allAborted ? "shown" : "NOT always shown", slowestStopMs);

    // 3. The few-hits search against the bare one-core sieve, alternating,
    // best of 5, in time and in the CPU time of all threads.
    double search = 1e9;
    double sieve = 1e9;
    double searchCpu = 1e9;
    double sieveCpu = 1e9;
    SearchRun fewHits;
    std::string powersOutput;
    for (int run = 0; run < 5; ++run) {
        const double sieveCpuBefore = processorSeconds();
        sieve = std::min(sieve, bareSieveSeconds());
        sieveCpu = std::min(sieveCpu, processorSeconds() - sieveCpuBefore);
        Form1 window;
        prepare(window, false);
        QElapsedTimer clock;
        const double searchCpuBefore = processorSeconds();
        const SearchRun attempt = runSearch(window, clock);
        searchCpu = std::min(searchCpu, processorSeconds() - searchCpuBefore);
        if (attempt.seconds < search) {
            search = attempt.seconds;
            fewHits = attempt;
        }
        powersOutput = window.Text(Control::txtAusgabe);
    }
    std::printf("\n3. powers of two (k1 = 1, k2 = -1), %zu hits: %.4f s click to 'Suche beendet' "
                "(best of 5), window unanswered at most %.1f ms\n",
                countOf(powersOutput, "Primfaktoren:"), search, fewHits.longestGapMs);
    std::printf("   the bare one-core sieve over the same range (best of 5): %.4f s  -> the search "
                "takes %.2fx the sieve\n",
                sieve, search / sieve);
    std::printf("   CPU time of all threads (best of 5): search %.4f s, one-core sieve %.4f s  -> "
                "%.2fx\n",
                searchCpu, sieveCpu, searchCpu / sieveCpu);
    printRatio("PARI/GP forfactored + sigma counting them", pariSeconds(false), search);

    QElapsedTimer plainClock;
    plainClock.start();
    const std::string plainLines = plainSearchLines();
    const double plain = secondsSince(plainClock);
    const std::string expected = startedLine() + plainLines + finishedLine();
    std::printf("   plain trial division for every n: %.3f s  -> %.0fx; the same output: %s\n",
                plain, plain / search, powersOutput == expected ? "yes" : "NO");
    // 4. Hostile pastes into the output area, each in a fresh window: how
    // long until the help line answers a mouse move posted right after the
    // paste, and the longest of ten keys typed after it, each until the
    // window has nothing more to do.
    std::printf("\n4. pastes into the output area: until a mouse move posted after the paste is "
                "answered; the slowest of ten keys typed after it\n");
    const QString hundred(100, QLatin1Char('l'));
    struct Paste {
        const char* what;
        QString text;
        int times;
    };
    const Paste pastes[] = {
        {"a megabyte without a blank", QString(1 << 20, QLatin1Char('9')), 1},
        {"a megabyte of 100-character lines joined by U+2028",
         (hundred + QChar(QChar::LineSeparator)).repeated(10'000), 1},
        {"4,000 characters 64 times onto one line (a held Ctrl+V)", QString(4000, QLatin1Char('a')),
         64},
    };
    for (const Paste& paste : pastes) {
        Form1 window;
        prepare(window, false);
        const auto& ui = window.controls();
        QApplication::clipboard()->setText(paste.text);
        ui.txtAusgabe->setFocus();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < paste.times; ++i) {
            QTest::keyClick(ui.txtAusgabe, Qt::Key_V, Qt::ControlModifier);
        }
        const QPointF at(ui.Command1->width() / 2.0, ui.Command1->height() / 2.0);
        QCoreApplication::postEvent(
            ui.Command1, new QMouseEvent(QEvent::MouseMove, at, ui.Command1->mapToGlobal(at),
                                         Qt::NoButton, Qt::NoButton, Qt::NoModifier));
        while (ui.txtHilfe->text().isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const double answered = secondsSince(clock);
        double slowestKey = 0;
        for (int key = 0; key < 10; ++key) {
            QElapsedTimer keyClock;
            keyClock.start();
            QTest::keyClick(ui.txtAusgabe, Qt::Key_X);
            QCoreApplication::processEvents();
            slowestKey = std::max(slowestKey, secondsSince(keyClock));
        }
        std::printf("   %s: %.3f s, keys at most %.4f s; reads back %lld characters\n", paste.what,
                    answered, slowestKey,
                    static_cast<long long>(QString::fromStdString(ui.txtAusgabe->text()).size()));
    }
    return 0;
}
