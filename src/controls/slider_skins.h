// The stored properties of the main window's two track bars: TimeSlider (the jukebox's track
// position) and Slider1 (the jukebox's balance), with their skin pictures from the control's
// resources. The main window hands each bag to Slider::ReadProperties and then lays the slider
// out (163 by 8 and 81 by 8 pixels before layout scaling).
#pragma once

#include "platform/forms/property_bag.h"

#include <QImage>

namespace kelvane::controls {

// Track position: progress 288x10, thumbs 29x8, black back colour, horizontal.
forms::PropertyBag TimeSliderProperties();
// Balance: thumbs 13x8, black back colour, Value 50, horizontal.
forms::PropertyBag Slider1Properties();

} // namespace kelvane::controls
