#pragma once

#include "theme/neu_tokens.h"

#include <QColor>
#include <QObject>

namespace wavelorn {

enum class NeuBrightness { Light, Dark };

// The tokens plus the three palette colours of one brightness: what every element is drawn from.
struct NeuColors
{
    Q_GADGET
    Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
    Q_PROPERTY(QColor paper MEMBER paper CONSTANT)
    Q_PROPERTY(QColor tabStrip MEMBER tabStrip CONSTANT)
    Q_PROPERTY(bool dark READ dark CONSTANT)
    Q_PROPERTY(wavelorn::NeuTokens tokens MEMBER tokens CONSTANT)

public:
    NeuTokens tokens;
    NeuBrightness brightness = NeuBrightness::Light;
    QColor ink = tokens.light.ink;
    QColor paper = tokens.light.paper;
    QColor tabStrip = tokens.light.tabStrip;

    // The palette of that brightness with those tokens.
    static NeuColors of(const NeuTokens &tokens, NeuBrightness brightness);

    bool dark() const { return brightness == NeuBrightness::Dark; }

    // Colours for content drawn on a surface of this colour: ink becomes onAccent, the surface
    // colour serves as paper and tab strip.
    NeuColors on(const QColor &surface) const;

    // Colours move linearly; tokens and brightness are not interpolable and switch to b's at
    // the half-way point.
    static NeuColors lerp(const NeuColors &a, const NeuColors &b, double t);

    friend bool operator==(const NeuColors &, const NeuColors &) = default;
};

// Linear in each channel, alpha included; t is clamped to 0..1.
QColor lerpColor(const QColor &a, const QColor &b, double t);

enum class NeuThemeMode { System, Light, Dark };
// System follows the platform: a dark window colour in its palette means dark.
NeuBrightness resolveBrightness(NeuThemeMode mode, const QColor &systemWindowColor);

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::NeuColors)
