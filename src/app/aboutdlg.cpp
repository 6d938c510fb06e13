/*
 * Builds the About box from its designer form at a fixed size, closing with the OK id, and starts
 * the separate About program in its place when one can be found.
 */
#include "app/aboutdlg.h"
#include "ui_aboutdlg.h"

#include "platform/commandids.h"
#include "platform/programdirectory.h"
#include "platform/resources.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CAboutDlg>())
{
    InitResources();
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // Locks the dialog at the size the form gave it.
    setFixedSize(size());
    connect(m_ui->buttonOk, &QPushButton::clicked, this, [this] { done(IdOk); });
}

CAboutDlg::~CAboutDlg() = default;

bool CAboutDlg::RunExternal()
{
    // Looked for beside the program first, then on PATH; started directly,
    // without a shell.
    QString program = ProgramDirectory() + QStringLiteral("AboutKQ");
    if (!QFileInfo(program).isExecutable())
        program = QStandardPaths::findExecutable(QStringLiteral("AboutKQ"));
    // An empty path means neither place had it.
    return !program.isEmpty() && QProcess::startDetached(program, {});
}
