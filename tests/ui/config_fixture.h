#pragma once

#include "async_test.h"
#include "config/config_providers.h"
#include "ui_fixture.h"

namespace wavelorn::testing {

// Serves this configuration document (single quotes stand for double quotes) and fetches it.
inline void serveConfig(UiFixture &f, const char *document)
{
    QByteArray json(document);
    json.replace('\'', '"');
    f.service.route("GET", QStringLiteral("/api/config"), ScriptedHttpPeer::Reply::json(200, json));
    auto *config = f.registry->read(remoteConfigProvider.notifier());
    await(config->refresh());
    f.ui->settle();
}

} // namespace wavelorn::testing
