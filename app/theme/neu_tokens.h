#pragma once

#include <QColor>
#include <QObject>
#include <QString>

namespace wavelorn {

// The colours of one brightness.
struct NeuPalette
{
    Q_GADGET
    Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
    Q_PROPERTY(QColor paper MEMBER paper CONSTANT)
    Q_PROPERTY(QColor tabStrip MEMBER tabStrip CONSTANT)

public:
    QColor ink;
    QColor paper;
    QColor tabStrip;

    static NeuPalette defaultLight();
    static NeuPalette defaultDark();

    // The palette's colour of that key ("ink", "paper", "tabStrip"), or null for another key.
    QColor *colorNamed(QStringView key);
    static const QStringList &keys();

    friend bool operator==(const NeuPalette &, const NeuPalette &) = default;
};

// The design tokens of the visual theme. Built-in values unless the remote configuration
// overrides some of them.
struct NeuTokens
{
    Q_GADGET
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor accent2 MEMBER accent2 CONSTANT)
    Q_PROPERTY(QColor accent3 MEMBER accent3 CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onAccent MEMBER onAccent CONSTANT)
    Q_PROPERTY(QColor playerBarBackground MEMBER playerBarBackground CONSTANT)
    Q_PROPERTY(double borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(double shadowOffset MEMBER shadowOffset CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(double radiusLarge MEMBER radiusLarge CONSTANT)
    Q_PROPERTY(wavelorn::NeuPalette light MEMBER light CONSTANT)
    Q_PROPERTY(wavelorn::NeuPalette dark MEMBER dark CONSTANT)

public:
    QColor accent = QColor::fromRgba(0xFFFFD54F);
    QColor accent2 = QColor::fromRgba(0xFFFF8A80);
    QColor accent3 = QColor::fromRgba(0xFFA5D6A7);
    QColor error = QColor::fromRgba(0xFFEF5350);
    QColor onAccent = QColor::fromRgba(0xFF000000);
    QColor playerBarBackground = QColor::fromRgba(0xFFFFD54F);
    double borderWidth = 2.5;
    double shadowOffset = 3.0;
    double radius = 6.0;
    double radiusLarge = 12.0;
    NeuPalette light = NeuPalette::defaultLight();
    NeuPalette dark = NeuPalette::defaultDark();

    // Looks a token up by its name; null for a name that is not a token of that kind.
    QColor *colorToken(QStringView name);
    double *sizeToken(QStringView name);
    static const QStringList &colorTokenNames();
    static const QStringList &sizeTokenNames();

    friend bool operator==(const NeuTokens &, const NeuTokens &) = default;
};

} // namespace wavelorn
