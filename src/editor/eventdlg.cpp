#include "editor/eventdlg.h"
#include "ui_eventdlg.h"

#include "controls/updowncontrol.h"
#include "editor/fieldsizevalidator.h"
#include "editor/repetitionmath.h"
#include "editor/wavefiledialog.h"
#include "platform/commandids.h"
#include "platform/datavalidation.h"
#include "platform/help.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "schedule/timetext.h"
#include "speech/speechsynthesizer.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLocale>

#include <tuple>

namespace {
// The nine texts of one event: each member, its field of the event, its edit.
using TextMember = std::tuple<QString CEventDlg::*, QString EventFields::*, QLineEdit *Ui::CEventDlg::*>;
constexpr TextMember TextMembers[] = {
    {&CEventDlg::m_strEventName, &EventFields::eventName, &Ui::CEventDlg::editEventName},
    {&CEventDlg::m_strWaveFile, &EventFields::waveFile, &Ui::CEventDlg::editWaveFile},
    {&CEventDlg::m_strRepCount, &EventFields::repCount, &Ui::CEventDlg::editRepCount},
    {&CEventDlg::m_strIntervalHour, &EventFields::intervalHour, &Ui::CEventDlg::editIntervalHour},
    {&CEventDlg::m_strIntervalMin, &EventFields::intervalMin, &Ui::CEventDlg::editIntervalMin},
    {&CEventDlg::m_strIntervalSec, &EventFields::intervalSec, &Ui::CEventDlg::editIntervalSec},
    {&CEventDlg::m_strRepHour, &EventFields::repHour, &Ui::CEventDlg::editRepHour},
    {&CEventDlg::m_strRepMin, &EventFields::repMin, &Ui::CEventDlg::editRepMin},
    {&CEventDlg::m_strRepSec, &EventFields::repSec, &Ui::CEventDlg::editRepSec},
};

// A control into its member, or back. An unchanged control is left alone, so
// its cursor stays put while the user types and the other value is recomputed.
template<class Control>
void exchange(Control *control, QString &member, bool save)
{
    if (save)
        member = control->text();
    else if (control->text() != member)
        control->setText(member);
}
} // namespace

CEventDlg::CEventDlg(QWidget *parent)
    : QDialog(parent)
    , m_strCaption(QStringLiteral("Add Event"))
    , m_ui(std::make_unique<Ui::CEventDlg>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // Blocks the main window only: the help window, a top-level window of
    // its own, stays usable while an event is edited.
    setWindowModality(Qt::WindowModal);

    // The name goes into one field of the schedule file and must fit it.
    m_ui->editEventName->setValidator(new FieldSizeValidator(m_ui->editEventName));
    for (QLineEdit *edit : {m_ui->editIntervalHour, m_ui->editIntervalMin, m_ui->editIntervalSec,
                            m_ui->editRepHour, m_ui->editRepMin, m_ui->editRepSec, m_ui->editRepCount})
        AcceptDigitsOnly(edit);

    // Only the user's changes recompute: typing, or a step of an up-down.
    for (QLineEdit *edit : {m_ui->editRepHour, m_ui->editRepMin, m_ui->editRepSec})
        connect(edit, &QLineEdit::textEdited, this, &CEventDlg::OnChangeRepLength);
    for (UpDownControl *spin : {m_ui->spinRepHour, m_ui->spinRepMin, m_ui->spinRepSec})
        connect(spin, &UpDownControl::buddyEdited, this, &CEventDlg::OnChangeRepLength);
    connect(m_ui->editRepCount, &QLineEdit::textEdited, this, &CEventDlg::OnChangeRepCount);
    connect(m_ui->spinRepCount, &UpDownControl::buddyEdited, this, &CEventDlg::OnChangeRepCount);

    const std::pair<QAbstractButton *, void (CEventDlg::*)()> clicks[] = {
        {m_ui->buttonOpenNew, &CEventDlg::OnOpenNew}, {m_ui->radioCount, &CEventDlg::OnRadioCount},
        {m_ui->radioLength, &CEventDlg::OnRadioLength}, {m_ui->buttonOk, &CEventDlg::OnOK},
        {m_ui->buttonCancel, &CEventDlg::OnCancel},   {m_ui->buttonHelp, &CEventDlg::OnHelp},
        {m_ui->buttonPlay, &CEventDlg::OnPlay},       {m_ui->buttonRecord, &CEventDlg::OnRecord},
        {m_ui->buttonStop, &CEventDlg::OnStop},       {m_ui->buttonSpeak, &CEventDlg::OnSpeak},
    };
    for (const auto &[button, handler] : clicks)
        connect(button, &QAbstractButton::clicked, this, handler);

    connect(&m_transport, &WaveTransport::buttonsChanged, this, [this](TransportButtons buttons) {
        m_ui->buttonPlay->setEnabled(buttons.play);
        m_ui->buttonRecord->setEnabled(buttons.record);
        m_ui->buttonStop->setEnabled(buttons.stop);
    });
    connect(&m_transport, &WaveTransport::positionChanged, this, [this] { OnTimer(PositionTimerId); });
    connect(&m_transport, &WaveTransport::notified, this, &CEventDlg::OnMciNotify);
    connect(&m_transport, &WaveTransport::failed, this, &CEventDlg::ShowMciError);
    connect(&m_speech, &SpeechMaker::runningChanged, m_ui->buttonSpeak,
            [this](bool running) { m_ui->buttonSpeak->setEnabled(!running); }); // one text at a time
    connect(&m_speech, &SpeechMaker::made, this, &CEventDlg::OnSpeechMade);
    connect(&m_speech, &SpeechMaker::failed, this,
            [this](const QString &error) { ShowMessageBox(this, error, QStringLiteral("Warning")); });
}

