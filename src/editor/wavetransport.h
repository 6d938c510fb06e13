#pragma once

#include "sound/wavedevice.h"

#include <QObject>
#include <QString>
#include <QTimer>

// Which of the editor's Play, Record and Stop can be pressed.
struct TransportButtons
{
    bool play = true;
    bool record = true;
    bool stop = true;

    friend bool operator==(const TransportButtons &, const TransportButtons &) = default;
};

// The event editor's preview and recording of one wave file: it keeps the
// file open on the wave device, plays it, records a take over it, saves it
// on every stop and makes the file when it does not exist yet. It asks the
// user nothing: every failed device command is reported through failed()
// and the next step follows regardless, as the editor expects. Use it from
// the thread that runs the editor.
class WaveTransport : public QObject
{
    Q_OBJECT

public:
    // How often the position and length are reported while a file is open.
    static constexpr int PositionIntervalMs = 250;

    // While no play or record has ended yet, all three can be pressed.
    static constexpr TransportButtons Starting{true, true, true};
    static constexpr TransportButtons Idle{true, true, false};
    static constexpr TransportButtons Busy{false, false, true};

    explicit WaveTransport(QObject *parent = nullptr);
    ~WaveTransport() override;

    // The first open: `file`, made first as an empty wave when there is no
    // such file. From here on, until close(), the position is reported.
    void open(const QString &file);
    // Whether open() has run; closing does not undo it.
    bool wasOpened() const { return m_wasOpened; }
    // Goes over to another file; a take not yet stopped is dropped.
    void switchTo(const QString &file);
    // Makes `file` as an empty wave in the format for new waves.
    void createWaveFile(const QString &file);

    void play();
    // A take replaces the whole wave once the input is really recording.
    void record();
    // Stops playing or recording and saves the wave into the open file.
    void stop();
    // A take not yet stopped is dropped. Nothing to do before open().
    void close();

    // Position and length of the open wave in milliseconds; 0 without one.
    quint32 position() const;
    quint32 length() const;
    TransportButtons buttons() const { return m_buttons; }

signals:
    void buttonsChanged(TransportButtons buttons);
    void positionChanged(quint32 positionMs, quint32 lengthMs);
    // A play or a record ended; `code` is a WaveDevice::Notification.
    void notified(unsigned code, WaveDevice::DeviceId deviceId);
    // A device command failed; `code` is a WaveDevice::Error.
    void failed(unsigned code);

protected:
    void customEvent(QEvent *event) override;

private:
    void openOrCreate(const QString &file);
    void setButtons(TransportButtons buttons);
    // Reports a command's result when it is an error.
    void check(unsigned code);
    quint32 status(WaveDevice::StatusItem item) const;

    WaveDevice m_device;
    WaveDevice::DeviceId m_deviceId = 0;
    QString m_file;
    bool m_wasOpened = false;
    TransportButtons m_buttons = Starting;
    QTimer m_positionTimer;
};
