// Opening the deck library with dlopen and resolving its calls.
#include "platform/bass/bass_calls.h"

#include "platform/files/native_path.h"

#include <dlfcn.h>

namespace kelvane::bass {

namespace {

// Casts dlsym's result to the slot's pointer type; a null result puts the symbol's name in error
// and returns false.
template <typename F> bool Resolve(void* handle, const char* name, F& slot, QString* error) {
    slot = reinterpret_cast<F>(::dlsym(handle, name));
    if (!slot && error)
        *error = QStringLiteral("%1 not found in the library").arg(QLatin1String(name));
    return slot != nullptr;
}

} // namespace

std::unique_ptr<BassLibrary> BassLibrary::open(const QString& file, QString* error) {
    // RTLD_LOCAL keeps its names out of the program's; RTLD_NOW finds a broken file here.
    void* handle = ::dlopen(files::NativePath(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error)
            *error = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    // Owned from here on, so a failed lookup below drops the object. The default destructor leaves
    // the handle loaded.
    std::unique_ptr<BassLibrary> library(new BassLibrary(handle));
    if (!Resolve(handle, "BASS_GetVersion", library->calls_.GetVersion, error))
        return nullptr;
    return library;
}

bool BassLibrary::resolveAll(QString* error) {
    BassCalls& c = calls_;
    // The && chain stops at the first missing call, which is the one named in error; slots
    // resolved before it stay filled. GetVersion is not looked up again, since open() has already
    // set it.
    return Resolve(handle_, "BASS_KelvaneSetEngine", c.KelvaneSetEngine, error) &&
           Resolve(handle_, "BASS_ErrorGetCode", c.ErrorGetCode, error) &&
           Resolve(handle_, "BASS_Init", c.Init, error) && Resolve(handle_, "BASS_Start", c.Start, error) &&
           Resolve(handle_, "BASS_Stop", c.Stop, error) && Resolve(handle_, "BASS_Free", c.Free, error) &&
           Resolve(handle_, "BASS_GetDeviceDescription", c.GetDeviceDescription, error) &&
           Resolve(handle_, "BASS_SetEAXParameters", c.SetEAXParameters, error) &&
           Resolve(handle_, "BASS_CDGetID", c.CDGetID, error) &&
           Resolve(handle_, "BASS_MusicGetName", c.MusicGetName, error) &&
           Resolve(handle_, "BASS_StreamCreateFile", c.StreamCreateFile, error) &&
           Resolve(handle_, "BASS_StreamPlay", c.StreamPlay, error) &&
           Resolve(handle_, "BASS_StreamFree", c.StreamFree, error) &&
           Resolve(handle_, "BASS_StreamGetLength", c.StreamGetLength, error) &&
           Resolve(handle_, "BASS_ChannelPause", c.ChannelPause, error) &&
           Resolve(handle_, "BASS_ChannelResume", c.ChannelResume, error) &&
           Resolve(handle_, "BASS_ChannelSetAttributes", c.ChannelSetAttributes, error) &&
           Resolve(handle_, "BASS_ChannelGetPosition", c.ChannelGetPosition, error) &&
           Resolve(handle_, "BASS_ChannelSetPosition", c.ChannelSetPosition, error) &&
           Resolve(handle_, "BASS_ChannelBytes2Seconds", c.ChannelBytes2Seconds, error) &&
           Resolve(handle_, "BASS_ChannelSeconds2Bytes", c.ChannelSeconds2Bytes, error) &&
           Resolve(handle_, "BASS_ChannelGetData", c.ChannelGetData, error);
}

} // namespace kelvane::bass
