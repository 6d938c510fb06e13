/*
 * The preferences dialog shows one tab per PreferencesPage. Each page loads its settings as it is
 * added and saves on OK, page by page in tab order. The holds page gets the parent's HoldMonitor
 * child when the parent has one.
 */
#include "app/preferencesdlg.h"
#include "ui_preferencesdlg.h"

#include "app/generalpage.h"
#include "app/workinghourspage.h"
#include "app/holdspage.h"
#include "desktop/holdmonitor.h"
#include "app/snoozepage.h"
#include "platform/messagebox.h"

#include <QPushButton>

PreferencesDlg::PreferencesDlg(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::PreferencesDlg>())
{
    m_ui->setupUi(this);
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &PreferencesDlg::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &PreferencesDlg::reject);
    addPage(new GeneralPage);
    addPage(new HoldsPage(parent ? parent->findChild<HoldMonitor *>() : nullptr));
    addPage(new WorkingHoursPage);
    addPage(new SnoozePage);
}

PreferencesDlg::~PreferencesDlg() = default;

void PreferencesDlg::addPage(PreferencesPage *page)
{
    // Loaded before the tab is added, so the page shows the kept settings from the start.
    page->load();
    m_ui->tabPages->addTab(page, page->title());
}

PreferencesPage *PreferencesDlg::page(int index) const
{
    // qobject_cast gives null for a tab that is not a PreferencesPage or for an index with no tab.
    return qobject_cast<PreferencesPage *>(m_ui->tabPages->widget(index));
}

int PreferencesDlg::pageCount() const
{
    return m_ui->tabPages->count();
}

void PreferencesDlg::accept()
{
    for (int i = 0; i < pageCount(); ++i) {
        QString problem;
        // The pages before a failing one have already saved. The dialog stays open on the failing
        // tab and shows its text in a warning box.
        if (!page(i)->save(&problem)) {
            m_ui->tabPages->setCurrentIndex(i);
            ShowMessageBox(this, problem, QStringLiteral("Warning"));
            return;
        }
    }
    QDialog::accept();
}
