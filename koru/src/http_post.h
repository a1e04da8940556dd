#pragma once

#include "service.h"
#include "timers.h"

#include <QCoro/QCoroTask>
#include <QUrl>

namespace koru {

struct HttpReply
{
    int status = 0;
    QByteArray reasonPhrase;
    QByteArray body;
};

// POSTs the body and collects the whole answer, whatever its status. Throws TimeoutError when
// the answer is not complete within the limit, NetworkError when there is no complete answer,
// KoruException when the body grows beyond maxBytes.
QCoro::Task<HttpReply> httpPost(QUrl url, HeaderList headers, QByteArray body, Milliseconds limit, qsizetype maxBytes);

} // namespace koru
