/*
 * Shows QML in a real window and drives it with simulated input. Both load functions create an
 * object from a component and pass it to adopt, which puts it in the window in place of the
 * earlier root. The search functions then walk the window's item tree, while click, typeText and
 * pressKey send events to the window and run the event loop through settle before they return.
 */
#include "qml_harness.h"

#include "core/qml_registry.h"
#include "theme/style/neu_style.h"

#include <QQmlComponent>
#include <QtQml/qqml.h>
#include <QTest>

namespace wavelorn::testing {

QmlHarness::QmlHarness(Registry &registry, QSize size)
    : m_engine(std::make_unique<QQmlEngine>()), m_window(std::make_unique<QQuickWindow>())
{
    selectNeuStyle();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    attachRegistry(*m_engine, registry);
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            m_warnings << error.toString();
    });
    m_window->resize(size);
    m_window->show();
}

QmlHarness::~QmlHarness()
{
    // The root goes while window and engine still exist. Both are reset here because m_warnings,
    // declared last, would otherwise be destroyed before the engine, whose warnings handler
    // appends to it.
    delete m_root;
    m_root = nullptr;
    m_window.reset();
    m_engine.reset();
}

QQuickItem *QmlHarness::load(const QString &name, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Wavelorn/App/%1.qml").arg(name)));
    if (component.isError()) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    QObject *created = component.createWithInitialProperties(properties, m_engine->rootContext());
    if (!created)
        qWarning().noquote() << component.errorString();
    return adopt(created);
}

QQuickItem *QmlHarness::loadInline(const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/Wavelorn/App/InlineTest.qml")));
    if (component.isError()) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    QObject *created = component.createWithInitialProperties(properties, m_engine->rootContext());
    if (!created)
        qWarning().noquote() << component.errorString();
    return adopt(created);
}

QQuickItem *QmlHarness::adopt(QObject *created)
{
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        delete created;
        return nullptr;
    }
    // Reached only with a valid new item, so a failed load keeps the earlier screen; pointers into
    // that screen are invalid after this.
    delete m_root;
    m_root = item;
    item->setParentItem(m_window->contentItem());
    // The visual parent does not own the item. The QObject parent does, and it also lets
    // findChildren reach the item from contentItem.
    item->setParent(m_window->contentItem());
    item->setSize(QSizeF(m_window->size()));
    settle();
    return item;
}

QObject *QmlHarness::singleton(const char *name)
{
    const int id = qmlTypeId("Wavelorn.App", 1, 0, name);
    return id < 0 ? nullptr : m_engine->singletonInstance<QObject *>(id);
}

namespace {

// Walks the visual tree (repeater delegates are children only there) and, at every item, its
// plain QObject children (view models, popups).
QObject *findIn(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    // Comes before the visual children, so with a repeated name an object found through QObject
    // ownership wins over one found only in the visual tree.
    if (QObject *direct = item->findChild<QObject *>(objectName, Qt::FindChildrenRecursively))
        return direct;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QObject *found = findIn(child, objectName))
            return found;
    }
    return nullptr;
}

void collectIn(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->objectName() == objectName && !out.contains(item))
        out << item;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collectIn(child, objectName, out);
}

} // namespace

QObject *QmlHarness::find(const QString &objectName) const
{
    if (m_root && m_root->objectName() == objectName)
        return m_root;
    return findIn(m_window->contentItem(), objectName);
}

QList<QQuickItem *> QmlHarness::visibleItems(const QString &objectName) const
{
    QList<QQuickItem *> shown;
    QList<QQuickItem *> all = m_window->contentItem()->findChildren<QQuickItem *>(objectName, Qt::FindChildrenRecursively);
    // Adds items reachable only through the visual tree; collectIn skips those already listed. The
    // result therefore need not be in screen order.
    collectIn(m_window->contentItem(), objectName, all);
    for (QQuickItem *candidate : std::as_const(all)) {
        if (isShown(candidate))
            shown << candidate;
    }
    return shown;
}

bool QmlHarness::isShown(const QQuickItem *item)
{
    if (!item || item->width() <= 0 || item->height() <= 0)
        return false;
    // opacity() is the item's own value, so a fully transparent ancestor is found only by walking
    // up. Position and clipping play no part.
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() <= 0)
            return false;
    }
    return true;
}

bool QmlHarness::click(QQuickItem *item)
{
    if (!isShown(item))
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The event goes to the window, so an item lying on top receives it; true means sent, not
    // handled. A 60 by 20 item at (100, 40) is clicked at (130, 50).
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
    return true;
}

void QmlHarness::typeText(const QString &text)
{
    // These events carry text but no specific key code; handlers that look at the key need
    // pressKey.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    settle();
}

void QmlHarness::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window.get(), key, modifiers);
    settle();
}

void QmlHarness::settle(int ms)
{
    QTest::qWait(ms);
}

} // namespace wavelorn::testing
