#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace wavelorn {

// The trim bar of the recording editor: kept and cut parts of 0..T, a draggable playhead when a
// position is given, and one handle per trim edge that cannot cross the other.
class TrimRangeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double trimStart READ trimStart WRITE setTrimStart NOTIFY changed)
    Q_PROPERTY(double trimEnd READ trimEnd WRITE setTrimEnd NOTIFY changed)
    Q_PROPERTY(double totalLength READ totalLength WRITE setTotalLength NOTIFY changed)
    // Negative: no playhead.
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(QColor trimColor READ trimColor WRITE setTrimColor NOTIFY changed)
    Q_PROPERTY(QColor playheadColor READ playheadColor WRITE setPlayheadColor NOTIFY changed)
    Q_PROPERTY(double end READ end NOTIFY changed)
    Q_PROPERTY(QVariantList regions READ regions NOTIFY changed)
    Q_PROPERTY(QVariantList markers READ markers NOTIFY changed)
public:
    enum class Role { Playhead, StartHandle, EndHandle, None };

    using QObject::QObject;

    double trimStart() const { return m_trimStart; }
    void setTrimStart(double v);
    double trimEnd() const { return m_trimEnd; }
    void setTrimEnd(double v);
    double totalLength() const { return m_total; }
    void setTotalLength(double v);
    double position() const { return m_position; }
    void setPosition(double v);
    QColor trimColor() const { return m_trimColor; }
    void setTrimColor(const QColor &c);
    QColor playheadColor() const { return m_playheadColor; }
    void setPlayheadColor(const QColor &c);

    bool hasPosition() const { return m_position >= 0; }
    // A length of 0 or less shows 1.
    double end() const { return m_total > 0 ? m_total : 1.0; }
    QVariantList regions() const;
    QVariantList markers() const;
    // Which marker of markers() sits at this index.
    Role roleAt(int index) const;

    // A marker of markers() was dragged or let go at time t.
    Q_INVOKABLE void drag(int index, double t);
    Q_INVOKABLE void release(int index, double t);

    static double clampTrimStart(double t, double trimEnd);
    static double clampTrimEnd(double t, double trimStart, double total);
    static double clampPlayhead(double t, double total);

Q_SIGNALS:
    void changed();
    void trimChangeRequested(double start, double end);
    void scrubbed(double time);
    void scrubEnded(double time);

private:
    void assign(double &field, double v);

    double m_trimStart = 0;
    double m_trimEnd = 0;
    double m_total = 0;
    double m_position = -1;
    QColor m_trimColor { Qt::darkCyan };
    QColor m_playheadColor { Qt::white };
};

} // namespace wavelorn
