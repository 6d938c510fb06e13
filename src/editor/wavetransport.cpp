#include "editor/wavetransport.h"

WaveTransport::WaveTransport(QObject *parent)
    : QObject(parent)
{
    m_positionTimer.setInterval(PositionIntervalMs);
    connect(&m_positionTimer, &QTimer::timeout, this, [this] { emit positionChanged(position(), length()); });
}

WaveTransport::~WaveTransport() = default;

void WaveTransport::open(const QString &file)
{
    openOrCreate(file);
    m_wasOpened = true;
    m_positionTimer.start();
}

void WaveTransport::switchTo(const QString &file)
{
    check(m_device.stop(m_deviceId));
    setButtons(Idle);
    check(m_device.close(m_deviceId));
    openOrCreate(file);
    check(m_device.setTimeFormat(m_deviceId, WaveDevice::TimeFormatMilliseconds));
}

void WaveTransport::openOrCreate(const QString &file)
{
    m_file = file;
    WaveDevice::DeviceId id = 0;
    const unsigned error = m_device.open(file, &id);
    // Only a missing file is made: a file that is there but cannot be read
    // is still the user's, and an empty take must not replace it.
    if (error == WaveDevice::ErrorFileNotFound) {
        createWaveFile(file);
        id = 0;
        check(m_device.open(file, &id));
    } else {
        check(error);
    }
    m_deviceId = id;
}

void WaveTransport::createWaveFile(const QString &file)
{
    // An empty new wave saved as it is: the file is the same as an empty
    // take, without opening the microphone (which may not be there) to
    // record nothing.
    WaveDevice::DeviceId id = 0;
    check(m_device.open(QString(), &id));
    m_deviceId = id;
    check(m_device.save(m_deviceId, file));
    check(m_device.close(m_deviceId));
}

void WaveTransport::play()
{
    // A play that cannot start leaves Stop to be pressed.
    setButtons(Busy);
    check(m_device.play(m_deviceId, 0, this));
}

void WaveTransport::record()
{
    // Only a take that really started empties the wave; one that cannot
    // start leaves the wave (and so the file the next stop saves) as it was.
    const unsigned error = m_device.record(m_deviceId, this, true);
    setButtons(error == WaveDevice::NoError ? Busy : Idle);
    check(error);
}

void WaveTransport::stop()
{
    setButtons(Idle);
    check(m_device.stop(m_deviceId));
    check(m_device.save(m_deviceId, m_file));
}

void WaveTransport::close()
{
    if (m_wasOpened)
        check(m_device.close(m_deviceId));
    m_positionTimer.stop();
}

quint32 WaveTransport::position() const
{
    return status(WaveDevice::StatusPosition);
}

quint32 WaveTransport::length() const
{
    return status(WaveDevice::StatusLength);
}

quint32 WaveTransport::status(WaveDevice::StatusItem item) const
{
    // Without an open wave the value stays 0.
    quint32 value = 0;
    m_device.status(m_deviceId, item, &value);
    return value;
}

void WaveTransport::setButtons(TransportButtons buttons)
{
    m_buttons = buttons;
    emit buttonsChanged(buttons);
}

void WaveTransport::check(unsigned code)
{
    if (code != WaveDevice::NoError)
        emit failed(code);
}

void WaveTransport::customEvent(QEvent *event)
{
    if (event->type() == WaveNotifyEvent::eventType()) {
        const auto *notify = static_cast<WaveNotifyEvent *>(event);
        emit notified(notify->code(), notify->deviceId());
        return;
    }
    QObject::customEvent(event);
}
