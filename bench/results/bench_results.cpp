// A search result list of 150,000 rows in the search panel, as a drive-wide search of a large disk
// fills it: how long the window stops answering while a heading click sorts it, and the memory the
// rows take.
//
//   make DIR     writes the tree the search finds: 150,000 mp3 files (sparse, 1 to 16 MB each) in
//                15,000 album folders, under paths of a music collection's length, each with an
//                ID3v1 trailer but one in twenty (those read "Unknown"); titles and artists mixing
//                letter case, accents and digits, so that the locale's order differs from the
//                code points' and from a plain case fold
//   measure DIR  the search panel on the bare jukebox, shown on the offscreen platform, searches the
//                tree through its "Search" button (on its own thread, as in the program); the
//                proportional set size (Pss) before the search and once the rows are shown gives
//                the memory per row (the process keeps what it maps, as the program does, so what
//                the search and the fill used on their way counts too). Then every heading is
//                clicked twice through the panel's own handler, ascending and descending; each
//                click's figure is the longest stall of the event loop from the click until its
//                painting is done. Three rounds, each after a search of its own (the next search's
//                rows come in the order the last click left); the first click of a column in a
//                round is the one that finds its rows unsorted by that column
//
// The locale is English (United States): the order of the locale's collation, as a user's desktop
// has one, not the C locale's code points. The last line holds the slowest sort (its median over
// the rounds) and the memory per row, against their targets.
#include "audio/realtime.h"
#include "bench/support/bare_jukebox.h"
#include "bench/support/paired_runs.h"
#include "bench/support/proc_stats.h"
#include "bench/support/ui_stall.h"
#include "platform/files/native_path.h"
#include "search/panel/search_panel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace kelvane;

namespace {

constexpr int kArtists = 3000, kAlbumsPerArtist = 5, kTracksPerAlbum = 10;
constexpr int kRows = kArtists * kAlbumsPerArtist * kTracksPerAlbum;
constexpr int kRounds = 3;
constexpr double kSortTargetMs = 150, kBytesPerRowTarget = 1024;
const std::array<const char*, 5> kColumns = {"Filename", "Artist", "Title", "Path", "File Size"};

QString Tree(const QDir& dir) {
    return dir.filePath(QStringLiteral("tree"));
}

// A fixed sequence of numbers, the same on every run.
class Numbers {
public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(state_ >> 33);
    }
    template <std::size_t N> const char* pick(const std::array<const char*, N>& words) {
        return words[next() % N];
    }

private:
    std::uint64_t state_ = 29;
};

// Words whose order differs by locale: capitals and small letters, accented and plain letters,
// numbers that the locale orders digit by digit.
const std::array<const char*, 24> kNames = {
    "Émile", "emile", "Zoë", "zoe",   "Åsa",   "Øyvind", "Björk", "bjork", "Mötley", "Ñico",  "the",  "The",
    "DJ",    "dj",    "Léa", "Chloé", "chloe", "Ana",    "ÁNGEL", "Ömer",  "Çelik",  "Søren", "Ines", "Inès"};
const std::array<const char*, 24> kWords = {"love",  "Love",   "LOVE",   "Über",   "uber",   "Café",
                                            "cafe",  "Étoile", "étoile", "Night",  "night",  "Señor",
                                            "Track", "2",      "10",     "99",     "21st",   "Ça Va",
                                            "Naïve", "Fiancé", "Resume", "Résumé", "Zürich", "a"};

QByteArray Latin1(const QString& text, int width) {
    return text.toLatin1().left(width);
}

bool WriteSong(const QByteArray& path, std::int64_t size, const QByteArray& trailer) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Sparse: a song's size without its disk space.
    bool ok = ::ftruncate(fd, size) == 0;
    if (ok && !trailer.isEmpty())
        ok = ::pwrite(fd, trailer.constData(), std::size_t(trailer.size()), size - trailer.size()) ==
             trailer.size();
    return ::close(fd) == 0 && ok;
}

