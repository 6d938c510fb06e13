#pragma once

#include "editor/eventfields.h"
#include "editor/speechmaker.h"
#include "editor/wavetransport.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CEventDlg;
}

// The event editor: the name, audio file, interval and repetitions of one
// event. The caller fills the public members, runs the dialog and reads the
// members back only when it ended with IdOk. The count and the length of the
// repetitions are tied through the length of the wave: the one the user
// changes last is recomputed into the other while the wave device is open.
// The handlers read the controls and leave the wave to a WaveTransport and
// the speech to a SpeechMaker.
class CEventDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CEventDlg(QWidget *parent = nullptr);
    ~CEventDlg() override;

    QString m_strCaption;
    QString m_strEventName;
    QString m_strWaveFile;
    QString m_strRepCount;
    QString m_strIntervalHour;
    QString m_strIntervalMin;
    QString m_strIntervalSec;
    QString m_strRepHour;
    QString m_strRepMin;
    QString m_strRepSec;
    // 1: the count was entered and the length follows from it; 0: the other
    // way round. Length is the default for a caller that sets nothing.
    int m_bCountMode = 0;

    // The public members as one event, and back.
    EventFields fields() const;
    void setFields(const EventFields &fields);

    // true: controls into members; false: members into controls. Writing
    // never counts as a user change, so no change handler runs for it.
    void UpdateData(bool saveAndValidate = true) { DoDataExchange(saveAndValidate); }

    // The radios set the mode only; whichever repetition value the user
    // changes last is kept and the other one follows.
    void OnRadioCount() { m_bCountMode = 1; }
    void OnRadioLength() { m_bCountMode = 0; }
    void OnChangeRepLength() { CountFromLength(); }
    void OnChangeRepCount() { LengthFromCount(); }
    void CountFromLength();
    void LengthFromCount();
    void OnOpenNew();
    void OnOK();
    void OnCancel();
    void OnHelp();

    // The wave device: the event's file is open on it while the dialog runs.
    void OnOpenDevice();
    void CreateWaveFile(const QString &fileName) { m_transport.createWaveFile(fileName); }
    void OnChangeWaveFile();
    void UpdatePosition();
    void OnPlay()
    {
        UpdateData(true);
        m_transport.play();
    }
    void OnRecord()
    {
        UpdateData(true);
        m_transport.record();
    }
    void OnStop();
    void OnMciNotify(unsigned code, WaveDevice::DeviceId deviceId);
    void OnTimer(int id)
    {
        if (id == PositionTimerId)
            UpdatePosition();
    }
    int ShowMciError(unsigned code);

    // Speech: the typed text is spoken into a new wave file, which becomes
    // the event's file and is played at once.
    void OnSpeak();

    // Refreshes the position and length while the dialog is open.
    static constexpr int PositionTimerId = 666;

public slots:
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }
    // Every road out of the dialog: a synthesis still running is stopped.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The wave's side: its position and length texts, and its length in
    // milliseconds that ties the count to the length.
    QString m_strCurrent;
    QString m_strLength;
    quint32 m_dwWaveLength = 0;

private:
    void OnInitDialog();
    void DoDataExchange(bool saveAndValidate);
    void OnClose();
    // After a wave was opened or stopped: shows its length, and the
    // repetition value that was not entered follows it.
    void ShowNewWave();
    // What "Open / New" does with a chosen file: the editor switches to it.
    void SwitchToWaveFile(const QString &path);

    // Fills the voices and shows the last voice and speed, or the text and
    // voice the event's file was spoken from.
    void InitSpeech();
    void ShowSpeechOf(const QString &path);
    void OnSpeechMade(const QString &path);

    std::unique_ptr<Ui::CEventDlg> m_ui;
    WaveTransport m_transport;
    // Last, so that a synthesis still running is stopped before anything it
    // reports to goes.
    SpeechMaker m_speech;
};
