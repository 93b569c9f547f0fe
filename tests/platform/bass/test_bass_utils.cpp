// The helper routines around the deck library, against a hand-filled call table that records
// what reaches the library.
#include "platform/bass/bass_utils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvane::bass;

namespace {

// One recorded call to SetEAXParameters, with its four arguments.
struct EaxCall {
    int environment;
    float volume, decay, damping;
};
std::vector<EaxCall> g_eaxCalls;
int g_deviceCount = 3;
std::vector<int> g_deviceAsks;

// Stands in for SetEAXParameters: keeps the arguments and always reports success.
BASS_BOOL RecordEax(int environment, float volume, float decay, float damping) {
    g_eaxCalls.push_back({environment, volume, decay, damping});
    return 1;
}

// Logs every device asked for and gives a name only for 0..g_deviceCount-1, null past that; the
// names are UTF-8, as the check of device 1 expects.
const char* Devices(int device) {
    g_deviceAsks.push_back(device);
    static const char* names[] = {"Default output", "Caf\xC3\xA9 speakers", "Headphones"};
    return device >= 0 && device < g_deviceCount ? names[device] : nullptr;
}

// A library that has no text for any argument.
const char* NoText(BASS_DWORD) {
    return nullptr;
}
const char* CdId(BASS_DWORD) {
    return "cd-identity-0042";
}

// Every code from 0 to 29 has a text except 28; -1 has one too, while 28, 30 and -2 give an empty
// string.
TEST(BassErrorText, KnownCodesAndTheGaps) {
    struct Case {
        int code;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "All is OK"}, Case{4, "The Sample Buffer Was Lost - Please Report This!"},
          Case{8, "BASS_Init Has Not Been Successfully Called"},
          Case{27, "The Stream is Not a File Stream (WAV/MP3)"}, Case{29, "No Hardware Voices Available"},
          Case{-1, "Some Other Mystery Error"}, Case{28, ""}, Case{30, ""}, Case{-2, ""}})
        EXPECT_EQ(BassErrorText(c.code), QString::fromLatin1(c.text)) << c.code;
    for (int code = 0; code <= 29; ++code)
        EXPECT_EQ(BassErrorText(code).isEmpty(), code == 28) << code;
}