CEventDlg::~CEventDlg() = default;

EventFields CEventDlg::fields() const
{
    EventFields f;
    for (const auto &[member, field, edit] : TextMembers)
        f.*field = this->*member;
    f.countMode = m_bCountMode;
    return f;
}

void CEventDlg::setFields(const EventFields &f)
{
    for (const auto &[member, field, edit] : TextMembers)
        this->*member = f.*field;
    m_bCountMode = f.countMode;
}

void CEventDlg::DoDataExchange(bool saveAndValidate)
{
    for (const auto &[member, field, edit] : TextMembers)
        exchange(m_ui.get()->*edit, this->*member, saveAndValidate);
    exchange(m_ui->labelCurrent, m_strCurrent, saveAndValidate);
    exchange(m_ui->labelLength, m_strLength, saveAndValidate);
}

void CEventDlg::OnInitDialog()
{
    UpdateData(false);
    setWindowTitle(m_strCaption);
    for (auto *spin : {m_ui->spinIntervalHour, m_ui->spinRepHour})
        spin->setRange(0, 23);
    for (auto *spin : {m_ui->spinIntervalMin, m_ui->spinIntervalSec, m_ui->spinRepMin, m_ui->spinRepSec})
        spin->setRange(0, 59);
    m_ui->spinRepCount->setRange(1, 9999);
    (m_bCountMode ? m_ui->radioCount : m_ui->radioLength)->setChecked(true);
    InitSpeech();
    m_ui->editEventName->setFocus();
    // Opening the wave may take a moment, or ask a question: the dialog is
    // on screen first.
    QMetaObject::invokeMethod(this, &CEventDlg::OnOpenDevice, Qt::QueuedConnection);
}

void CEventDlg::CountFromLength()
{
    if (!m_transport.wasOpened())
        return;
    UpdateData(true);
    m_strRepCount = QString::number(RepetitionCountForLength(LeadingNumber(m_strRepHour),
        LeadingNumber(m_strRepMin), LeadingNumber(m_strRepSec), m_dwWaveLength));
    UpdateData(false);
}

void CEventDlg::LengthFromCount()
{
    if (!m_transport.wasOpened())
        return;
    UpdateData(true);
    const RepetitionLength length = RepetitionLengthForCount(LeadingNumber(m_strRepCount), m_dwWaveLength);
    m_strRepHour = QString::number(length.hours);
    m_strRepMin = QString::number(length.minutes);
    m_strRepSec = QString::number(length.seconds);
    UpdateData(false);
}

void CEventDlg::OnOpenNew()
{
    UpdateData(true);
    if (const QString path = WaveFileDialog::Ask(this); !path.isEmpty())
        SwitchToWaveFile(path);
}

void CEventDlg::SwitchToWaveFile(const QString &path)
{
    m_strWaveFile = path;
    UpdateData(false);
    // The file edit is read-only, so no change of the user's calls this.
    OnChangeWaveFile();
    ShowSpeechOf(m_strWaveFile);
}

void CEventDlg::OnOK()
{
    UpdateData(true);
    // Exact comparison: a name of blanks is a name.
    if (m_strEventName.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("You have to specify an Event Name"), QStringLiteral("Warning"));
        return;
    }
    m_transport.close();
    UpdateData(true);
    done(IdOk);
}

void CEventDlg::OnCancel()
{
    m_transport.close();
    done(IdCancel);
}

void CEventDlg::OnClose()
{
    // Closing the window keeps a running take; Cancel would drop it.
    if (m_transport.wasOpened())
        OnStop();
    OnCancel();
}

