// A window's backing store touched before its first paint: its pages are in memory once the
// touching ends, and nothing paints the window, or replaces its store, before that.
#include "app/backing_store_pages.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

using kelvane::app::BackingStorePages;

namespace {

// Whether each page of the store's image is resident.
double ResidentShare(QWidget& window) {
    auto* image = static_cast<QImage*>(window.backingStore()->paintDevice());
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(image->constBits()) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(image->constBits()) + image->sizeInBytes();
    std::vector<unsigned char> resident((end - begin + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0)
        return -1;
    std::size_t in = 0;
    for (const unsigned char r : resident)
        in += r & 1;
    return double(in) / double(resident.size());
}

// Notes, at its first paint, whether the store was still being touched.
class Window : public QWidget {
public:
    const BackingStorePages* pages = nullptr;
    int paints = 0;
    bool touchedWhilePainted = false;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        touchedWhilePainted = touchedWhilePainted || (pages && pages->touching());
    }
};

} // namespace

TEST(BackingStorePages, TheStoreIsInMemoryOnceTouched) {
    Window window;
    window.resize(1600, 1200);
    BackingStorePages pages(window, QSize(1600, 1200)); // 7.3 MB: mapped afresh, untouched until then
    ASSERT_TRUE(pages.touching());
    pages.finish();
    EXPECT_FALSE(pages.touching());
    EXPECT_EQ(window.backingStore()->size(), QSize(1600, 1200));
    EXPECT_EQ(ResidentShare(window), 1.0);
}

TEST(BackingStorePages, PaintsAndANewStoreWaitForTheTouching) {
    // A large store, shown at another size at once: its first paint replaces the store while the
    // touching would still run (the address sanitizer would see the freed image written).
    Window window;
    window.resize(640, 480);
    BackingStorePages pages(window, QSize(4000, 4000));
    window.pages = &pages;
    ASSERT_TRUE(pages.touching());
    window.show();
    QCoreApplication::processEvents(); // the window's exposure, and its paint
    EXPECT_EQ(window.paints, 1);
    EXPECT_FALSE(window.touchedWhilePainted);
    EXPECT_EQ(window.backingStore()->size(), QSize(640, 480));
}
