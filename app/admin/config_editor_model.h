#pragma once

#include "core/qml_registry.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QJsonObject>
#include <QQmlEngine>
#include <QVariantList>

#include <memory>

namespace wavelorn {

// The client configuration editor: the service's document as a form of known fields and as raw
// JSON. Fields read and write the document by paths ("version.minimum"); the form re-reads
// them whenever revision changes.
class ConfigEditorModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
    Q_PROPERTY(bool hasDocument READ hasDocument NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QString metaLine READ metaLine NOTIFY changed)
    Q_PROPERTY(QString rawText READ rawText WRITE setRawText NOTIFY rawTextChanged)
    Q_PROPERTY(bool rawShowing READ rawShowing NOTIFY changed)
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QString browseNote READ browseNote NOTIFY changed)
    Q_PROPERTY(QString overridesNote READ overridesNote NOTIFY changed)
    Q_PROPERTY(QString runningVersion READ runningVersion CONSTANT)
    // The form's fixed rows: {path, label, hint, kind ("text", "number", "color", "ids"), lines}
    Q_PROPERTY(QVariantList flags READ flags CONSTANT)
    Q_PROPERTY(QVariantList versionFields READ versionFields CONSTANT)
    Q_PROPERTY(QVariantList storeFields READ storeFields CONSTANT)
    Q_PROPERTY(QVariantList copyFields READ copyFields CONSTANT)
    Q_PROPERTY(QVariantList tokenFields READ tokenFields CONSTANT)
    Q_PROPERTY(QVariantList lightFields READ lightFields CONSTANT)
    Q_PROPERTY(QVariantList darkFields READ darkFields CONSTANT)
    Q_PROPERTY(QVariantList navFields READ navFields CONSTANT)
public:
    explicit ConfigEditorModel(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool dirty() const { return m_dirty; }
    bool hasDocument() const { return m_doc.has_value(); }
    QString loadError() const { return m_loadError; }
    QString metaLine() const;
    QString rawText() const { return m_rawText; }
    void setRawText(const QString &text);
    bool rawShowing() const { return m_rawShowing; }
    int revision() const { return m_revision; }
    QString browseNote() const;
    QString overridesNote() const;
    QString runningVersion() const { return m_runningVersion; }
    QVariantList flags() const;
    QVariantList versionFields() const;
    QVariantList storeFields() const;
    QVariantList copyFields() const;
    QVariantList tokenFields() const;
    QVariantList lightFields() const { return paletteFields(QStringLiteral("light")); }
    QVariantList darkFields() const { return paletteFields(QStringLiteral("dark")); }
    QVariantList navFields() const;
    const QJsonObject &document() const { return *m_doc; }

    Q_INVOKABLE void load();
    Q_INVOKABLE QString fieldText(const QString &path) const;
    // kind: "text", "color", "number" or "ids".
    Q_INVOKABLE void setField(const QString &path, const QString &kind, const QString &text);
    Q_INVOKABLE bool flagOn(const QString &name) const;
    Q_INVOKABLE void setFlag(const QString &name, bool on);
    // The typed colour when it is valid, else the built-in one.
    Q_INVOKABLE QColor swatch(const QString &path, const QString &builtIn) const;
    Q_INVOKABLE bool swatchServed(const QString &path) const;
    Q_INVOKABLE void showRaw();
    // False (and a notice) when the raw text is not a document: the raw tab stays.
    Q_INVOKABLE bool showForm();
    // The running version is checked first: a minimum above it asks (minimumAboveRunning) unless
    // confirmed, since the update gate would lock this very editor out.
    Q_INVOKABLE void save(bool confirmed = false);

Q_SIGNALS:
    void changed();
    void rawTextChanged();
    void notice(const QString &text, int durationMs);
    void minimumAboveRunning(const QString &minimum, const QString &running);

protected:
    void bind(Registry &registry) override;

private:
    QVariantList paletteFields(const QString &brightness) const;
    void apply(const QJsonObject &answer);
    bool applyRaw();
    QCoro::Task<> runLoad();
    QCoro::Task<> runSave(bool force);

    bool m_loading = true;
    bool m_saving = false;
    bool m_dirty = false;
    bool m_rawShowing = false;
    int m_revision = 0;
    QString m_loadError;
    std::optional<QJsonObject> m_doc;
    std::optional<QJsonObject> m_meta;
    QString m_rawText;
    QString m_runningVersion;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace wavelorn