// Preset p from 1 to 26 calls SetEAXParameters with environment p - 1 and that preset's volume,
// decay and damping; any other number returns 0 without a call.
TEST(SetEaxPreset, OneCallPerPresetAndNoneOutsideTheTable) {
    BassCalls calls;
    calls.SetEAXParameters = RecordEax;
    g_eaxCalls.clear();
    EXPECT_EQ(SetEaxPreset(calls, 1), 1);
    EXPECT_EQ(SetEaxPreset(calls, 26), 1);
    ASSERT_EQ(g_eaxCalls.size(), 2u);
    EXPECT_EQ(g_eaxCalls[0].environment, 0);
    EXPECT_FLOAT_EQ(g_eaxCalls[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(g_eaxCalls[0].decay, 1.493f);
    EXPECT_FLOAT_EQ(g_eaxCalls[0].damping, 0.5f);
    EXPECT_EQ(g_eaxCalls[1].environment, 25);
    EXPECT_FLOAT_EQ(g_eaxCalls[1].volume, 0.486f);
    EXPECT_FLOAT_EQ(g_eaxCalls[1].decay, 7.563f);
    EXPECT_FLOAT_EQ(g_eaxCalls[1].damping, 0.806f);
    for (int preset : {0, 27, -1, 1000})
        EXPECT_EQ(SetEaxPreset(calls, preset), 0) << preset;
    EXPECT_EQ(g_eaxCalls.size(), 2u);
}

// BassDeviceCount asks devices 0, 1, 2, ... and stops at the first null, so with three names it
// asks four times and answers 3.
TEST(BassDevices, NamesAndCountStopAtTheFirstMissingDevice) {
    BassCalls calls;
    calls.GetDeviceDescription = Devices;
    g_deviceCount = 3;
    EXPECT_EQ(BassDeviceName(calls, 0), "Default output");
    EXPECT_EQ(BassDeviceName(calls, 1), QString::fromUtf8("Café speakers"));
    EXPECT_EQ(BassDeviceName(calls, 3), "");
    g_deviceAsks.clear();
    EXPECT_EQ(BassDeviceCount(calls), 3);
    EXPECT_EQ(g_deviceAsks, (std::vector<int>{0, 1, 2, 3}));
    g_deviceCount = 0;
    EXPECT_EQ(BassDeviceCount(calls), 0);
}

// AnsiPtrToString stops at the first zero byte, and a null pointer gives an empty string.
TEST(BassTexts, PointersBecomeTextAndNullBecomesEmpty) {
    BassCalls calls;
    calls.CDGetID = CdId;
    calls.MusicGetName = NoText;
    EXPECT_EQ(BassCDID(calls, 0), "cd-identity-0042");
    EXPECT_EQ(BassMusicName(calls, 7), "");
    EXPECT_EQ(AnsiPtrToString(nullptr), "");
    EXPECT_EQ(AnsiPtrToString(""), "");
    const char withZero[] = "abc\0def";
    EXPECT_EQ(AnsiPtrToString(withZero), "abc");
    // An empty table (a library not loaded) gives empty texts and no crash.
    const BassCalls none;
    EXPECT_EQ(BassDeviceName(none, 0), "");
    EXPECT_EQ(BassDeviceCount(none), 0);
    EXPECT_EQ(BassCDID(none, 0), "");
    EXPECT_EQ(SetEaxPreset(none, 1), 0);
}

// LShift multiplies by 2^bits, and RShift divides by it with truncation toward zero: for one bit,
// 7 gives 3 and -7 gives -3.
TEST(Shifts, ValuesRoundingAndErrors) {
    struct Case {
        std::int32_t value, bits, left, right;
    };
    for (const Case& c :
         {Case{1, 30, 1 << 30, 0}, Case{-7, 1, -14, -3}, Case{7, 1, 14, 3}, Case{-1, 31, INT32_MIN, 0},
          Case{5, 0, 5, 5}, Case{1000, 3, 8000, 125}, Case{-8, 2, -32, -2}}) {
        EXPECT_EQ(LShift(c.value, c.bits), c.left) << c.value << " << " << c.bits;
        // RShift by 31 throws an overflow error, as the failure list shows, so that count is only
        // tried with LShift.
        if (c.bits < 31) {
            EXPECT_EQ(RShift(c.value, c.bits), c.right) << c.value << " >> " << c.bits;
        }
    }
    // A negative count shifts right with the half going to the even neighbour.
    EXPECT_EQ(LShift(5, -1), 2); // 2.5
    EXPECT_EQ(LShift(7, -1), 4); // 3.5
    EXPECT_EQ(LShift(-5, -1), -2);

    struct Failure {
        std::int32_t value, bits;
        bool left;
        int number;
    };
    // 1 << 31 and 3 << 30 exceed the int32 range, a count of 1000 overflows, and RShift by -1
    // reports division by zero; each error names the function that threw.
    for (const Failure& f : {Failure{1, 31, true, kOverflowError}, Failure{3, 30, true, kOverflowError},
                             Failure{1, 1000, true, kOverflowError}, Failure{1, 31, false, kOverflowError},
                             Failure{1, -1, false, kDivisionByZeroError}}) {
        try {
            f.left ? LShift(f.value, f.bits) : RShift(f.value, f.bits);
            ADD_FAILURE() << "no error for " << f.value << ", " << f.bits;
        } catch (const NumericError& e) {
            EXPECT_EQ(e.source(), f.left ? "LShift" : "RShift");
            EXPECT_EQ(e.number(), f.number);
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
}

// JoinWords is low | LShift(high, 16) with the low word unmasked: 0x12345 keeps its bit 16, and a
// high word of 0x8000 overflows inside LShift.
TEST(JoinWords, LowOrShiftedHigh) {
    EXPECT_EQ(JoinWords(1, 4), 0x00040001);
    EXPECT_EQ(JoinWords(0xFFFF, 0x7FFF), 0x7FFFFFFF);
    EXPECT_EQ(JoinWords(0x12345, 1), 0x12345 | 0x10000);
    try {
        JoinWords(0, 0x8000);
        ADD_FAILURE() << "no overflow";
    } catch (const NumericError& e) {
        EXPECT_EQ(e.source(), "LShift");
    }
}

} // namespace
