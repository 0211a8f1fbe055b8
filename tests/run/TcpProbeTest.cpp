// The connection check of a tcp monitor, against a local server: made, refused
// with the system's reason, and a name that does not resolve.
#include "run/TcpProbe.h"

#include <QTcpServer>
#include <gtest/gtest.h>

TEST(TcpProbeTest, TellsWhyAConnectionCannotBeMade)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 nPort = server.serverPort();
    EXPECT_EQ(TcpProbe::Try(QStringLiteral("127.0.0.1"), nPort, 2000), QString());
    EXPECT_EQ(TcpProbe::Try(QStringLiteral("localhost"), nPort, 2000), QString());
    server.close();
    EXPECT_EQ(TcpProbe::Try(QStringLiteral("127.0.0.1"), nPort, 2000), QStringLiteral("Connection refused"));
    EXPECT_EQ(TcpProbe::Try(QStringLiteral("no-such-host.invalid"), 80, 2000), QStringLiteral("Host not found"));
}
