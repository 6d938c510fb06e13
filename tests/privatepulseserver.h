#pragma once

// A PulseAudio server of the test's own: a daemon started for the suite in a
// temporary folder, with one null sink (and its monitor as a source) and a
// native socket, and nothing of the user's: no session bus, no saved
// volumes, no cookie, no module loaded by default. Clients find it through
// PULSE_SERVER. CI has no sound server and runs as root; the daemon then
// warns that it is not meant to run as root, and runs all the same.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>

#include <csignal>

#include <sys/prctl.h>

class PrivatePulseServer
{
public:
    ~PrivatePulseServer() { stop(); }

    // Ends the daemon, as a crash or a restart of the sound server would; a
    // later start() brings it back at the same address.
    void stop()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(3000);
            }
        }
    }

    // Starts the daemon and waits until it answers. Empty on success, else
    // why it did not start, in the daemon's own words where it gave any.
    QString start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (daemon.isEmpty())
            return QStringLiteral("pulseaudio is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            return QStringLiteral("pactl is not installed");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        for (const char *folder : {"runtime", "home", "config", "state", "data", "cache"})
            if (!QDir(m_dir.path()).mkpath(QString::fromLatin1(folder)))
                return QStringLiteral("cannot make %1 in %2").arg(folder, m_dir.path());
        // The daemon refuses a runtime folder that others may enter.
        QFile::setPermissions(folder("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString socket = folder("runtime") + QStringLiteral("/native");
        m_address = QStringLiteral("unix:") + socket;

        const QString clientConfig = m_dir.filePath(QStringLiteral("client.conf"));
        QFile config(clientConfig);
        if (!config.open(QIODevice::WriteOnly) || config.write("autospawn = no\n") < 0)
            return config.errorString();
        config.close();

        // To a file: a pipe that nobody reads while a test runs could fill
        // up and stop the daemon.
        m_log = m_dir.filePath(QStringLiteral("pulseaudio.log"));
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(m_log);
        m_daemon.setProcessEnvironment(environment());
        // A suite that crashes or is killed takes its daemon with it, which
        // would otherwise run on for ever.
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_daemon.start(daemon,
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--system=no"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                        QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                        QStringLiteral("--no-cpu-limit"), QStringLiteral("--log-target=stderr"),
                        QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=parlowen_test"),
                        QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        if (!m_daemon.waitForStarted(5000))
            return m_daemon.errorString();
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (m_daemon.state() == QProcess::NotRunning)
                return QStringLiteral("pulseaudio ended at once: ") + log();
            QString error;
            pactl({QStringLiteral("info")}, &error);
            if (error.isEmpty())
                return {};
            m_daemon.waitForFinished(100);
        }
        return QStringLiteral("pulseaudio did not answer: ") + log();
    }

    // What the daemon has said so far.
    QString log() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed()
                                              : file.errorString();
    }

    // For PULSE_SERVER: "unix:" and the socket's path.
    QString address() const { return m_address; }

    // Makes every PulseAudio client this process starts from now on (SDL's
    // among them) use this server, and only it.
    void useForThisProcess() const
    {
        qputenv("PULSE_SERVER", m_address.toLocal8Bit());
        qputenv("PULSE_CLIENTCONFIG", m_dir.filePath(QStringLiteral("client.conf")).toLocal8Bit());
    }

    // Runs pactl against the server and returns what it printed; `error` is
    // left empty on success, else says why it failed.
    QByteArray pactl(const QStringList &arguments, QString *error = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStandardPaths::findExecutable(QStringLiteral("pactl")), arguments);
        const bool finished = process.waitForFinished(5000);
        const QByteArray out = process.readAllStandardOutput();
        if (error) {
            if (!finished)
                *error = QStringLiteral("pactl did not finish");
            else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
                *error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            else
                error->clear();
        }
        return out;
    }

    // The property lists of the server's streams of one kind as they are now:
    // "sink-inputs" for playing streams, "source-outputs" for recording ones.
    QList<QVariantMap> streamProperties(const QString &kind, QString *error = nullptr) const
    {
        QList<QVariantMap> streams;
        const QJsonDocument list = QJsonDocument::fromJson(
            pactl({QStringLiteral("--format=json"), QStringLiteral("list"), kind}, error));
        for (const QJsonValue &stream : list.array())
            streams << stream.toObject().value(QStringLiteral("properties")).toObject().toVariantMap();
        return streams;
    }

private:
    QString folder(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Everything the daemon and pactl keep or look for lies in the
    // temporary folder; the user's bus and display are out of their sight.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : env.keys())
            if (name.startsWith(QStringLiteral("PULSE_")))
                env.remove(name);
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), folder("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder("config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder("runtime"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), folder("state"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), folder("cache"));
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder("runtime"));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), folder("state"));
        env.insert(QStringLiteral("PULSE_SERVER"), m_address);
        env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), m_dir.filePath(QStringLiteral("client.conf")));
        return env;
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_log;
};