void CEventDlg::OnHelp()
{
    Help::ShowContents(this);
}

void CEventDlg::showEvent(QShowEvent *event)
{
    // A window shown again after being minimised is no new start.
    if (!event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}

void CEventDlg::closeEvent(QCloseEvent *event)
{
    OnClose();
    event->accept();
}

void CEventDlg::OnOpenDevice()
{
    // Once only, and not for a dialog that ended before it got here.
    if (m_transport.wasOpened() || !isVisible())
        return;
    m_transport.open(m_strWaveFile);
    ShowNewWave();
}

void CEventDlg::OnChangeWaveFile()
{
    if (!m_transport.wasOpened())
        return;
    UpdateData(true);
    m_transport.switchTo(m_strWaveFile);
    // Proposed for the next new event; the choice itself stands either way.
    if (QString reason; !Settings::setLastWaveFile(m_strWaveFile, &reason))
        ShowMessageBox(this,
                       QStringLiteral("The audio file could not be remembered for the next new "
                                      "event.\n\n")
                           + Settings::notWrittenText(reason),
                       QStringLiteral("Warning"));
    ShowNewWave();
}

void CEventDlg::ShowNewWave()
{
    UpdatePosition();
    if (m_bCountMode)
        LengthFromCount();
    else
        CountFromLength();
}

void CEventDlg::UpdatePosition()
{
    UpdateData(true);
    m_strCurrent = FormatMillisecondsText(m_transport.position());
    m_dwWaveLength = m_transport.length();
    m_strLength = FormatMillisecondsText(m_dwWaveLength);
    UpdateData(false);
}

void CEventDlg::OnStop()
{
    UpdateData(true);
    m_transport.stop();
    ShowNewWave();
}

void CEventDlg::OnMciNotify(unsigned code, WaveDevice::DeviceId)
{
    // A play that ran to its end stops as if Stop was pressed; stopped or
    // replaced commands need nothing more. The answer to a play may still
    // be on its way when the dialog ends: then the device is closed already.
    if (code == WaveDevice::NotifySuccessful && isVisible())
        OnStop();
}

int CEventDlg::ShowMciError(unsigned code)
{
    if (code == WaveDevice::NoError)
        return 0;
    ShowMessageBox(this, WaveDevice::ErrorText(code), QStringLiteral("Warning"));
    return 1;
}

void CEventDlg::InitSpeech()
{
    m_ui->editSpeechText->setMaxLength(int(SpeechFile::MaxTextLength));
    QComboBox *voices = m_ui->comboVoice;
    voices->clear();
    // Without voice data the list stays empty; Speak then says why. The
    // voice first proposed is the one for the language the program runs in
    // (the system's, unless the program was told another).
    const QList<SpeechVoice> list = SpeechSynthesizer::Voices().value_or(QList<SpeechVoice>{});
    for (const SpeechVoice &voice : list)
        voices->addItem(voice.name, voice.identifier);
    QString voice = Settings::speechVoice();
    if (voice.isEmpty())
        voice = SpeechSynthesizer::DefaultVoice(list, QLocale().name());
    voices->setCurrentIndex(std::max(0, voices->findData(voice)));
    m_ui->spinRate->setRange(SpeechSynthesizer::MinRate, SpeechSynthesizer::MaxRate);
    m_ui->spinRate->setValue(Settings::speechRate().value_or(SpeechSynthesizer::DefaultRate));
    ShowSpeechOf(m_strWaveFile);
}

void CEventDlg::ShowSpeechOf(const QString &path)
{
    // A file that was not spoken from text leaves the text as it is.
    const std::optional<SpeechFile::Speech> speech = SpeechFile::Read(path);
    if (!speech)
        return;
    m_ui->editSpeechText->setText(speech->text);
    if (const int index = m_ui->comboVoice->findData(speech->voice); index >= 0)
        m_ui->comboVoice->setCurrentIndex(index);
}

void CEventDlg::OnSpeak()
{
    UpdateData(true);
    const QString text = m_ui->editSpeechText->text();
    if (text.trimmed().isEmpty()) {
        ShowMessageBox(this, QStringLiteral("Type the text to speak first."), QStringLiteral("Warning"));
        return;
    }
    m_speech.start(SpeechFile::Directory(), m_strEventName,
                   {text, m_ui->comboVoice->currentData().toString()}, m_ui->spinRate->value());
}

void CEventDlg::OnSpeechMade(const QString &path)
{
    Settings::setSpeech(m_ui->comboVoice->currentData().toString(), m_ui->spinRate->value());
    SwitchToWaveFile(path);
    OnPlay();
}

void CEventDlg::done(int result)
{
    m_speech.cancel();
    QDialog::done(result);
}
