// FFmpeg, FluidSynth and SDL2 on first use: each function the project calls (ffmpeg_functions.def,
// fluidsynth_functions.def, sdl_functions.def), under its own name, forwarding to the library the
// first call loads.
#include "ondemand/libraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <SDL.h>
#include <fluidsynth.h>

#define KELVANE_GROUP ffmpeg, "FFmpeg", kFfmpegSonames
#define KELVANE_GROUP_FUNCTIONS "ondemand/ffmpeg_functions.def"
#include "ondemand/forwarding.inc"

#define KELVANE_GROUP fluidsynth, "FluidSynth", kFluidSynthSonames
#define KELVANE_GROUP_FUNCTIONS "ondemand/fluidsynth_functions.def"
#include "ondemand/forwarding.inc"

#define KELVANE_GROUP sdl, "SDL2", kSdlSonames
#define KELVANE_GROUP_FUNCTIONS "ondemand/sdl_functions.def"
#include "ondemand/forwarding.inc"

bool kelvane::ondemand::LoadFfmpeg(QString* error) {
    return ffmpeg::Group().load(error);
}

bool kelvane::ondemand::LoadFluidSynth(QString* error) {
    return fluidsynth::Group().load(error);
}

bool kelvane::ondemand::LoadSdl(QString* error) {
    return sdl::Group().load(error);
}
