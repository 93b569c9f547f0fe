// The jukebox panel in stand-in containers.
#include "bench/support/bare_jukebox.h"

namespace kelvane::bench {

// The panel is built last, once every container exists. Its services point at media and boxes,
// members of this object. jukebox is declared after them, so it is destroyed before them.
BareJukebox::BareJukebox(mainwindow::FileDialogs fileDialogs) {
    window.resize(1022, 770);
    // Each container is a child of window, which deletes it, and is placed in window coordinates
    // of the design size.
    const auto make = [this](QRect rect) {
        auto* w = new QWidget(&window);
        w->setGeometry(rect);
        return w;
    };
    containers.mainWindow = &window;
    containers.Frame2 = make({672, 52, 334, 250});
    containers.Frame3 = make({672, 310, 334, 52});
    containers.Picture10 = make({672, 370, 334, 74});
    containers.Picture14 = make({672, 452, 334, 150});
    containers.Frame8 = make({672, 610, 334, 100});
    containers.Picture8 = make({0, 718, 1022, 52});
    containers.Frame9 = make({16, 314, 640, 396});
    containers.MorphDisplay10 = make({556, 110, 72, 44});
    mainwindow::JukeboxServices s;
    s.media = &media;
    s.messageBoxes = &boxes;
    s.fileDialogs = std::move(fileDialogs);
    jukebox = std::make_unique<mainwindow::JukeboxPanel>(std::move(s), containers);
}

} // namespace kelvane::bench
