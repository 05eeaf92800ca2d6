/*
 * Checks the network reachability probe, the parser for its target, the device identifier and the
 * system font helpers. The probe tests point Config's probe host setting at a stub service, a
 * closed local port, a socket that never answers, or malformed text. ConfigOverrides clears those
 * overrides after each test so they do not carry into later tests. The udid test deletes the
 * stored value first, so the identifier is generated again and must then be written back to
 * SettingsFile.
 */
#include "foundation/util/fonts.h"
#include "foundation/util/networkprobe.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "platform/settingsfile.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

class ConfigOverrides : public ::testing::Test
{
protected:
    // gtest runs TearDown even after a failed assertion ends the test, so the overrides are undone
    // in that case too.
    void TearDown() override { Config::instance().clearOverrides(); }
};

using NetworkProbeTest = ConfigOverrides;

TEST_F(NetworkProbeTest, StubServiceCountsAsOnline)
{
    // The stub service is shared between tests, and it must start before the client is aimed at
    // it.
    StubServer &stub = sharedStub();
    ASSERT_TRUE(stub.start());
    stub.pointClientHere();
    EXPECT_TRUE(OperatorCenter::shareInstance()->isCurrentNetWorkAvailable());
}

TEST_F(NetworkProbeTest, ClosedPortIsOfflineAtOnce)
{
    QTcpServer server;
    // Listening and then closing yields a local port that was free a moment ago and now refuses
    // connections.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close(); // nothing listens there now
    Config::instance().setOverride(QLatin1String(Config::ProbeHost), QStringLiteral("127.0.0.1:%1").arg(port));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(OperatorCenter::shareInstance()->isCurrentNetWorkAvailable());
    EXPECT_LT(timer.elapsed(), 1000) << "a refused connection is answered without waiting";
}

TEST_F(NetworkProbeTest, SilentHostCostsTheTimeoutAndNoMore)
{
    // A listening socket whose accept queue is full drops further connection attempts, which
    // then neither succeed nor fail: the host that never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // The listener never accepts, and a backlog of 0 keeps its queue as short as the system
    // allows, so a few clients are enough to fill it.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    // getsockname reads back the port the system picked, since bind was given port 0.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const quint16 port = ntohs(address.sin_port);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // Four connections are opened and never accepted. Each waits at most 200 ms, and whether it
    // connects does not matter, only that the queue ends up full.
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, port);
        fillers.back()->waitForConnected(200);
    }

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(NetworkProbe::isReachable({QStringLiteral("127.0.0.1"), port}, 300));
    // The elapsed time must be close to the 300 ms timeout. Much less would mean the attempt was
    // refused; the upper bound keeps it well under a second.
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), 1000);
    // The sockets and the raw descriptor are released by hand, because nothing else owns the
    // descriptor.
    fillers.clear();
    ::close(listener);
}

TEST_F(NetworkProbeTest, UnusableSettingIsOffline)
{
    // Empty or blank text, port 0, a port above 65535, and a scheme with no host must each make
    // the network count as offline.
    for (const char *text : {"", "   ", "host:0", "host:70000", "http://"}) {
        Config::instance().setOverride(QLatin1String(Config::ProbeHost), QString::fromUtf8(text));
        EXPECT_FALSE(OperatorCenter::shareInstance()->isCurrentNetWorkAvailable()) << text;
    }
}

TEST(NetworkProbeTarget, ParsesHostAndPort)
{
    struct Case
    {
        const char *text;
        const char *host;
        quint16 port;
    };
    const Case cases[] = {
        {"www.baidu.com", "www.baidu.com", 80},
        {"127.0.0.1:8123", "127.0.0.1", 8123},
        {" example.org:443 ", "example.org", 443},
        {"http://127.0.0.1:9000/", "127.0.0.1", 9000},
        {"[::1]:81", "::1", 81},
        {"", "", 80},
    };
    // The port is compared only for valid targets. Empty text yields an empty host, and its port
    // is not checked.
    for (const Case &c : cases) {
        const NetworkProbe::Target target = NetworkProbe::parseTarget(QString::fromUtf8(c.text));
        EXPECT_EQ(target.host, QString::fromUtf8(c.host)) << c.text;
        if (target.isValid()) {
            EXPECT_EQ(target.port, c.port) << c.text;
        }
    }
}

TEST(DefaultProbeHost, IsAPublicSearchSite)
{
    EXPECT_EQ(Config::instance().defaultValue(QLatin1String(Config::ProbeHost)), QStringLiteral("www.baidu.com"));
}

TEST(Udid, FortyHexDigitsFromTheMachineIdKeptInTheSettings)
{
    // Removing the stored value forces udid to generate an identifier instead of returning one
    // kept from an earlier run.
    SettingsFile::instance().remove(QStringLiteral("device/udid"));
    const QString id = OperatorCenter::shareInstance()->udid();
    // Forty lower-case hex digits is the length of a SHA-1 digest written in hex.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(OperatorCenter::shareInstance()->udid(), id) << "stable within the run";
    EXPECT_EQ(SettingsFile::instance().value(QStringLiteral("device/udid")).toString(), id) << "kept for later runs";
    const QByteArray machine = QSysInfo::machineUniqueId();
    // When the machine has an identifier, the udid is the SHA-1 of that identifier with a fixed
    // suffix appended. Without one, only the format and the persistence are checked.
    if (!machine.isEmpty()) {
        EXPECT_EQ(id,
                  QString::fromLatin1(
                      QCryptographicHash::hash(QByteArray(machine + "/twk-client"), QCryptographicHash::Sha1).toHex()));
    }
}

TEST(Fonts, SizesArePixels)
{
    const QFont font = systemFontOfSize(17);
    // systemFontOfSize sets a pixel size, not a point size, so 17 reads back as 17.
    EXPECT_EQ(font.pixelSize(), 17);
    // QFontInfo reports the family that was actually resolved, so this passes only where that
    // family is installed.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_FALSE(font.bold());
    EXPECT_TRUE(boldSystemFontOfSize(17).bold());
    // Fractional sizes round to the nearest pixel: 12.6 gives 13.
    EXPECT_EQ(boldSystemFontOfSize(12.6).pixelSize(), 13);
    // A pixel-sized font's line height stays close to its size, unlike a point-sized one.
    const qreal height = QFontMetricsF(font).height();
    // The line height must be above the pixel size and below 1.6 times it.
    EXPECT_GT(height, 17);
    EXPECT_LT(height, 17 * 1.6);
    // Chinese text is drawn with the font itself, not a fallback of another width.
    EXPECT_TRUE(QFontMetricsF(font).inFont(QChar(0x4E2D)));
}

} // namespace