int Make(const QDir& dir) {
    Numbers n;
    int written = 0;
    for (int a = 0; a < kArtists; ++a) {
        const QString artist = QStringLiteral("%1 %2 %3")
                                   .arg(QString::fromUtf8(n.pick(kNames)), QString::fromUtf8(n.pick(kWords)))
                                   .arg(a % 100);
        for (int b = 0; b < kAlbumsPerArtist; ++b) {
            const QString album =
                QStringLiteral("%1 - %2 %3")
                    .arg(1960 + int(n.next() % 60))
                    .arg(QString::fromUtf8(n.pick(kWords)), QString::fromUtf8(n.pick(kWords)));
            const QString folder = Tree(dir) + QStringLiteral("/Music/") + artist + '/' + album;
            if (!QDir().mkpath(folder))
                return 1;
            for (int t = 1; t <= kTracksPerAlbum; ++t) {
                const QString title =
                    QStringLiteral("%1 %2 %3")
                        .arg(QString::fromUtf8(n.pick(kWords)), QString::fromUtf8(n.pick(kNames)))
                        .arg(n.next() % 1000);
                const QString name = QStringLiteral("%1 - %2.mp3").arg(t, 2, 10, QLatin1Char('0')).arg(title);
                QByteArray trailer;
                if (n.next() % 20 != 0) {
                    // Padded with zero bytes or with spaces, as different taggers write them.
                    const char pad = n.next() % 2 ? '\0' : ' ';
                    trailer = "TAG" + Latin1(title, 30).leftJustified(30, pad) +
                              Latin1(artist, 30).leftJustified(30, pad);
                    trailer = trailer.leftJustified(128, '\0');
                }
                const std::int64_t size = 1'000'000 + std::int64_t(n.next() % 15'000'000);
                if (!WriteSong(files::NativePath(folder + '/' + name), size, trailer))
                    return 1;
                ++written;
            }
        }
    }
    std::printf("tree of %d mp3 files written\n", written);
    return 0;
}

long long Pss() {
    return bench::ProportionalSetKb(::getpid()).value_or(-1);
}

