#pragma once

#include <QAbstractListModel>

namespace wavelorn {

// What QML binds to for any paged list: the rows, whether the first page or a further one is
// loading, whether the list is complete, and the failure of the last fetch.
class PagedListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY statusChanged)
    Q_PROPERTY(bool atEnd READ atEnd NOTIFY statusChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    // No further page exists (or the first page failed).
    bool atEnd() const { return m_atEnd; }
    bool hasError() const { return !m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText; }
    int count() const { return rowCount(); }

    // Asks for the next page; ignored while one is loading or when the list is complete. The
    // view calls it when the end of the list comes near, which also retries a failed page.
    Q_INVOKABLE void loadMore() { requestMore(); }
    // Tries again after a failure: a failed further page is fetched again; a failed first page
    // starts the list over.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void statusChanged();
    void countChanged();

protected:
    virtual void requestMore() = 0;
    virtual void requestReload() = 0;
    void setStatus(bool loading, bool loadingMore, bool atEnd, const QString &errorText);

private:
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_atEnd = false;
    QString m_errorText;
};

} // namespace wavelorn
