/*
 * Starts the stub on the loopback interface, builds the service with the signature key, sets its
 * path prefix, registers its routes and then listens. It prints the base address and runs the Qt
 * event loop. The signature key defaults to the configured one, and a port of 0 asks for a free
 * one.
 */
#include "stubservice.h"

#include "platform/config.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("twk-stub-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in for the task-reward service"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0 picks a free one)"),
                                  QStringLiteral("PORT"), QStringLiteral("0"));
    const QCommandLineOption signKey(QStringLiteral("sign-key"), QStringLiteral("Signature key"), QStringLiteral("KEY"),
                                     Config::instance().defaultValue(QLatin1String(Config::SignKey)));
    const QCommandLineOption pathPrefix(QStringLiteral("path-prefix"),
                                        QStringLiteral("Serve only under this path (e.g. /api), as behind a proxy"),
                                        QStringLiteral("PATH"));
    parser.addOptions({port, signKey, pathPrefix});
    parser.process(app);

    StubService service(parser.value(signKey));
    service.setPathPrefix(parser.value(pathPrefix));
    registerAllStubRoutes(service);
    // toUInt gives 0 for text that is not a number, so a malformed port also asks for a free port
    // instead of failing.
    if (!service.listenLocal(static_cast<quint16>(parser.value(port).toUInt()))) {
        std::fprintf(stderr, "twk-stub-service: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(port)));
        return 1;
    }
    // The first line is the base address; scripts and tests read it.
    std::printf("%s\n", qPrintable(service.baseUrl().toString()));
    // stdout is buffered when it is piped, and exec() does not return, so without the flush a
    // reading script could wait forever for the address.
    std::fflush(stdout);
    return app.exec();
}