int Measure(const QDir& dir) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bench::BareJukebox bare;
    mediaplayer::MediaPlayer preview(bare.engine, QStringLiteral("WindowsMediaPlayer1"));
    const auto volume = search::VolumeAt(Tree(dir), QStringLiteral("tree  [BENCH]"));
    if (!volume) {
        std::printf("no tree at %s: run make first\n", qPrintable(Tree(dir)));
        return 1;
    }
    QDir().mkpath(dir.filePath(QStringLiteral("program")));
    search::SearchServices services;
    services.jukebox = bare.jukebox.get();
    services.WindowsMediaPlayer1 = &preview;
    services.messageBoxes = &bare.boxes;
    services.programFolder = dir.filePath(QStringLiteral("program"));
    services.dataFolder = dir.filePath(QStringLiteral("data"));
    services.volumes = [&volume] {
        return std::vector<search::Volume>{*volume};
    };
    // Made as the window makes it: Frame7's controls after the first frame.
    search::SearchContainers places;
    places.mainWindow = &bare.window;
    places.frame7 = QRect(16, 314, 640, 396);
    places.command41Strip = bare.containers.Picture8;
    places.command41 = QRect(562, 10, 60, 32);
    places.frameLater = true;
    search::SearchPanel panel(std::move(services), places);
    bare.window.show();
    QApplication::processEvents();
    panel.ChooseStartType(0);
    panel.Command41_Click();
    bench::LongestStall([] {}, [] { return true; }); // shown and painted

    // A search: the longest stall, and the time from the click until its rows are in the list.
    bool finished = false;
    QElapsedTimer searchTime;
    double tookMs = 0;
    QObject::connect(&panel, &search::SearchPanel::SearchFinished, [&] {
        finished = true;
        tookMs = double(searchTime.nsecsElapsed()) / 1e6;
    });
    const auto searchOnce = [&] {
        finished = false;
        return bench::LongestStall(
            [&] {
                searchTime.start();
                panel.cmdsearch->click();
            },
            [&] { return finished; });
    };

    std::vector<bench::Stall> searches;
    std::vector<double> searchMs;
    // Per column and order (ascending, descending), one figure a round.
    std::array<std::array<std::vector<double>, 2>, 5> sorts;
    long long before = 0, filled = 0, sorted = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (round == 0)
            before = Pss();
        searches.push_back(searchOnce());
        searchMs.push_back(tookMs);
        if (panel.LstV1->rowCount() != kRows) {
            std::printf("the search listed %d rows, not %d: %s\n", panel.LstV1->rowCount(), kRows,
                        qPrintable(panel.Label26->text()));
            return 1;
        }
        if (round == 0)
            filled = Pss();
        for (int column = 0; column < 5; ++column) {
            for (int click = 0; click < 2; ++click) {
                const bench::Stall s =
                    bench::LongestStall([&] { panel.LstV1_ColumnClick(column); }, [] { return true; }, 200);
                const int order = panel.LstV1->SortOrder() == Qt::AscendingOrder ? 0 : 1;
                sorts[std::size_t(column)][std::size_t(order)].push_back(s.wallMs);
            }
        }
        if (round == 0)
            sorted = Pss();
    }

    std::printf("rows: %d; locale %s\n", kRows, qPrintable(QLocale().name()));
    for (std::size_t i = 0; i < searches.size(); ++i)
        std::printf("search %zu (%s): %.0f ms from the click to the rows listed; longest UI stall %.1f ms "
                    "(its own work %.1f ms)\n",
                    i + 1, i == 0 ? "walk order" : "in the last click's order", searchMs[i],
                    searches[i].wallMs, searches[i].cpuMs);
    double slowest = 0;
    QString slowestSort;
    for (std::size_t c = 0; c < 5; ++c) {
        for (std::size_t o = 0; o < 2; ++o) {
            const bench::Spread s = bench::SpreadOf(sorts[c][o]);
            std::printf("sort by %s, %s: longest UI stall %s\n", kColumns[c],
                        o == 0 ? "ascending" : "descending",
                        qPrintable(bench::Describe(s, 1, QStringLiteral(" ms"))));
            if (s.median > slowest) {
                slowest = s.median;
                slowestSort = QStringLiteral("%1 %2").arg(QLatin1String(kColumns[c]),
                                                          o == 0 ? QStringLiteral("ascending")
                                                                 : QStringLiteral("descending"));
            }
        }
    }
    const double perRow = double(filled - before) * 1024 / kRows;
    const double perRowSorted = double(sorted - before) * 1024 / kRows;
    std::printf("Pss: %.1f MB before the search, %.1f MB with the rows shown, %.1f MB after every column's "
                "sort, %.1f MB after %d searches\n",
                double(before) / 1024, double(filled) / 1024, double(sorted) / 1024, double(Pss()) / 1024,
                kRounds);
    std::printf("memory per row: %.0f bytes once shown, %.0f bytes after every column's sort\n", perRow,
                perRowSorted);
    bench::PrintLastLine({bench::Verdict(QStringLiteral("slowest sort of 150,000 rows (") + slowestSort +
                                             QStringLiteral("), UI stall"),
                                         slowest, kSortTargetMs, QStringLiteral(" ms"), 1),
                          bench::Verdict(QStringLiteral("memory per result row (Pss)"), perRow,
                                         kBytesPerRowTarget, QStringLiteral(" bytes"), 0)});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it is known
    // The process set up as the entry sets it up: it keeps the memory it maps.
    audio::realtime::KeepProcessMemoryMapped();
    const QByteArray what = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    if (what != "make" && what != "measure") {
        std::fprintf(stderr, "usage: %s make|measure DIR\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const QDir dir(files::PathFromNative(argv[2]));
    return what == "make" ? Make(dir) : Measure(dir);
}
