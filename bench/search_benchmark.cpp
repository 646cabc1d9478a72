// How fast the range search is in the real window, against the plain
// trial-division search and against PARI/GP over the same range, measured
// side by side in one run. Prints figures and ratios; it passes or fails
// nothing.
//
//   build/release/bench/search_benchmark            (offscreen by default)

#include "arithmetic/divisor_sum.hpp"
#include "arithmetic/number_text.hpp"
#include "window/application.hpp"
#include "window/form1.hpp"
#include "window/output_area.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#ifdef __linux__
#include <sys/resource.h> // the one Linux-only call: peak resident memory
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

using quandrelle::Control;
using quandrelle::Form1;

namespace {

constexpr int kLimit = 10'000'000;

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

void toTheTop(const quandrelle::Form1Controls& ui) {
    for (int i = 0; i < 6; ++i) {
        QTest::mouseClick(ui.VScroll1, Qt::LeftButton, {}, QPoint(ui.VScroll1->width() / 2, 3));
    }
}

struct SearchRun {
    double seconds;
    double longestGapMs; // the longest time the window went without handling events
    std::size_t hits;
};

// Clicks the search button and times it to "Suche beendet"; a 1 ms timer
// running meanwhile shows how long the window ever went unanswered.
SearchRun runSearch(Form1& window) {
    QElapsedTimer clock;
    std::vector<qint64> ticks;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &window,
                     [&] { ticks.push_back(clock.nsecsElapsed()); });
    ticker.start();
    clock.start();
    QTest::mouseClick(window.controls().Command3, Qt::LeftButton);
    const qint64 end = clock.nsecsElapsed();
    ticker.stop();
    ticks.push_back(end);
    qint64 longest = ticks.front();
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        longest = std::max(longest, ticks[i] - ticks[i - 1]);
    }
    const std::string text = window.Text(Control::txtAusgabe);
    std::size_t hits = 0;
    for (auto at = text.find("Primfaktoren:"); at != std::string::npos;
         at = text.find("Primfaktoren:", at + 1)) {
        ++hits;
    }
    return {static_cast<double>(end) / 1e9, static_cast<double>(longest) / 1e6, hits};
}

// σ(n) by trial division for every n, as the search did before the sieve;
// collects the hit lines it would write.
double plainTrialDivisionSeconds(std::string& hitLines) {
    QElapsedTimer clock;
    clock.start();
    quandrelle::Factorization fields;
    for (std::int32_t n = 2; n <= kLimit; ++n) {
        std::int32_t scratch = n;
        fields.FactorizeAndSum(scratch);
        if (static_cast<double>(fields.DivisorSum - n) == 1.0 * n - 1.0) {
            hitLines +=
                quandrelle::FormatSigned(n) + "  Primfaktoren:" + fields.FactorText + "\r\n";
        }
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// PARI/GP's loop over factored numbers; gp reports its own time in ms.
double pariSeconds() {
    if (QStandardPaths::findExecutable("gp").isEmpty()) {
        return -1;
    }
    QProcess gp;
    gp.start("gp", {"-q", "-f", "--default", "parisize=200000000"});
    gp.waitForStarted();
    gp.write("c=0; t=getabstime(); forfactored(f=2,10^7, if(sigma(f)-f[1]==f[1]-1, c++)); "
             "print(getabstime()-t); print(c); quit\n");
    gp.closeWriteChannel();
    gp.waitForFinished(600000);
    const QStringList lines =
        QString::fromUtf8(gp.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? -1 : lines.front().toDouble() / 1000.0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    quandrelle::PrepareApplication();

    std::printf("Range search to %d, one core, in the real window (offscreen)\n\n", kLimit);

    // The best of three runs, each in a fresh window: the first run of a
    // process also pays for loading fonts and the first paint.
    SearchRun fast{1e9, 0, 0};
    std::string powersOutput;
    for (int run = 0; run < 3; ++run) {
        Form1 window;
        window.show();
        toTheTop(window.controls());
        const SearchRun attempt = runSearch(window);
        if (attempt.seconds < fast.seconds) {
            fast = attempt;
        }
        powersOutput = window.Text(Control::txtAusgabe);
    }
    std::printf("1. powers of two (k1 = 1, k2 = -1): %.3f s click to 'Suche beendet' (best of 3), "
                "%zu hits, window unanswered at most %.1f ms\n",
                fast.seconds, fast.hits, fast.longestGapMs);

    std::string plainLines;
    const double plain = plainTrialDivisionSeconds(plainLines);
    const bool same =
        powersOutput == "\r\nSuche gestartet\r\n" + plainLines + "\r\nSuche beendet\r\n";
    std::printf("   plain trial division, arithmetic only: %.3f s  -> %.0fx faster; "
                "the same output: %s\n",
                plain, plain / fast.seconds, same ? "yes" : "NO");
    const double pari = std::min(pariSeconds(), pariSeconds()); // best of 2
    if (pari < 0) {
        std::printf("   PARI/GP: gp not installed (apt-get install pari-gp), comparison skipped\n");
    } else {
        std::printf("   PARI/GP forfactored + sigma: %.3f s (best of 2)  -> %.0fx faster\n", pari,
                    pari / fast.seconds);
    }

    Form1 primes;
    primes.show();
    toTheTop(primes.controls());
    QTest::mouseClick(primes.controls().Command4[1], Qt::LeftButton);
    QTest::mouseClick(primes.controls().Command5[0], Qt::LeftButton);
    QTest::mouseClick(primes.controls().Command5[0], Qt::LeftButton);
    const long before = peakResidentMegabytes();
    const SearchRun primeRun = runSearch(primes);
    std::printf("\n2. primes (k1 = 0, k2 = 1): %.3f s click to 'Suche beendet', %zu hit lines "
                "(pi(10^7) = 664579), "
                "window unanswered at most %.1f ms, peak resident memory %ld MB (%ld MB before)\n",
                primeRun.seconds, primeRun.hits, primeRun.longestGapMs, peakResidentMegabytes(),
                before);

    // 3. A STOP click at a random moment is seen at the next pump.
    Form1 stopped;
    stopped.show();
    toTheTop(stopped.controls());
    QElapsedTimer sinceClick;
    double abortMs = 0;
    QTimer::singleShot(37, &stopped, [&] {
        sinceClick.start();
        QTest::mouseClick(stopped.controls().Command6, Qt::LeftButton);
    });
    QTest::mouseClick(stopped.controls().Command3, Qt::LeftButton);
    abortMs = static_cast<double>(sinceClick.nsecsElapsed()) / 1e6;
    std::printf("\n3. STOP click during a search: abort line shown %.2f ms after the click\n",
                abortMs);

    // 4. Select all of the prime output and copy it.
    const long beforeCopy = peakResidentMegabytes();
    QElapsedTimer copyClock;
    copyClock.start();
    primes.controls().txtAusgabe->selectAll();
    primes.controls().txtAusgabe->copy();
    std::printf("\n4. select all and copy the %zu prime lines: %.3f s, peak memory %ld -> %ld MB\n",
                primeRun.hits, static_cast<double>(copyClock.nsecsElapsed()) / 1e9, beforeCopy,
                peakResidentMegabytes());
    return 0;
}
