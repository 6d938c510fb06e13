/*
 * Carries out a control verb from the command line by calling the running instance over the
 * session bus and printing its answer. RunControlCommand maps the verb to a bus method, sends it
 * with a time limit and reads the reply. When no instance answers, notRunning chooses between an
 * exit status and a start of this process, and StartInsteadOf builds that start as a CommandLine.
 * StatusLine and StatusJson turn the map from the Status method into what --status prints.
 */
#include "desktop/controlclient.h"

#include "desktop/controlservice.h"
#include "schedule/timetext.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

namespace {

// The blocking call waits at most five seconds before it counts as unanswered.
constexpr int CallTimeoutMs = 5000;

void printError(const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(text));
}

// These names must match the bus interface's methods. Pause maps to PauseFor, the one method that
// takes an argument.
QString methodOf(ControlRequest::Verb verb)
{
    switch (verb) {
    case ControlRequest::Verb::Pause:
        return QStringLiteral("PauseFor");
    case ControlRequest::Verb::Resume:
        return QStringLiteral("Resume");
    case ControlRequest::Verb::SkipNext:
        return QStringLiteral("SkipNext");
    case ControlRequest::Verb::Stop:
        return QStringLiteral("Stop");
    case ControlRequest::Verb::Status:
        return QStringLiteral("Status");
    }
    return {};
}

// Where no program runs: --status says so, --stop has nothing to stop, and
// the others start the program (as --start) to do what they ask there.
ControlOutcome notRunning(const ControlRequest &request)
{
    switch (request.verb) {
    case ControlRequest::Verb::Status:
        std::fputs("not running\n", stdout);
        // --status is answered rather than failed: "not running" on standard output, with exit
        // status 3.
        return {ExitNotRunning, false};
    case ControlRequest::Verb::Stop:
        printError(QStringLiteral("Parlowen is not running: there is nothing to stop."));
        return {ExitNotCarriedOut, false};
    default:
        // Pause, resume and skip-next set startInstead, so the caller starts the program itself.
        return {EXIT_SUCCESS, true};
    }
}

} // namespace

QString StatusLine(const QVariantMap &status, const QDateTime &now)
{
    QString line;
    // A positive paused_until takes precedence over running, so a timed pause always reads "paused
    // until".
    const qint64 pausedUntil = status.value(QStringLiteral("paused_until")).toLongLong();
    if (pausedUntil > 0) {
        const QDateTime until = QDateTime::fromSecsSinceEpoch(pausedUntil).toLocalTime();
        line = QStringLiteral("paused until ")
               + until.toString(until.date() == now.date() ? QStringLiteral("HH:mm")
                                                           : QStringLiteral("yyyy-MM-dd HH:mm"));
    } else if (status.value(QStringLiteral("running")).toBool()) {
        line = QStringLiteral("running");
    } else {
        // Stood still from outside (the screen locked), or by Stop.
        line = status.value(QStringLiteral("holding")).toString().isEmpty() ? QStringLiteral("stopped")
                                                                           : QStringLiteral("paused");
    }
    // The reason follows in parentheses whatever the state, so a held schedule reads "running
    // (…)".
    if (const QString holding = status.value(QStringLiteral("holding")).toString(); !holding.isEmpty())
        line += QStringLiteral(" (%1)").arg(holding);
    if (const QString next = status.value(QStringLiteral("next_event")).toString(); !next.isEmpty()) {
        const uint seconds = status.value(QStringLiteral("next_in")).toUInt();
        // Example: next_in 3725 splits into 1 hour, 2 minutes and 5 seconds before FormatTimeText
        // writes it.
        line += QStringLiteral(", next: %1, Start in %2")
                    .arg(next, FormatTimeText(int(seconds / 3600), int(seconds / 60 % 60),
                                              int(seconds % 60)));
    }
    return line;
}

QByteArray StatusJson(const QVariantMap &status)
{
    // Compact JSON has no line breaks, so the added newline makes exactly one line per answer.
    return QJsonDocument(QJsonObject::fromVariantMap(status)).toJson(QJsonDocument::Compact) + '\n';
}

CommandLine StartInsteadOf(const ControlRequest &request)
{
    CommandLine start;
    // Every start built here has start set. Pause adds its seconds and SkipNext its flag; Resume
    // needs nothing more, since starting runs the schedule.
    start.request.start = true;
    if (request.verb == ControlRequest::Verb::Pause)
        start.request.pauseSeconds = request.seconds;
    start.request.skipNext = request.verb == ControlRequest::Verb::SkipNext;
    return start;
}

ControlOutcome RunControlCommand(const ControlRequest &request)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Without a bus a request that starts the program still reaches a
        // running one: the one-instance socket hands it over.
        if (request.verb != ControlRequest::Verb::Status && request.verb != ControlRequest::Verb::Stop)
            return {EXIT_SUCCESS, true};
        // Status and Stop cannot be handed over without a bus, so they fail here.
        printError(QStringLiteral("No session bus to reach the running program: %1")
                       .arg(bus.lastError().message()));
        return {ExitNotCarriedOut, false};
    }
    QDBusMessage call = QDBusMessage::createMethodCall(ControlBus::Service, ControlBus::ObjectPath,
                                                       ControlBus::Interface, methodOf(request.verb));
    // The seconds go as uint, the "u" that PauseFor declares.
    if (request.verb == ControlRequest::Verb::Pause)
        call << uint(request.seconds);
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // These two errors mean nothing owns the service name, so no instance is running. Any
        // other error is a failed call.
        if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")
            || reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return notRunning(request);
        printError(QStringLiteral("The running program did not answer: %1").arg(reply.errorMessage()));
        return {ExitNotCarriedOut, false};
    }
    // Verbs other than Status have nothing to print; the reply only confirms the call.
    if (request.verb != ControlRequest::Verb::Status)
        return {EXIT_SUCCESS, false};
    const QDBusReply<QVariantMap> status(reply);
    if (request.json)
        std::fputs(StatusJson(status.value()).constData(), stdout);
    else
        std::fputs(qPrintable(StatusLine(status.value(), QDateTime::currentDateTime()) + u'\n'), stdout);
    return {EXIT_SUCCESS, false};
}
