// The single-channel VU meters: BarsH and BarsV (a row of up to 22 bars), GradH and GradV (a bar
// filled with a two-colour gradient) and LightsH and LightsV (15 lamps: 6 green, 5 yellow, 4 red).
// H grows from the left edge, V from the bottom. Each has three sizes (VUSize 0 to 2), captures
// through its own recorder and draws every buffer. The bar and lamp meters draw all their frames
// in advance into a strip, so that a buffer costs one block copy.
#pragma once

#include "capture/wavein_recorder.h"
#include "platform/forms/property_bag.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvane::meters {

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    ~LevelMeter() override;

    void StartVU();
    virtual void StopVU();
    std::int32_t Channel() const { return channel_; }
    void SetChannel(std::int32_t channel) { channel_ = channel; }
    std::int32_t VUSize() const { return vuSize_; }
    virtual void SetVUSize(std::int32_t size);

    // The host's mode: false in a designer, where the meters show a half-scale preview.
    bool UserMode() const { return userMode_; }
    void SetUserMode(bool user) { userMode_ = user; }

    // What the meter shows, in pixels, and its size in twips.
    const QImage& Surface() const { return surface_; }
    int WidthTwips() const { return surface_.width() * 15; }
    int HeightTwips() const { return surface_.height() * 15; }
    capture::WaveInRecorder& Recorder() { return *oRec_; }

    virtual void DrawLevel(float level) = 0;

signals:
    void PropertyChanged(const QString& name);

protected:
    LevelMeter(wavein::WaveInDriver& driver, QWidget* parent, capture::WaveInRecorder::Services services);
    // The surface size for a VUSize, in pixels; empty for any other value.
    virtual QSize SizeFor(std::int32_t size) const = 0;
    virtual void ShowIdle() { DrawLevel(userMode_ ? 0.0f : 0.5f); }
    void Layout();
    void paintEvent(QPaintEvent*) override;

    QImage surface_;
    std::int32_t channel_ = 0;
    std::int32_t vuSize_ = 0;

private:
    void oRec_GotData(std::span<const std::int16_t> intBuffer, std::int32_t lngLen);

    capture::WaveInRecorder* oRec_;
    std::vector<std::int16_t> samples_;
    bool userMode_ = true;
    bool inLayout_ = false;
};

// BarsH and BarsV.
class BarMeter : public LevelMeter {
    Q_OBJECT
public:
    void Preview() { DrawLevel(0.5f); }
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t colour);
    std::uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::uint32_t colour);
    void SetVUSize(std::int32_t size) override;

    void InitProperties();
    void ReadProperties(const forms::PropertyBag& bag);
    void WriteProperties(forms::PropertyBag& bag) const;

    void DrawLevel(float level) override;
    // The strip of a size: frame f shows f bars.
    const QImage& Strip(int size) const { return strips_[std::size_t(size)]; }
    static int FrameOf(float level);

protected:
    BarMeter(bool vertical, wavein::WaveInDriver& driver, QWidget* parent,
             capture::WaveInRecorder::Services services);
    QSize SizeFor(std::int32_t size) const override;

private:
    void BuildStrips();
    void BuildStrip(int size);

    bool vertical_;
    std::uint32_t backColor_ = 0;
    std::uint32_t foreColor_ = 0x0000FF00;
    std::array<QImage, 3> strips_;
};

class BarsH final : public BarMeter {
    Q_OBJECT
public:
    explicit BarsH(wavein::WaveInDriver& driver, QWidget* parent = nullptr,
                   capture::WaveInRecorder::Services services = {})
        : BarMeter(false, driver, parent, std::move(services)) {}
};
class BarsV final : public BarMeter {
    Q_OBJECT
public:
    explicit BarsV(wavein::WaveInDriver& driver, QWidget* parent = nullptr,
                   capture::WaveInRecorder::Services services = {})
        : BarMeter(true, driver, parent, std::move(services)) {}
};

// GradH and GradV.
class GradientMeter : public LevelMeter {
    Q_OBJECT
public:
    void Preview() { DrawLevel(0.5f); }
    std::uint32_t GradientColor1() const { return color1_; }
    void SetGradientColor1(std::uint32_t colour);
    std::uint32_t GradientColor2() const { return color2_; }
    void SetGradientColor2(std::uint32_t colour);
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t colour);

    void InitProperties();
    void ReadProperties(const forms::PropertyBag& bag);
    void WriteProperties(forms::PropertyBag& bag) const;

    void DrawLevel(float level) override;

protected:
    GradientMeter(bool vertical, wavein::WaveInDriver& driver, QWidget* parent,
                  capture::WaveInRecorder::Services services);
    QSize SizeFor(std::int32_t size) const override;

private:
    bool vertical_;
    std::uint32_t color1_ = 65280;
    std::uint32_t color2_ = 255;
    std::uint32_t backColor_ = 0;
};

class GradH final : public GradientMeter {
    Q_OBJECT
public:
    explicit GradH(wavein::WaveInDriver& driver, QWidget* parent = nullptr,
                   capture::WaveInRecorder::Services services = {})
        : GradientMeter(false, driver, parent, std::move(services)) {}
};
class GradV final : public GradientMeter {
    Q_OBJECT
public:
    explicit GradV(wavein::WaveInDriver& driver, QWidget* parent = nullptr,
                   capture::WaveInRecorder::Services services = {})
        : GradientMeter(true, driver, parent, std::move(services)) {}
};

// LightsH and LightsV.
class LampMeter : public LevelMeter {
    Q_OBJECT
public:
    void InitProperties();
    void ReadProperties(const forms::PropertyBag& bag);
    void WriteProperties(forms::PropertyBag& bag) const;

    void DrawLevel(float level) override;
    const QImage& Strip(int size) const { return strips_[std::size_t(size)]; }
    // The frame a level shows: lamps lit, 0 to 15 (full scale and just below light all 15).
    static int FrameOf(float level);

protected:
    LampMeter(bool vertical, wavein::WaveInDriver& driver, QWidget* parent,
              capture::WaveInRecorder::Services services);
    QSize SizeFor(std::int32_t size) const override;

private:
    bool vertical_;
    std::array<QImage, 3> strips_;
};

class LightsH final : public LampMeter {
    Q_OBJECT
public:
    explicit LightsH(wavein::WaveInDriver& driver, QWidget* parent = nullptr,
                     capture::WaveInRecorder::Services services = {})
        : LampMeter(false, driver, parent, std::move(services)) {}
};
class LightsV final : public LampMeter {
    Q_OBJECT
public:
    explicit LightsV(wavein::WaveInDriver& driver, QWidget* parent = nullptr,
                     capture::WaveInRecorder::Services services = {})
        : LampMeter(true, driver, parent, std::move(services)) {}
};

} // namespace kelvane::meters
