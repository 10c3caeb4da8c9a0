#include "ui/views/CDebugViewsWnd.h"

#include "app/CDebugViews.h"
#include "platform/CSystemPaths.h"
#include "ui/common/CMessageBoxes.h"
#include "ui/controls/CHListBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <QHideEvent>

#include <algorithm>
#include <mutex>

namespace brivex {

// Hands lines from the recording threads to the window. Lines gather in
// `pending` and one queued call moves the whole batch into the list, so a
// burst of records costs one list update. The window clears `target` before
// it goes, under the lock, so a recording thread never posts to a window
// that is being destroyed; a queued call still in flight is dropped by Qt
// together with the window.
struct CDebugViewsWnd::Relay {
    std::mutex mutex;
    CDebugViewsWnd* target = nullptr;
    QStringList pending;

    void Deliver(const std::string& line)
    {
        std::lock_guard lock(mutex);
        if (!target)
            return;
        const bool flushQueued = !pending.isEmpty();
        pending.append(QString::fromStdString(line));
        // A flood the window cannot keep up with keeps only what the list would.
        if (pending.size() > kMaxListLines)
            pending.erase(pending.begin(), pending.begin() + (pending.size() - kMaxListLines));
        if (flushQueued)
            return;
        QMetaObject::invokeMethod(target, "FlushPending", Qt::QueuedConnection);
    }

    QStringList Take()
    {
        std::lock_guard lock(mutex);
        QStringList lines;
        lines.swap(pending);
        return lines;
    }
};

namespace {

constexpr int kMargin = 10;
constexpr int kListTop = 40;

}  // namespace

CDebugViewsWnd::CDebugViewsWnd(QWidget* parent) : QDialog(parent), m_relay(std::make_shared<Relay>())
{
    setWindowTitle(QStringLiteral("Debug Message"));
    setModal(false);
    resize(560, 360);
    BuildControls();
    m_relay->target = this;
    CDebugViews::Instance().SetListener([relay = m_relay](const std::string& line) { relay->Deliver(line); });
}

CDebugViewsWnd::~CDebugViewsWnd()
{
    CDebugViews::Instance().SetListener({});
    std::lock_guard lock(m_relay->mutex);
    m_relay->target = nullptr;
}

void CDebugViewsWnd::BuildControls()
{
    m_autoScroll = new QCheckBox(QStringLiteral("Auto Scroll"), this);
    m_autoScroll->setGeometry(kMargin, 10, 100, 22);
    m_autoScroll->setChecked(true);

    m_level = new QComboBox(this);
    m_level->setGeometry(115, 9, 140, 24);
    for (const std::string& choice : CDebugViews::LevelChoices())
        m_level->addItem(QString::fromStdString(choice));
    // activated: choosing the entry already shown sets its mask again.
    connect(m_level, &QComboBox::activated, this, &CDebugViewsWnd::OnLevelChosen);

    m_clear = new QPushButton(QStringLiteral("CLEAR"), this);
    m_clear->setGeometry(265, 9, 80, 24);
    connect(m_clear, &QPushButton::clicked, this, &CDebugViewsWnd::OnClear);
    m_save = new QPushButton(QStringLiteral("SAVE"), this);
    m_save->setGeometry(350, 9, 80, 24);
    connect(m_save, &QPushButton::clicked, this, &CDebugViewsWnd::OnSave);
    m_close = new QPushButton(QStringLiteral("CLOSE"), this);
    m_close->setGeometry(435, 9, 80, 24);
    connect(m_close, &QPushButton::clicked, this, &CDebugViewsWnd::OnClose);
    for (QPushButton* b : {m_clear, m_save, m_close})
        b->setAutoDefault(false);

    m_list = new CHListBox(this);
    m_list->viewport()->installEventFilter(this);
}

void CDebugViewsWnd::ShowAndEnable()
{
    CDebugViews& log = CDebugViews::Instance();
    log.Initialise();
    log.SetVisible(true);
    // The mask is the initial one again, which the first entry stands for.
    m_level->setCurrentIndex(0);
    show();
    raise();
    activateWindow();
}

void CDebugViewsWnd::SetSaveDirectory(const QString& directory) { m_saveDirectory = directory; }

void CDebugViewsWnd::FlushPending()
{
    const QStringList lines = m_relay->Take();
    if (lines.isEmpty())
        return;
    m_list->addItems(lines);
    // Trimming makes the list measure every line again, so it waits for a
    // slack of lines to gather and then takes them all in one go.
    if (m_list->count() > kMaxListLines + kTrimSlack)
        m_list->model()->removeRows(0, m_list->count() - kMaxListLines);
    if (m_autoScroll->isChecked()) {
        m_list->setCurrentRow(m_list->count() - 1);
        m_list->scrollToBottom();
    }
}

void CDebugViewsWnd::OnLevelChosen(int entry) { CDebugViews::Instance().SelectLevel(entry); }

void CDebugViewsWnd::OnClear()
{
    m_relay->Take();
    m_list->clear();
    CDebugViews::Instance().Clear();
}

void CDebugViewsWnd::OnSave()
{
    // The working directory first; an installed program's is not the user's
    // to write, so the home directory takes the file then.
    const QString first = m_saveDirectory.isEmpty() ? QDir::currentPath() : m_saveDirectory;
    QString dir = first;
    std::string name = CDebugViews::Instance().Save(dir.toStdString());
    if (name.empty()) {
        dir = QDir::homePath();
        name = CDebugViews::Instance().Save(dir.toStdString());
    }
    m_lastSaved = name.empty() ? std::string() : QDir(dir).filePath(QString::fromStdString(name)).toStdString();
    if (name.empty()) {
        CMessageBoxes::Show(this, "The log could not be saved in " + first.toStdString() + " nor in " +
                                      QDir::homePath().toStdString() + ".",
                            CMessageBoxes::Icon::Error);
        return;
    }
    CMessageBoxes::Show(this, "Saved as \"" + m_lastSaved + "\"", CMessageBoxes::Icon::Information);
}

void CDebugViewsWnd::OnClose()
{
    OnClear();
    hide();
}

// Hidden, the window records nothing more unless BRIVEX_LOG forces the log
// on. Minimising it (a hide from the window system) keeps it recording.
void CDebugViewsWnd::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) {
        CDebugViews& log = CDebugViews::Instance();
        log.SetVisible(false);
        if (CSystemPaths::LogFile().empty()) {
            log.SetMask(0);
            log.SetDisabled(true);
        }
    }
    QDialog::hideEvent(event);
}

void CDebugViewsWnd::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_list->setGeometry(kMargin, kListTop, std::max(0, width() - 2 * kMargin),
                        std::max(0, height() - kListTop - kMargin));
}

// Clicking into the list stops the automatic scrolling, so a line can be read.
bool CDebugViewsWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress)
        m_autoScroll->setChecked(false);
    return QDialog::eventFilter(watched, event);
}

}  // namespace brivex
