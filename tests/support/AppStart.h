#pragma once

#include "app/CKestrixApp.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>

// Starts the program as main() does and waits for the start-up to end;
// true when the program goes on.
inline bool StartApp(CKestrixApp& app, const QStringList& files = {})
{
    std::optional<bool> started;
    QObject::connect(&app, &CKestrixApp::Started, [&started](bool bGoesOn) { started = bGoesOn; });
    if (!app.InitInstance(files))
        return false;
    EXPECT_TRUE(QTest::qWaitFor([&started] { return started.has_value(); }, 20000));
    return started.value_or(false);
}
