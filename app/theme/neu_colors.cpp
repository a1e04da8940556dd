/*
 * Produces the colour sets that elements are drawn from: of() picks a palette by brightness, on()
 * adapts a set to another surface and lerp() mixes two. Each returns a new set and leaves its
 * inputs as they were.
 */
#include "theme/neu_colors.h"

#include <QtGlobal>

namespace wavelorn {

NeuColors NeuColors::of(const NeuTokens &tokens, NeuBrightness brightness)
{
    const NeuPalette &palette = brightness == NeuBrightness::Dark ? tokens.dark : tokens.light;
    NeuColors colors;
    colors.tokens = tokens;
    colors.brightness = brightness;
    colors.ink = palette.ink;
    colors.paper = palette.paper;
    colors.tabStrip = palette.tabStrip;
    return colors;
}

NeuColors NeuColors::on(const QColor &surface) const
{
    // Brightness is copied too, so dark() still tells the theme's brightness, not that of the
    // surface.
    NeuColors colors = *this;
    colors.ink = tokens.onAccent;
    colors.paper = surface;
    colors.tabStrip = surface;
    return colors;
}

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    // The ends are returned untouched, so a finished blend equals its target exactly, with no
    // rounding or change of colour model.
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    const QColor from = a.toRgb();
    const QColor to = b.toRgb();
    // From 0.2 to 0.8 at t = 0.25 a channel becomes 0.2 + 0.6 * 0.25 = 0.35.
    auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

NeuColors NeuColors::lerp(const NeuColors &a, const NeuColors &b, double t)
{
    NeuColors colors = t < 0.5 ? a : b;
    colors.ink = lerpColor(a.ink, b.ink, t);
    colors.paper = lerpColor(a.paper, b.paper, t);
    colors.tabStrip = lerpColor(a.tabStrip, b.tabStrip, t);
    return colors;
}

NeuBrightness resolveBrightness(NeuThemeMode mode, const QColor &systemWindowColor)
{
    switch (mode) {
    case NeuThemeMode::Light:
        return NeuBrightness::Light;
    case NeuThemeMode::Dark:
        return NeuBrightness::Dark;
    case NeuThemeMode::System:
        break;
    }
    // Lightness runs from 0 to 255: 127 is dark, 128 is light.
    return systemWindowColor.lightness() < 128 ? NeuBrightness::Dark : NeuBrightness::Light;
}

} // namespace wavelorn
